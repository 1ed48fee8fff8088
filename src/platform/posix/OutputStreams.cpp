// The file primitives of outputs on a POSIX host: a new file created
// exclusively (mode 0600), a scratch file without a name, writes to them,
// standard output, and whether a directory takes new files (for check mode).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/HostFiles.h"
#include "platform/OutputFile.h"
#include "platform/posix/HeldDirectories.h"

// Never an existing name, nor through a link; mode 0600 whatever the umask
// (O_CREAT's mode can only be narrowed by it): mkstemp's creation for a name
// chosen beforehand; a new output's 0666 less the umask. A record is opened
// for writing alone.
HostFile CreateNewHostFile(const std::string& hostPath, NewPurpose purpose, bool& nameTaken) {
  int access = purpose == NewPurpose::Record ? O_WRONLY : O_RDWR;
  mode_t mode = purpose == NewPurpose::NewOutput ? 0666 : 0600;
  const AtPath at = Relative(hostPath);
  int fd = PrimitiveFails(Primitive::CreateNew, hostPath)
               ? -1
               : openat(at.dirfd, at.name, access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  nameTaken = fd < 0 && errno == EEXIST;
  return fd;
}

bool WriteHostFile(HostFile file, const char* data, std::size_t size) {
  if (PrimitiveFails(Primitive::Write)) return false;
  while (size > 0) {
    ssize_t put = write(file, data, size);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    data += put;
    size -= static_cast<std::size_t>(put);
  }
  return true;
}

bool FlushHostFile(HostFile file) { return !PrimitiveFails(Primitive::Flush) && fsync(file) == 0; }

HostFile StandardOutputHandle() { return STDOUT_FILENO; }
HostFile StandardInputHandle() { return STDIN_FILENO; }

// A fifo without a reader is waited for, as any writer of one waits.
HostFile OpenStreamForWriting(const std::string& hostPath) {
  if (PrimitiveFails(Primitive::CreateNew, hostPath)) return kNoHostFile;
  int fd;
  do {
    fd = open(hostPath.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// O_TMPFILE makes the file without a name; where the system or the file
// system has none, mkostemp's new name is removed as soon as it is made.
HostFile CreateScratchHostFile() {
  const char* given = std::getenv("TMPDIR");
  const std::string directory = given != nullptr && given[0] != '\0' ? given : "/tmp";
  if (PrimitiveFails(Primitive::CreateNew, directory)) return kNoHostFile;
  int fd = -1;
#if defined(O_TMPFILE)
  fd = open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
#endif
  std::string name = directory + "/.velquist-scratch-XXXXXX";
  fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0) unlink(name.c_str());
  return fd;
}

// Nothing holds a file here that a rename could not replace.
// No temporary file can be made in a directory the user cannot write.
std::string NoNewFilesIn(const std::string& directory) {
  const int held = HeldDescriptorOf(directory);
  const int result = held >= 0 ? faccessat(held, ".", W_OK | X_OK, 0) : access(directory.c_str(), W_OK | X_OK);
  return result == 0 ? std::string() : std::strerror(errno);
}
