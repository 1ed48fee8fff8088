// One run at a time in a home directory, on a Windows host: a lock
// (LockFileEx) on the first byte of the hidden file ".velquist-lock" in the
// home for the whole run, exclusive for a run that writes, shared for one
// that only checks. Windows locks no directory itself, so the lock needs a
// file: a run that writes makes it once and leaves it; a run that only
// checks writes nothing, so it only opens the file when it is there (in a
// home where no run has written yet it has nothing to wait for). A run that
// finds the lock taken says so once and waits for it, up to a limit; a run
// that holds the exclusive lock then recovers what runs that died left
// behind. The system releases the lock when the process ends, however.
#include <string>

#include "platform/Complaints.h"
#include "platform/HomeRecovery.h"
#include "platform/HostFiles.h"
#include "platform/Platform.h"
#include "platform/windows/SystemCalls.h"
#include "platform/windows/WideNames.h"

namespace {

constexpr char kLockName[] = ".velquist-lock";
constexpr DWORD kPollMilliseconds = 50;  // how often a waiting run tries again

HANDLE lockHandle = INVALID_HANDLE_VALUE;

// The home directory for the messages: its path, or the current directory.
std::string ShownHome(const std::string& directory) {
  return directory == "." ? std::string("the current directory") : VisibleName(directory);
}

// Tries the lock again until it is had or waitSeconds have passed.
bool WaitForLock(HANDLE file, bool exclusive, int waitSeconds) {
  ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(waitSeconds) * 1000;
  for (;;) {
    if (SysLock(file, exclusive)) return true;
    if (GetLastError() != ERROR_LOCK_VIOLATION) return false;
    if (GetTickCount64() >= deadline) return false;
    Sleep(kPollMilliseconds);
  }
}

}  // namespace

bool BeginHomeRun(const char* dosHome, bool shared, int waitSeconds) {
  EndHomeRun();
  if (FilesUnreachable()) return true;
  std::string directory = LocateHost((std::string(dosHome) + "X").c_str()).directory;
  std::string lockPath = JoinHost(directory, kLockName);
  // No lock file (a check before any run wrote here, or a home where no
  // file can be made): nothing a run could wait for.
  HANDLE file = SysOpenLock(WidePath(lockPath).c_str(), !shared);
  if (file == INVALID_HANDLE_VALUE) return true;
  IndexNameAdded(lockPath);
  if (!SysLock(file, !shared)) {
    if (GetLastError() != ERROR_LOCK_VIOLATION) {
      // No locks on this file system: the run goes on unlocked and leaves
      // temporary files and records alone, since they may be another run's.
      SysCloseHandle(file);
      return true;
    }
    ReportNotice("Another run of Velquist is using %s; waiting up to %d seconds for it to end",
                 ShownHome(directory).c_str(), waitSeconds);
    if (!WaitForLock(file, !shared, waitSeconds)) {
      ReportFailure("The other run still uses %s after %d seconds: nothing is compiled",
                    ShownHome(directory).c_str(), waitSeconds);
      SysCloseHandle(file);
      SetFilesUnreachable(true);
      return false;
    }
  }
  lockHandle = file;
  if (!shared) RecoverHome(directory);
  return true;
}

void EndHomeRun() {
  if (lockHandle == INVALID_HANDLE_VALUE) return;
  SysCloseHandle(lockHandle);  // closing the handle releases its lock
  lockHandle = INVALID_HANDLE_VALUE;
}
