/* Preloaded into velquist by the memory benchmark (LD_PRELOAD) to count its
 * calls that take memory from the heap (malloc, calloc, realloc and the
 * aligned forms; operator new goes through malloc). At exit the count is
 * appended, as one line, to the file that VELQUIST_ALLOCATIONS names. GNU C
 * library only: the counted calls hand over to its own __libc_ functions. */
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>

extern void* __libc_malloc(size_t size);
extern void* __libc_calloc(size_t count, size_t size);
extern void* __libc_realloc(void* block, size_t size);
extern void* __libc_memalign(size_t alignment, size_t size);

static atomic_ulong allocations;

void* malloc(size_t size) {
  atomic_fetch_add_explicit(&allocations, 1, memory_order_relaxed);
  return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
  atomic_fetch_add_explicit(&allocations, 1, memory_order_relaxed);
  return __libc_calloc(count, size);
}

void* realloc(void* block, size_t size) {
  atomic_fetch_add_explicit(&allocations, 1, memory_order_relaxed);
  return __libc_realloc(block, size);
}

void* memalign(size_t alignment, size_t size) {
  atomic_fetch_add_explicit(&allocations, 1, memory_order_relaxed);
  return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }

int posix_memalign(void** block, size_t alignment, size_t size) {
  void* made = memalign(alignment, size);
  if (made == NULL) return 12; /* ENOMEM */
  *block = made;
  return 0;
}

__attribute__((destructor)) static void WriteCount(void) {
  const char* path = getenv("VELQUIST_ALLOCATIONS");
  if (path == NULL) return;
  FILE* file = fopen(path, "a");
  if (file == NULL) return;
  fprintf(file, "%lu\n", (unsigned long)atomic_load(&allocations));
  fclose(file);
}
