// The floor of writing many compiled files safely, as a plain program of
// system calls with nothing of Velquist in it: every source is read and
// copied to each of its output names through a temporary file beside it,
// flushed to disk and renamed into place. Its modes are the ways of ordering
// those flushes that keep the promise (no rename before the data is on disk):
//
//   each        per output: write, fsync, rename (what Velquist does)
//   each-dir    the same, and the directory flushed once at the end
//   batch       all temporaries written, then each fsynced, then all renamed,
//               then the directory flushed once
//   batch-kick  as batch, but the write-back of each temporary is started
//               (sync_file_range) as soon as it is written
//   syncfs      all temporaries written, one syncfs for the whole file
//               system, all renamed, the directory flushed once
//   twopass     as each, but every source is read once more before it is
//               copied, its lines counted (what a compiler that must size an
//               index in front of the texts does at the least)
//   textlines   as each, but the copy is a DOS text file: the source taken
//               line by line (memchr), every line feed stored as CR LF (the
//               least a compiler that writes each source line does)
//
// Usage:
//   velquist_copy_floor MODE --find DIR SOURCE-EXT OUTPUT-EXT...
//       every regular file of DIR whose extension is SOURCE-EXT (ASCII case
//       ignored) gives one output per OUTPUT-EXT, beside it
//   velquist_copy_floor MODE --pairs SOURCE OUTPUT [SOURCE OUTPUT]...
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Copy {
  std::string source;
  std::string output;
  std::string temporary;
  int fd = -1;
};

[[noreturn]] void Fail(const char* what, const std::string& path) {
  std::fprintf(stderr, "velquist_copy_floor: %s %s: %s\n", what, path.c_str(), std::strerror(errno));
  std::exit(1);
}

std::string DirectoryOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

// Writes the source into a new temporary file beside the output; the file
// stays open.
void WriteTemporary(Copy& copy) {
  static std::vector<char> buffer(1 << 20);
  copy.temporary = DirectoryOf(copy.output) + "/.floor-XXXXXX";
  copy.fd = mkstemp(copy.temporary.data());
  if (copy.fd < 0) Fail("cannot create a temporary file for", copy.output);
  int in = open(copy.source.c_str(), O_RDONLY);
  if (in < 0) Fail("cannot open", copy.source);
  for (ssize_t got; (got = read(in, buffer.data(), buffer.size())) != 0;) {
    if (got < 0 || write(copy.fd, buffer.data(), static_cast<std::size_t>(got)) != got) Fail("cannot copy", copy.source);
  }
  close(in);
}

// Writes the source into a new temporary file beside the output as DOS text,
// line by line; the file stays open.
void WriteTextLines(Copy& copy) {
  static std::vector<char> in(1 << 20), out(2 << 20);
  copy.temporary = DirectoryOf(copy.output) + "/.floor-XXXXXX";
  copy.fd = mkstemp(copy.temporary.data());
  if (copy.fd < 0) Fail("cannot create a temporary file for", copy.output);
  int source = open(copy.source.c_str(), O_RDONLY);
  if (source < 0) Fail("cannot open", copy.source);
  for (ssize_t got; (got = read(source, in.data(), in.size())) != 0;) {
    if (got < 0) Fail("cannot read", copy.source);
    const char* at = in.data();
    const char* end = at + got;
    char* put = out.data();
    while (at < end) {
      auto* lineFeed = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
      const char* stop = lineFeed == nullptr ? end : lineFeed;
      std::memcpy(put, at, static_cast<std::size_t>(stop - at));
      put += stop - at;
      if (lineFeed != nullptr) {
        *put++ = '\r';
        *put++ = '\n';
      }
      at = stop + (lineFeed != nullptr ? 1 : 0);
    }
    auto size = static_cast<ssize_t>(put - out.data());
    if (write(copy.fd, out.data(), static_cast<std::size_t>(size)) != size) Fail("cannot write", copy.output);
  }
  close(source);
}

