/* The batched floor of writing many compiled files safely, as a plain C
 * program of system calls with nothing of Velquist in it: every source is
 * copied to each of its output names through a temporary file beside it, and
 * the flushes are ordered the cheapest way that still keeps the promise that
 * no name is replaced before its new content is on disk:
 *
 *   all temporaries written, then all flushed (fsync), then all renamed into
 *   place, then each directory flushed once.
 *
 * At most 1,024 temporaries are held open at a time (the file-descriptor
 * limit): a batch that is full is flushed and renamed before the next one is
 * written; the directories are flushed once at the very end. This is the
 * reference for many files and for a typical home, beside the copy-each
 * floor (CopyFloor.cpp), which flushes and renames one output at a time.
 *
 * Two more floors of the same promise, chosen by a first argument:
 *   --parallel  the batch's fsyncs spread over 16 threads, each taking the
 *               next file (the same order otherwise): the parallel floor
 *   --compare   nothing written: each source read and compared with its
 *               output as it stands (the least an unchanged run does): the
 *               compare floor
 *
 * Usage:
 *   velquist_batch_floor [--parallel | --compare] --find DIR SOURCE-EXT OUTPUT-EXT...
 *       every regular file of DIR whose extension is SOURCE-EXT (ASCII case
 *       ignored) gives one output per OUTPUT-EXT, beside it
 *   velquist_batch_floor [--parallel | --compare] --pairs SOURCE OUTPUT [SOURCE OUTPUT]...
 */
#define _GNU_SOURCE
#include <dirent.h>
#include <pthread.h>
#include <stdatomic.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

enum { kBatch = 1024, kBufferSize = 1 << 20, kThreads = 16 };

struct Copy {
  char* source;
  char* output;
  char temporary[4096];
  int fd;
};

static struct Copy* copies;
static size_t copyCount, copyRoom;
static char* directories[64];  /* the distinct directories of the outputs */
static size_t directoryCount;

static void Fail(const char* what, const char* path) {
  fprintf(stderr, "velquist_batch_floor: %s %s: %s\n", what, path, strerror(errno));
  exit(1);
}

static char* Join(const char* a, const char* b) {
  size_t length = strlen(a) + strlen(b) + 1;
  char* joined = malloc(length);
  if (joined == NULL) Fail("out of memory for", a);
  snprintf(joined, length, "%s%s", a, b);
  return joined;
}

/* The directory part of path, with its slash ("./" for a bare name). */
static char* DirectoryOf(const char* path) {
  const char* slash = strrchr(path, '/');
  if (slash == NULL) return Join("./", "");
  char* directory = Join(path, "");
  directory[slash - path + 1] = '\0';
  return directory;
}

static void NoteDirectory(const char* output) {
  char* directory = DirectoryOf(output);
  for (size_t i = 0; i < directoryCount; ++i) {
    if (strcmp(directories[i], directory) == 0) {
      free(directory);
      return;
    }
  }
  if (directoryCount == sizeof directories / sizeof directories[0]) Fail("too many directories, at", output);
  directories[directoryCount++] = directory;
}

static void AddCopy(char* source, char* output) {
  if (copyCount == copyRoom) {
    copyRoom = copyRoom == 0 ? 1024 : copyRoom * 2;
    copies = realloc(copies, copyRoom * sizeof *copies);
    if (copies == NULL) Fail("out of memory for", output);
  }
  copies[copyCount].source = source;
  copies[copyCount].output = output;
  copies[copyCount].fd = -1;
  ++copyCount;
  NoteDirectory(output);
}

static int HasExtension(const char* name, const char* extension) {
  size_t length = strlen(name), wanted = strlen(extension);
  return length > wanted && strcasecmp(name + length - wanted, extension) == 0;
}

static void FindCopies(const char* directory, const char* sourceExtension, char** outputs, int count) {
  DIR* handle = opendir(directory);
  if (handle == NULL) Fail("cannot read", directory);
  struct dirent* entry;
  while ((entry = readdir(handle)) != NULL) {
    if (entry->d_name[0] == '.' || !HasExtension(entry->d_name, sourceExtension)) continue;
    char* withSlash = Join(directory, "/");
    char* source = Join(withSlash, entry->d_name);
    free(withSlash);
    struct stat info;
    if (stat(source, &info) != 0 || !S_ISREG(info.st_mode)) {
      free(source);
      continue;
    }
    char* base = Join(source, "");
    base[strlen(base) - strlen(sourceExtension)] = '\0';
    for (int i = 0; i < count; ++i) AddCopy(source, Join(base, outputs[i]));
    free(base);
  }
  closedir(handle);
}

