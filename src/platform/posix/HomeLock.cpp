// One run at a time in a home directory, on a POSIX host: an advisory lock
// (flock) on the home directory itself for the whole run, exclusive for a run
// that writes, shared for one that only checks. A run that finds the lock
// taken says so once and waits for it, up to a limit; a run that holds the
// exclusive lock then recovers what runs that died left behind.
#include <fcntl.h>
#include <sys/file.h>
#include <time.h>

#include <cerrno>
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

// The home directory for the messages: its path, or the current directory.
std::string ShownHome(const std::string& directory) {
  return directory == "." ? std::string("the current directory") : VisibleName(directory);
}

// Tries the lock again until it is had or waitSeconds have passed.
bool WaitForLock(int fd, int operation, int waitSeconds) {
  double deadline = Now() + waitSeconds;
  for (;;) {
    if (SysLock(fd, operation | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    if (Now() >= deadline) return false;
    timespec pause{0, kPollNanoseconds};
    nanosleep(&pause, nullptr);
  }
}

}  // namespace

bool BeginHomeRun(const char* dosHome, bool shared, int waitSeconds) {
  EndHomeRun();
  if (FilesUnreachable()) return true;
  std::string directory = LocateHost((std::string(dosHome) + "X").c_str()).directory;
  // A home that cannot be opened holds nothing a run could find or write.
  int fd = SysOpen(directory.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return true;
  int operation = shared ? LOCK_SH : LOCK_EX;
  if (SysLock(fd, operation | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK) {
      // No locks on this file system: the run goes on unlocked and leaves
      // temporary files and records alone, since they may be another run's.
      SysClose(fd);
      return true;
    }
    ReportNotice("Another run of Velquist is using %s; waiting up to %d seconds for it to end",
                 ShownHome(directory).c_str(), waitSeconds);
    if (!WaitForLock(fd, operation, waitSeconds)) {
      ReportFailure("The other run still uses %s after %d seconds: nothing is compiled",
                    ShownHome(directory).c_str(), waitSeconds);
      SysClose(fd);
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
