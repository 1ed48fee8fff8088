// The file primitives of inputs on a POSIX host: a file opened for reading
// (a regular file only, never a device or a fifo that could block the run),
// read, rewound and closed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/HostPrimitives.h"
#include "platform/posix/HeldDirectories.h"

// The file is opened and looked at once: a name that is not there fails
// the open itself; O_NONBLOCK keeps a fifo from blocking the open, and stays
// set on the regular file that alone is read (where it changes nothing). A
// record is never opened through a link (O_NOFOLLOW).
HostFile OpenForReading(const std::string& hostPath, ReadPurpose purpose, bool& missing, std::string& reason) {
  int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (purpose == ReadPurpose::Record ? O_NOFOLLOW : 0);
  const AtPath at = Relative(hostPath);
  int fd = PrimitiveFails(Primitive::OpenForReading, hostPath) ? -1 : openat(at.dirfd, at.name, flags);
  missing = fd < 0 && IsMissingNameError(errno);
  struct stat info;
  if (fd < 0 || fstat(fd, &info) != 0) {
    reason = SystemFailureReason();
    if (fd >= 0) close(fd);
    return kNoHostFile;
  }
  if (!S_ISREG(info.st_mode)) {
    close(fd);
    reason = S_ISDIR(info.st_mode) ? std::strerror(EISDIR) : "Not a regular file";
    return kNoHostFile;
  }
  return fd;
}

long long ReadHostFile(HostFile file, char* buffer, std::size_t size) {
  if (PrimitiveFails(Primitive::Read)) return -1;
  for (;;) {
    ssize_t got = read(file, buffer, size);
    if (got >= 0) return got;
    if (errno != EINTR) return -1;
  }
}

bool SeekHostFileStart(HostFile file) { return !PrimitiveFails(Primitive::Seek) && lseek(file, 0, SEEK_SET) == 0; }

// A close that fails still lets the file go.
bool CloseHostFile(HostFile file) {
  bool failed = PrimitiveFails(Primitive::Close);
  return close(file) == 0 && !failed;
}
