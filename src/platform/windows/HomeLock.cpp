// One run at a time in a home directory, on a Windows host: a lock
// (LockFileEx) on the first byte of the hidden file ".velquist-lock" in the
// home for the whole run, exclusive for a run that writes, shared for one
// that only checks. Windows locks no directory itself, so the lock needs a
// file while runs use the home: a run that writes makes it, and removes it
// at its end unless another run has it open (the last one out removes it, so
// a home is left as it was); a run that only checks writes nothing, so it
// only opens the file when it is there (when no run that writes is at work,
// it has nothing to wait for). A run that finds the lock taken says so once
// and waits for it, up to a limit; a run that holds the exclusive lock then
// recovers what runs that died left behind. The system releases the lock
// when the process ends, however; a lock file that a killed run left is
// removed by the next run that writes.
#include <string>

#include "platform/Complaints.h"
#include "platform/HiddenFiles.h"
#include "platform/HomeRecovery.h"
#include "platform/HostFiles.h"
#include "platform/Platform.h"
#include "platform/windows/SystemCalls.h"
#include "platform/windows/WideNames.h"

namespace {

constexpr DWORD kPollMilliseconds = 50;  // how often a waiting run tries again
// Tries of an open that finds the lock file being removed (for a moment).
constexpr int kOpenAttempts = 200;
constexpr DWORD kOpenPauseMilliseconds = 10;

HANDLE lockHandle = INVALID_HANDLE_VALUE;
std::string lockPath;  // of the lock held, when it is exclusive

// Opens the lock file (created when create is true, else only when it is
// there). The last run out removing it makes an open fail for a moment with
// a sharing violation: such an open is tried again.
HANDLE OpenLockFile(const std::string& path, bool create) {
  std::wstring wide = WidePath(path);
  for (int attempt = 0;; ++attempt) {
    HANDLE file = SysOpenLock(wide.c_str(), create);
    if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_SHARING_VIOLATION || attempt == kOpenAttempts)
      return file;
    Sleep(kOpenPauseMilliseconds);
  }
}

// Removes the lock file when no other run has it open.
void RemoveLockFileIfUnused(const std::string& path) {
  HANDLE alone = SysOpenLockAlone(WidePath(path).c_str());
  if (alone == INVALID_HANDLE_VALUE) return;
  if (SysCloseHandle(alone)) NoteRemoved(path);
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
  std::string path = JoinHost(directory, HiddenFileName("lock"));
  // No lock file (a check while no run writes here, or a home where no file
  // can be made): nothing a run could wait for.
  HANDLE file = OpenLockFile(path, !shared);
  if (file == INVALID_HANDLE_VALUE) return true;
  IndexNameAdded(path);
  if (!SysLock(file, !shared)) {
    if (GetLastError() != ERROR_LOCK_VIOLATION) {
      // No locks on this file system: the run goes on unlocked and leaves
      // temporary files and records alone, since they may be another run's.
      SysCloseHandle(file);
      if (!shared) RemoveLockFileIfUnused(path);
      return true;
    }
    ReportNotice("Another run of Velquist is using %s; waiting up to %d seconds for it to end",
                 ShownDirectory(directory).c_str(), waitSeconds);
    if (!WaitForLock(file, !shared, waitSeconds)) {
      ReportFailure("The other run still uses %s after %d seconds: nothing is compiled",
                    ShownDirectory(directory).c_str(), waitSeconds);
      SysCloseHandle(file);
      SetFilesUnreachable(true);
      return false;
    }
  }
  lockHandle = file;
  lockPath = shared ? std::string() : path;
  if (!shared) RecoverHome(directory);
  return true;
}

void EndHomeRun() {
  if (lockHandle == INVALID_HANDLE_VALUE) return;
  SysCloseHandle(lockHandle);  // closing the handle releases its lock
  lockHandle = INVALID_HANDLE_VALUE;
  if (!lockPath.empty()) RemoveLockFileIfUnused(lockPath);
  lockPath.clear();
}
