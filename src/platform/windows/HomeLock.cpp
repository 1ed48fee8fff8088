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
    HANDLE file = Call<Sys::CreateFileW>(path, wide.c_str(), static_cast<DWORD>(GENERIC_READ),
                                         static_cast<DWORD>(FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE),
                                         static_cast<LPSECURITY_ATTRIBUTES>(nullptr),
                                         static_cast<DWORD>(create ? OPEN_ALWAYS : OPEN_EXISTING),
                                         static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN), static_cast<HANDLE>(nullptr));
    if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_SHARING_VIOLATION || attempt == kOpenAttempts)
      return file;
    Call<Sys::Sleep>({}, kOpenPauseMilliseconds);
  }
}

// No lock file (a check while no run writes here, or a home where no file
// can be made): nothing a run could wait for. Any other failure of the open
// is one.
bool LockFileAbsent(DWORD error, bool make) {
  if (!make) return FileIsMissing(error);
  return error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT;
}

// A file system without locks answers a lock so; any other failure (but the
// lock of another run) is a failure.
bool LocksUnsupported(DWORD error) {
  return error == ERROR_INVALID_FUNCTION || error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_PARAMETER ||
         error == ERROR_CALL_NOT_IMPLEMENTED;
}

}  // namespace

HostFile OpenLockTarget(const std::string& path, bool make, bool& absent) {
  HANDLE file = OpenLockFile(path, make);
  absent = file == INVALID_HANDLE_VALUE && LockFileAbsent(GetLastError(), make);
  return file;
}

// LockFileEx of the first byte, failing at once (ERROR_LOCK_VIOLATION) when
// another handle holds a lock that conflicts.
LockTry TryHomeLock(HostFile lock, bool shared) {
  OVERLAPPED at{};
  DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (shared ? 0 : LOCKFILE_EXCLUSIVE_LOCK);
  if (Call<Sys::LockFileEx>({}, lock, flags, DWORD{0}, DWORD{1}, DWORD{0}, &at)) return LockTry::Had;
  const DWORD error = GetLastError();
  if (error == ERROR_LOCK_VIOLATION) return LockTry::Taken;
  return LocksUnsupported(error) ? LockTry::Unsupported : LockTry::Failed;
}


// Opened alone, to be removed when it is closed, the lock file fails with a
// sharing violation while any other handle has it open.
bool RemoveLockFileIfAloneHere(const std::string& path) {
  HANDLE alone = OpenExisting(path, DELETE, 0, FILE_FLAG_DELETE_ON_CLOSE);
  return alone != INVALID_HANDLE_VALUE && CloseFile(alone);
}
