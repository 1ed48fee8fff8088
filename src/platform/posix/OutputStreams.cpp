// The file primitives of outputs on a POSIX host: a new file created
// exclusively (mode 0600), writes to it, standard output, and what a commit
// would meet (for check mode).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/HostFiles.h"
#include "platform/OutputFile.h"

// Never an existing name, nor through a link; mode 0600 whatever the umask
// (O_CREAT's mode can only be narrowed by it): mkstemp's creation for a name
// chosen beforehand. A record is opened for writing alone.
HostFile CreateNewHostFile(const std::string& hostPath, NewPurpose purpose, bool& nameTaken) {
  int access = purpose == NewPurpose::Temporary ? O_RDWR : O_WRONLY;
  int fd = PrimitiveFails(Primitive::CreateNew, hostPath)
               ? -1
               : open(hostPath.c_str(), access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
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

// What the commit would meet: the rename fails onto a directory, the name is
// refused when it is held by a file that is neither regular nor a link, and
// no temporary file can be made in a directory the user cannot write.
std::string ForeseenWriteFailure(const std::string& hostPath) {
  struct stat info;
  if (!PrimitiveFails(Primitive::LookAt, hostPath) && lstat(hostPath.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return std::strerror(EISDIR);
    if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) return "Not a regular file";
  }
  const std::string directory = DirectoryOf(hostPath);
  if (access(directory.c_str(), W_OK | X_OK) != 0) return std::strerror(errno);
  return {};
}
