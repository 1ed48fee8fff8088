// The home's lock on a POSIX host: an advisory lock (flock) on the home
// directory itself.
#include <cerrno>
#include <string>

#include "platform/HostContract.h"
#include "platform/posix/HeldDirectories.h"
#include "platform/posix/SystemCalls.h"

namespace {

// A file system that has no locks says so with one of these.
bool LocksUnsupported(int error) {
  return error == ENOLCK || error == EOPNOTSUPP || error == ENOTSUP || error == EINVAL || error == ENOSYS;
}

}  // namespace

HostFile OpenLockTarget(const std::string& directory, bool, bool& absent) {
  int fd = OpenDirectoryItself(directory, O_RDONLY);
  absent = fd < 0 && IsMissingNameError(errno);
  return fd;
}

LockTry TryHomeLock(HostFile lock, bool shared) {
  if (Call<Sys::flock>({}, lock, (shared ? LOCK_SH : LOCK_EX) | LOCK_NB) == 0)
    return LockTry::Had;
  if (errno == EWOULDBLOCK || errno == EINTR) return LockTry::Taken;
  return LocksUnsupported(errno) ? LockTry::Unsupported : LockTry::Failed;
}

// Closing the only descriptor (CloseHostFile) releases the lock; no lock
// file is ever made.
