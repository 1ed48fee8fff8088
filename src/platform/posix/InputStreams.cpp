// Input streams on a POSIX host: a source opened (a regular file only, never
// a device or a fifo that could block the run), read into the line reader's
// buffer (InputLines.cpp) and closed.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/InputFile.h"
#include "platform/Platform.h"
#include "platform/posix/SystemCalls.h"

// The source is opened and looked at once: a name that is not there fails
// the open itself; O_NONBLOCK keeps a fifo from blocking the open, and is
// cleared (the only status flag the open set) once the file is known to be
// a regular one.
InputFile* OpenInput(const char* dosPath, InputMode mode) {
  std::string host = HostPath(dosPath);
  if (host.empty()) return nullptr;
  int fd = SysOpen(host.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0 && (errno == ENOENT || errno == ENOTDIR)) return nullptr;
  struct stat info;
  if (fd < 0 || SysFstat(fd, &info) != 0) {
    const std::string reason = SystemFailureReason();
    if (fd >= 0) SysClose(fd);
    ComplainUnreadable(host, reason);
    return nullptr;
  }
  if (!S_ISREG(info.st_mode)) {
    SysClose(fd);
    ComplainUnreadable(host, S_ISDIR(info.st_mode) ? std::strerror(EISDIR) : "Not a regular file");
    return nullptr;
  }
  fcntl(fd, F_SETFL, 0);
  auto* file = new InputFile;
  file->host = fd;
  file->mode = mode;
  file->name = host;
  return file;
}

long long ReadHostFile(HostFile file, char* buffer, std::size_t size) {
  for (;;) {
    ssize_t got = SysRead(file, buffer, size);
    if (got >= 0) return got;
    if (errno != EINTR) return -1;
  }
}

bool SeekHostFileStart(HostFile file) { return SysSeek(file, 0, SEEK_SET) == 0; }

bool CloseHostFile(HostFile file) { return SysClose(file) == 0; }
