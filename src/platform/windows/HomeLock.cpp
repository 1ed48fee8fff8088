// The home's lock on a Windows host, which locks no directory: a lock
// (LockFileEx) on the first byte of the lock file (HomeLock.cpp decides
// where it is and who makes it).
#include <string>

#include "platform/HostFiles.h"
#include "platform/windows/WideNames.h"

namespace {

// Tries of an open that finds the lock file being removed (for a moment).
constexpr int kOpenAttempts = 200;
constexpr DWORD kOpenPauseMilliseconds = 10;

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
HostFile OpenLockTarget(const std::string& path, bool make, bool& absent) {
  bool failed = PrimitiveFails(Primitive::OpenHomeLock, path);
  HANDLE file = failed ? INVALID_HANDLE_VALUE : OpenLockFile(path, make);
  absent = !failed && file == INVALID_HANDLE_VALUE;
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

// Closing the handle releases its lock.
void CloseLock(HostFile lock) { CloseHandle(lock); }

// Opened alone, to be removed when it is closed, the lock file fails with a
// sharing violation while any other handle has it open.
bool RemoveLockFileIfAloneHere(const std::string& path) {
  HANDLE alone = OpenExisting(WidePath(path), DELETE, 0, FILE_FLAG_DELETE_ON_CLOSE);
  return alone != INVALID_HANDLE_VALUE && CloseHandle(alone);
}