// Reads the whole source and counts its line feeds.
std::size_t CountLines(const std::string& source) {
  static std::vector<char> buffer(1 << 20);
  int in = open(source.c_str(), O_RDONLY);
  if (in < 0) Fail("cannot open", source);
  std::size_t lines = 0;
  for (ssize_t got; (got = read(in, buffer.data(), buffer.size())) != 0;) {
    if (got < 0) Fail("cannot read", source);
    const char* at = buffer.data();
    const char* end = at + got;
    while (const void* found = std::memchr(at, '\n', static_cast<std::size_t>(end - at))) {
      ++lines;
      at = static_cast<const char*>(found) + 1;
    }
  }
  close(in);
  return lines;
}

void Flush(const Copy& copy) {
  if (fsync(copy.fd) != 0) Fail("cannot flush", copy.output);
}

void Place(Copy& copy) {
  if (close(copy.fd) != 0) Fail("cannot close", copy.output);
  if (rename(copy.temporary.c_str(), copy.output.c_str()) != 0) Fail("cannot rename onto", copy.output);
}

void FlushDirectory(const std::string& directory) {
  int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0 || fsync(fd) != 0) Fail("cannot flush the directory", directory);
  close(fd);
}

bool HasExtension(const char* name, const char* extension) {
  std::size_t length = std::strlen(name), wanted = std::strlen(extension);
  return length > wanted && strcasecmp(name + length - wanted, extension) == 0;
}

std::vector<Copy> FindCopies(const std::string& directory, const char* sourceExtension, char** outputs, int count) {
  std::vector<Copy> copies;
  DIR* handle = opendir(directory.c_str());
  if (handle == nullptr) Fail("cannot read", directory);
  while (dirent* entry = readdir(handle)) {
    if (entry->d_name[0] == '.' || !HasExtension(entry->d_name, sourceExtension)) continue;
    std::string source = directory + "/" + entry->d_name;
    struct stat info;
    if (stat(source.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    std::string base = source.substr(0, source.size() - std::strlen(sourceExtension));
    for (int i = 0; i < count; ++i) copies.push_back({source, base + outputs[i], ""});
  }
  closedir(handle);
  return copies;
}

void Run(const std::string& mode, std::vector<Copy>& copies) {
  std::string directory = copies.empty() ? "." : DirectoryOf(copies.front().output);
  if (mode == "each" || mode == "each-dir" || mode == "twopass" || mode == "textlines") {
    for (Copy& copy : copies) {
      if (mode == "twopass" && CountLines(copy.source) == SIZE_MAX) Fail("cannot count", copy.source);
      if (mode == "textlines") {
        WriteTextLines(copy);
      } else {
        WriteTemporary(copy);
      }
      Flush(copy);
      Place(copy);
    }
    if (mode == "each-dir") FlushDirectory(directory);
    return;
  }
  for (Copy& copy : copies) {
    WriteTemporary(copy);
    if (mode == "batch-kick") sync_file_range(copy.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
  }
  if (mode == "syncfs") {
    if (!copies.empty() && syncfs(copies.front().fd) != 0) Fail("cannot flush the file system of", directory);
  } else if (mode == "batch" || mode == "batch-kick") {
    for (const Copy& copy : copies) Flush(copy);
  } else {
    std::fprintf(stderr, "velquist_copy_floor: unknown mode %s\n", mode.c_str());
    std::exit(2);
  }
  for (Copy& copy : copies) Place(copy);
  FlushDirectory(directory);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s MODE --find DIR SOURCE-EXT OUTPUT-EXT... | MODE --pairs SOURCE OUTPUT...\n", argv[0]);
    return 2;
  }
  std::string mode = argv[1], form = argv[2];
  std::vector<Copy> copies;
  if (form == "--find" && argc >= 6) {
    copies = FindCopies(argv[3], argv[4], argv + 5, argc - 5);
  } else if (form == "--pairs" && argc % 2 == 1) {
    for (int i = 3; i + 1 < argc; i += 2) copies.push_back({argv[i], argv[i + 1], ""});
  } else {
    std::fprintf(stderr, "%s: bad arguments\n", argv[0]);
    return 2;
  }
  Run(mode, copies);
  return 0;
}