/* The source copied into a new temporary file beside the output, left open. */
static void WriteTemporary(struct Copy* copy, char* buffer) {
  char* directory = DirectoryOf(copy->output);
  snprintf(copy->temporary, sizeof copy->temporary, "%s.floor-XXXXXX", directory);
  free(directory);
  copy->fd = mkstemp(copy->temporary);
  if (copy->fd < 0) Fail("cannot create a temporary file for", copy->output);
  int in = open(copy->source, O_RDONLY);
  if (in < 0) Fail("cannot open", copy->source);
  ssize_t got;
  while ((got = read(in, buffer, kBufferSize)) != 0) {
    if (got < 0 || write(copy->fd, buffer, (size_t)got) != got) Fail("cannot copy", copy->source);
  }
  close(in);
}

static int parallel;

/* The flushes of the parallel floor: each thread takes the next file. */
static struct Copy* flushed;
static size_t flushedCount;
static atomic_size_t nextFlush;

static void* FlushShare(void* unused) {
  (void)unused;
  for (size_t i; (i = atomic_fetch_add(&nextFlush, 1)) < flushedCount;) {
    if (fsync(flushed[i].fd) != 0) Fail("cannot flush", flushed[i].output);
  }
  return NULL;
}

static void FlushAll(struct Copy* batch, size_t count) {
  if (!parallel) {
    for (size_t i = 0; i < count; ++i) {
      if (fsync(batch[i].fd) != 0) Fail("cannot flush", batch[i].output);
    }
    return;
  }
  flushed = batch;
  flushedCount = count;
  atomic_store(&nextFlush, 0);
  pthread_t threads[kThreads];
  for (int i = 0; i < kThreads; ++i) {
    if (pthread_create(&threads[i], NULL, FlushShare, NULL) != 0) Fail("cannot start a thread for", batch[0].output);
  }
  for (int i = 0; i < kThreads; ++i) pthread_join(threads[i], NULL);
}

/* The compare floor: the source's bytes and the output's read and compared
 * (up to half a buffer of each); whether they differ changes nothing, since
 * an unchanged run of Velquist compares compiled bytes, which the floor
 * does not make. */
static size_t differing;
static void CompareCopy(const struct Copy* copy, char* buffer) {
  size_t sourceSize = 0, outputSize = 0;
  int in = open(copy->source, O_RDONLY), out = open(copy->output, O_RDONLY);
  if (in < 0 || out < 0) Fail("cannot open", copy->output);
  ssize_t got;
  while ((got = read(in, buffer + sourceSize, kBufferSize / 2 - sourceSize)) > 0) sourceSize += (size_t)got;
  while ((got = read(out, buffer + kBufferSize / 2 + outputSize, kBufferSize / 2 - outputSize)) > 0) outputSize += (size_t)got;
  close(in);
  close(out);
  if (sourceSize != outputSize || memcmp(buffer, buffer + kBufferSize / 2, sourceSize) != 0) ++differing;
}

/* One batch: all written, all flushed, all renamed. */
static void RunBatch(struct Copy* batch, size_t count, char* buffer) {
  for (size_t i = 0; i < count; ++i) WriteTemporary(&batch[i], buffer);
  FlushAll(batch, count);
  for (size_t i = 0; i < count; ++i) {
    if (close(batch[i].fd) != 0) Fail("cannot close", batch[i].output);
    if (rename(batch[i].temporary, batch[i].output) != 0) Fail("cannot rename onto", batch[i].output);
  }
}

static void FlushDirectory(const char* directory) {
  int fd = open(directory, O_RDONLY | O_DIRECTORY);
  if (fd < 0 || fsync(fd) != 0) Fail("cannot flush the directory", directory);
  close(fd);
}

int main(int argc, char** argv) {
  int compare = 0;
  if (argc >= 2 && (strcmp(argv[1], "--parallel") == 0 || strcmp(argv[1], "--compare") == 0)) {
    parallel = strcmp(argv[1], "--parallel") == 0;
    compare = !parallel;
    ++argv;
    --argc;
  }
  if (argc >= 5 && strcmp(argv[1], "--find") == 0) {
    FindCopies(argv[2], argv[3], argv + 4, argc - 4);
  } else if (argc >= 4 && strcmp(argv[1], "--pairs") == 0 && argc % 2 == 0) {
    for (int i = 2; i + 1 < argc; i += 2) AddCopy(argv[i], argv[i + 1]);
  } else {
    fprintf(stderr, "usage: velquist_batch_floor [--parallel | --compare] --find DIR SOURCE-EXT OUTPUT-EXT... | --pairs SOURCE OUTPUT...\n");
    return 2;
  }
  char* buffer = malloc(kBufferSize);
  if (buffer == NULL) Fail("out of memory for", "the copy buffer");
  if (compare) {
    for (size_t i = 0; i < copyCount; ++i) CompareCopy(&copies[i], buffer);
    return 0;
  }
  for (size_t first = 0; first < copyCount; first += kBatch) {
    RunBatch(copies + first, copyCount - first < kBatch ? copyCount - first : kBatch, buffer);
  }
  for (size_t i = 0; i < directoryCount; ++i) FlushDirectory(directories[i]);
  return 0;
}
