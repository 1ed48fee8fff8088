// One run at a time in a home directory, on a POSIX host: an advisory lock
// (flock) on the home directory itself for the whole run, exclusive for a run
// that writes, shared for one that only checks. A run that finds the lock
// taken says so once and waits for it, up to a limit; a run that holds the
// exclusive lock then recovers what runs that died left behind.
#include <fcntl.h>
#include <sys/file.h>
#include <time.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/Complaints.h"
#include "platform/HostFiles.h"
#include "platform/Platform.h"
#include "platform/HomeRecovery.h"
#include "platform/posix/SystemCalls.h"

namespace {

constexpr long kPollNanoseconds = 50 * 1000 * 1000;  // how often a waiting run tries again

int lockDescriptor = -1;

double Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Tries the lock again until it is had or waitSeconds have passed; errno
// tells why it was not had (EWOULDBLOCK: still taken).
bool WaitForLock(int fd, int operation, int waitSeconds) {
  double deadline = Now() + waitSeconds;
  for (;;) {
    if (SysLock(fd, operation | LOCK_NB) == 0) return true;
    if (errno == EINTR) errno = EWOULDBLOCK;
    if (errno != EWOULDBLOCK) return false;
    if (Now() >= deadline) return false;
    timespec pause{0, kPollNanoseconds};
    nanosleep(&pause, nullptr);
  }
}

// A file system that has no locks says so with one of these.
bool LocksUnsupported(int error) {
  return error == ENOLCK || error == EOPNOTSUPP || error == ENOTSUP || error == EINVAL || error == ENOSYS;
}

// The run cannot be sure it is alone: it compiles nothing.
bool RefuseUnlocked(const std::string& directory, int error) {
  ReportFailure("Cannot lock %s: %s; nothing is compiled", ShownDirectory(directory).c_str(), std::strerror(error));
  SetFilesUnreachable(true);
  return false;
}

}  // namespace

bool BeginHomeRun(const char* dosHome, bool shared, int waitSeconds) {
  EndHomeRun();
  if (FilesUnreachable()) return true;
  std::string directory = LocateHost((std::string(dosHome) + "X").c_str()).directory;
  int fd = SysOpen(directory.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) {
    // A home that is not there holds nothing a run could find or write, and
    // a run that only checks writes nothing; a run that would write into a
    // home it cannot lock could remove a live run's files as dead ones.
    if (shared || errno == ENOENT || errno == ENOTDIR) return true;
    return RefuseUnlocked(directory, errno);
  }
  int operation = shared ? LOCK_SH : LOCK_EX;
  if (SysLock(fd, operation | LOCK_NB) != 0) {
    int error = errno;
    if (LocksUnsupported(error)) {
      // No locks on this file system: the run goes on unlocked and leaves
      // temporary files and records alone, since they may be another run's.
      SysClose(fd);
      return true;
    }
    if (error != EWOULDBLOCK && error != EINTR) {
      SysClose(fd);
      return RefuseUnlocked(directory, error);
    }
    ReportNotice("Another run of Velquist is using %s; waiting up to %d seconds for it to end",
                 ShownDirectory(directory).c_str(), waitSeconds);
    if (!WaitForLock(fd, operation, waitSeconds)) {
      error = errno;
      SysClose(fd);
      if (error != EWOULDBLOCK) return RefuseUnlocked(directory, error);
      ReportFailure("The other run still uses %s after %d seconds: nothing is compiled",
                    ShownDirectory(directory).c_str(), waitSeconds);
      SetFilesUnreachable(true);
      return false;
    }
  }
  lockDescriptor = fd;
  if (!shared) RecoverHome(directory);
  return true;
}

void EndHomeRun() {
  if (lockDescriptor < 0) return;
  SysClose(lockDescriptor);  // closing the only descriptor releases the lock
  lockDescriptor = -1;
}
