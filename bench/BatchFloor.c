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
 * Usage:
 *   velquist_batch_floor --find DIR SOURCE-EXT OUTPUT-EXT...
 *       every regular file of DIR whose extension is SOURCE-EXT (ASCII case
 *       ignored) gives one output per OUTPUT-EXT, beside it
 *   velquist_batch_floor --pairs SOURCE OUTPUT [SOURCE OUTPUT]...
 */
#define _GNU_SOURCE
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

enum { kBatch = 1024, kBufferSize = 1 << 20 };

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

/* One batch: all written, all flushed, all renamed. */
static void RunBatch(struct Copy* batch, size_t count, char* buffer) {
  for (size_t i = 0; i < count; ++i) WriteTemporary(&batch[i], buffer);
  for (size_t i = 0; i < count; ++i) {
    if (fsync(batch[i].fd) != 0) Fail("cannot flush", batch[i].output);
  }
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
  if (argc >= 5 && strcmp(argv[1], "--find") == 0) {
    FindCopies(argv[2], argv[3], argv + 4, argc - 4);
  } else if (argc >= 4 && strcmp(argv[1], "--pairs") == 0 && argc % 2 == 0) {
    for (int i = 2; i + 1 < argc; i += 2) AddCopy(argv[i], argv[i + 1]);
  } else {
    fprintf(stderr, "usage: %s --find DIR SOURCE-EXT OUTPUT-EXT... | --pairs SOURCE OUTPUT...\n", argv[0]);
    return 2;
  }
  char* buffer = malloc(kBufferSize);
  if (buffer == NULL) Fail("out of memory for", "the copy buffer");
  for (size_t first = 0; first < copyCount; first += kBatch) {
    RunBatch(copies + first, copyCount - first < kBatch ? copyCount - first : kBatch, buffer);
  }
  for (size_t i = 0; i < directoryCount; ++i) FlushDirectory(directories[i]);
  return 0;
}
