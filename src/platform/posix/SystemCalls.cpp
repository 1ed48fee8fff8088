// The POSIX system calls of the host layer, each behind the test hook.
#include "platform/posix/SystemCalls.h"

#include <fcntl.h>
#include <sys/file.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

// Puts one fault check in front of the system calls: a wrapper asks Faulted first, and on a fault
// returns the call's own failure value with errno set, so callers take the same path as for a real
// error. Otherwise the result and errno pass through unchanged, with no retry on EINTR and no
// completion of short reads or writes. The hook is a plain global without a lock, so it must not
// be swapped while another thread is in these calls.
SystemCallFault installedFault = nullptr;

// True when the hook makes this call fail (errno is then set).
bool Faulted(SystemCall call, const char* path) {
  if (installedFault == nullptr) return false;
  int error = installedFault(call, path == nullptr ? "" : path);
  if (error == 0) return false;
  // Set after the hook has returned, so nothing the hook itself called can overwrite the chosen
  // error.
  errno = error;
  return true;
}

}  // namespace

SystemCallFault SetSystemCallFault(SystemCallFault fault) {
  SystemCallFault previous = installedFault;
  installedFault = fault;
  return previous;
}

int SysOpen(const char* path, int flags, mode_t mode) {
  return Faulted(SystemCall::Open, path) ? -1 : open(path, flags | O_CLOEXEC, mode);
}

ssize_t SysRead(int fd, void* buffer, std::size_t size) {
  return Faulted(SystemCall::Read, nullptr) ? -1 : read(fd, buffer, size);
}

ssize_t SysWrite(int fd, const void* data, std::size_t size) {
  return Faulted(SystemCall::Write, nullptr) ? -1 : write(fd, data, size);
}

off_t SysSeek(int fd, off_t offset, int whence) {
  return Faulted(SystemCall::Seek, nullptr) ? -1 : lseek(fd, offset, whence);
}

int SysClose(int fd) {
  // Unlike the other wrappers, a faulted close still reaches the system, so a simulated failure
  // leaks no descriptor; the caller must not close it again.
  if (Faulted(SystemCall::Close, nullptr)) {
    close(fd);  // the descriptor is gone whatever close reports
    return -1;
  }
  return close(fd);
}

int SysStat(const char* path, struct stat* info) { return Faulted(SystemCall::Stat, path) ? -1 : stat(path, info); }
int SysLstat(const char* path, struct stat* info) { return Faulted(SystemCall::Stat, path) ? -1 : lstat(path, info); }
int SysFstat(int fd, struct stat* info) { return Faulted(SystemCall::FileStat, nullptr) ? -1 : fstat(fd, info); }

DIR* SysOpenDirectory(const char* path) { return Faulted(SystemCall::OpenDirectory, path) ? nullptr : opendir(path); }
dirent* SysReadDirectory(DIR* directory) {
  // Null means the end or a failure alike; a caller that must tell them apart clears errno first.
  return Faulted(SystemCall::ReadDirectory, nullptr) ? nullptr : readdir(directory);
}
int SysCloseDirectory(DIR* directory) { return closedir(directory); }

int SysUnlink(const char* path) { return Faulted(SystemCall::Unlink, path) ? -1 : unlink(path); }
// The hook sees the destination alone: renaming "a.tmp" to "a" is reported as "a".
int SysRename(const char* from, const char* to) { return Faulted(SystemCall::Rename, to) ? -1 : std::rename(from, to); }
int SysSync(int fd) { return Faulted(SystemCall::Sync, nullptr) ? -1 : fsync(fd); }
int SysChangeMode(int fd, mode_t mode) { return Faulted(SystemCall::ChangeMode, nullptr) ? -1 : fchmod(fd, mode); }
int SysMakeTemporary(const char* path) {
  if (Faulted(SystemCall::MakeTemporary, path)) return -1;
  return open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}
int SysLink(const char* from, const char* to) {
  return Faulted(SystemCall::Link, to) ? -1 : linkat(AT_FDCWD, from, AT_FDCWD, to, 0);
}
int SysChangeOwner(int fd, uid_t owner, gid_t group) {
  return Faulted(SystemCall::ChangeOwner, nullptr) ? -1 : fchown(fd, owner, group);
}
int SysSyncDirectory(const char* path) {
  if (Faulted(SystemCall::SyncDirectory, path)) return -1;
  int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  int result = fsync(fd);
  // Kept across close, which may change errno: an EINVAL from fsync still reaches the caller.
  int error = errno;
  close(fd);
  errno = error;
  return result;
}
int SysLock(int fd, int operation) { return Faulted(SystemCall::Lock, nullptr) ? -1 : flock(fd, operation); }
