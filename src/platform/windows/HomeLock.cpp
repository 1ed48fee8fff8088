// The home's lock on a Windows host: a lock (LockFileEx) on the first byte
// of the hidden lock file in the home. Windows locks no directory itself, so
// the lock needs a file while runs use the home: a run that writes makes it,
// and removes it at its end unless another run has it open (the last one out
// removes it, so a home is left as it was); a run that only checks writes
// nothing, so it only opens the file when it is there (when no run that
// writes is at work, it has nothing to wait for). The system releases the
// lock when the process ends, however; a lock file that a killed run left is
// removed by the next run that writes.
#include <string>

#include "platform/HiddenFiles.h"
#include "platform/HostFiles.h"
#include "platform/windows/WideNames.h"

namespace {

// Tries of an open that finds the lock file being removed (for a moment).
constexpr int kOpenAttempts = 200;
constexpr DWORD kOpenPauseMilliseconds = 10;

std::string LockPath(const std::string& directory) { return JoinHost(directory, HiddenFileName("lock")); }

// Opens the lock file for reading, shared for everything (created hidden
// when create is true, else only when it is there). The last run out
// removing it makes an open fail for a moment with a sharing violation: such
// an open is tried again.
HANDLE OpenLockFile(const std::string& path, bool create) {
  std::wstring wide = WidePath(path);
  for (int attempt = 0;; ++attempt) {
    HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, create ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_SHARING_VIOLATION || attempt == kOpenAttempts)
      return file;
    Sleep(kOpenPauseMilliseconds);
  }
}

}  // namespace

// No lock file (a check while no run writes here, or a home where no file
// can be made): nothing a run could wait for.
HostFile OpenHomeLock(const std::string& directory, bool shared, bool& absent) {
  std::string path = LockPath(directory);
  bool failed = PrimitiveFails(Primitive::OpenHomeLock, directory);
  HANDLE file = failed ? INVALID_HANDLE_VALUE : OpenLockFile(path, !shared);
  absent = !failed && file == INVALID_HANDLE_VALUE;
  if (!absent) IndexNameAdded(path);
  return file;
}

// LockFileEx of the first byte, failing at once (ERROR_LOCK_VIOLATION) when
// another handle holds a lock that conflicts. Any failure but that one: no
// locks here.
LockTry TryHomeLock(HostFile lock, bool shared) {
  if (PrimitiveFails(Primitive::TryHomeLock)) return LockTry::Failed;
  OVERLAPPED at{};
  DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (shared ? 0 : LOCKFILE_EXCLUSIVE_LOCK);
  if (LockFileEx(lock, flags, 0, 1, 0, &at)) return LockTry::Had;
  return GetLastError() == ERROR_LOCK_VIOLATION ? LockTry::Taken : LockTry::Unsupported;
}

// Closing the handle releases its lock. The lock file is removed when no
// other run has it open: opened alone, to be removed when it is closed, it
// fails with a sharing violation while any other handle has it open.
void CloseHomeLock(HostFile lock, const std::string& directory, bool made) {
  CloseHandle(lock);
  if (!made) return;
  std::string path = LockPath(directory);
  HANDLE alone = OpenExisting(WidePath(path), DELETE, 0, FILE_FLAG_DELETE_ON_CLOSE);
  if (alone == INVALID_HANDLE_VALUE) return;
  if (CloseHandle(alone)) NoteRemoved(path);
}

double MonotonicSeconds() { return static_cast<double>(GetTickCount64()) / 1000.0; }

void PauseMilliseconds(int milliseconds) { Sleep(static_cast<DWORD>(milliseconds)); }
