// The Win32 calls of the host layer, each behind the test hook.
#include "platform/windows/SystemCalls.h"

#include <aclapi.h>

#include <vector>

namespace {

// Each file or drive call asks Faulted first, and only when the hook in installedFault returns 0,
// or none is installed, does the request reach Win32; otherwise the wrapper returns the value that
// call uses for failure, with the last error set. SysFindClose and the reading of the process
// token go straight to the system. The hook is one plain pointer for the whole process with no
// lock around it, so change it only while no other thread is inside a wrapper.
SystemCallFault installedFault = nullptr;

// True when the hook makes this call fail (GetLastError then gives its error).
bool Faulted(SystemCall call, const wchar_t* path) {
  if (installedFault == nullptr) return false;
  DWORD error = installedFault(call, path == nullptr ? L"" : path);
  if (error == 0) return false;
  // Set after the hook has returned, so system calls the hook itself makes cannot overwrite it. A
  // hook returning 5 makes the wrapper fail with GetLastError() == 5 (ERROR_ACCESS_DENIED).
  SetLastError(error);
  return true;
}

// A batch program must never stop for a system dialog box ("There is no disk
// in the drive"): such errors are returned to the caller instead.
const UINT kNoErrorDialogs = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);

}  // namespace

// The old hook is handed back so that a test can put it back when it ends, which lets hooks nest.
SystemCallFault SetSystemCallFault(SystemCallFault fault) {
  SystemCallFault previous = installedFault;
  installedFault = fault;
  return previous;
}

HANDLE SysOpenFile(const wchar_t* path, DWORD access, DWORD share, DWORD flags) {
  if (Faulted(SystemCall::OpenFile, path)) return INVALID_HANDLE_VALUE;
  return CreateFileW(path, access, share, nullptr, OPEN_EXISTING, flags, nullptr);
}

HANDLE SysCreateTemporary(const wchar_t* path) {
  if (Faulted(SystemCall::CreateTemporary, path)) return INVALID_HANDLE_VALUE;
  return CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
}

BOOL SysReadFile(HANDLE file, void* buffer, DWORD size, DWORD* got) {
  *got = 0;
  // The count is zeroed before the hook is asked, so a faulted read leaves 0, not a stale number.
  // The end of a file also gives 0, but with TRUE.
  return Faulted(SystemCall::Read, nullptr) ? FALSE : ReadFile(file, buffer, size, got, nullptr);
}

BOOL SysWriteFile(HANDLE file, const void* data, DWORD size, DWORD* put) {
  *put = 0;
  return Faulted(SystemCall::Write, nullptr) ? FALSE : WriteFile(file, data, size, put, nullptr);
}

BOOL SysSeekStart(HANDLE file) {
  LARGE_INTEGER start{};
  return Faulted(SystemCall::Seek, nullptr) ? FALSE : SetFilePointerEx(file, start, nullptr, FILE_BEGIN);
}

BOOL SysCloseHandle(HANDLE handle) {
  // Even a simulated failure really closes the handle: the caller must not close it again, and no
  // open handle is left to block a later move or delete.
  if (Faulted(SystemCall::Close, nullptr)) {
    CloseHandle(handle);  // the handle is gone whatever CloseHandle reports
    SetLastError(ERROR_GEN_FAILURE);
    return FALSE;
  }
  return CloseHandle(handle);
}

BOOL SysGetAttributes(const wchar_t* path, WIN32_FILE_ATTRIBUTE_DATA* info) {
  return Faulted(SystemCall::Attributes, path) ? FALSE : GetFileAttributesExW(path, GetFileExInfoStandard, info);
}

DWORD SysGetFileType(HANDLE file) { return Faulted(SystemCall::FileType, nullptr) ? FILE_TYPE_UNKNOWN : GetFileType(file); }

HANDLE SysFindFirst(const wchar_t* pattern, WIN32_FIND_DATAW* entry) {
  if (Faulted(SystemCall::FindFirst, pattern)) return INVALID_HANDLE_VALUE;
  // FindExInfoBasic leaves out the 8.3 names, so cAlternateFileName is always empty in the
  // entries.
  return FindFirstFileExW(pattern, FindExInfoBasic, entry, FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
}

BOOL SysFindNext(HANDLE search, WIN32_FIND_DATAW* entry) {
  return Faulted(SystemCall::FindNext, nullptr) ? FALSE : FindNextFileW(search, entry);
}

// A search handle must end here and not in SysCloseHandle, since CloseHandle does not accept it.
BOOL SysFindClose(HANDLE search) { return FindClose(search); }

BOOL SysDeleteFile(const wchar_t* path) { return Faulted(SystemCall::Delete, path) ? FALSE : DeleteFileW(path); }

BOOL SysMoveReplacing(const wchar_t* from, const wchar_t* to) {
  // The hook sees the destination, not the temporary name. Without MOVEFILE_COPY_ALLOWED, a move
  // to another volume fails instead of turning into a copy.
  if (Faulted(SystemCall::Move, to)) return FALSE;
  return MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

BOOL SysFlush(HANDLE file) { return Faulted(SystemCall::Flush, nullptr) ? FALSE : FlushFileBuffers(file); }

BOOL SysSetAttributes(const wchar_t* path, DWORD attributes) {
  return Faulted(SystemCall::SetAttributes, path) ? FALSE : SetFileAttributesW(path, attributes);
}

UINT SysGetDriveType(const wchar_t* root) {
  return Faulted(SystemCall::DriveType, root) ? DRIVE_NO_ROOT_DIR : GetDriveTypeW(root);
}

BOOL SysGetVolume(const wchar_t* root) {
  if (Faulted(SystemCall::Volume, root)) return FALSE;
  return GetVolumeInformationW(root, nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0);
}

HANDLE SysOpenLock(const wchar_t* path, bool create) {
  if (Faulted(SystemCall::OpenLock, path)) return INVALID_HANDLE_VALUE;
  // The hidden attribute counts only when OPEN_ALWAYS creates the file; one already there keeps
  // its own.
  return CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     create ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_HIDDEN, nullptr);
}

HANDLE SysOpenLockAlone(const wchar_t* path) {
  if (Faulted(SystemCall::OpenLock, path)) return INVALID_HANDLE_VALUE;
  // Delete-on-close needs the DELETE access. With a share mode of 0, SysOpenLock also fails until
  // this handle is closed.
  return CreateFileW(path, DELETE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}

BOOL SysLock(HANDLE file, bool exclusive) {
  if (Faulted(SystemCall::Lock, nullptr)) return FALSE;
  OVERLAPPED at{};
  DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
  // The zeroed OVERLAPPED places the lock at offset 0, with a length of 1. A range may lie past
  // the end of a file, so an empty lock file works too.
  return LockFileEx(file, flags, 0, 1, 0, &at);
}

BOOL SysLink(const wchar_t* existing, const wchar_t* link) {
  // CreateHardLinkW takes the new name first, hence the swapped order.
  return Faulted(SystemCall::Link, link) ? FALSE : CreateHardLinkW(link, existing, nullptr);
}

BOOL SysCopy(const wchar_t* from, const wchar_t* to) {
  return Faulted(SystemCall::Copy, to) ? FALSE : CopyFileW(from, to, TRUE);
}

namespace {

// The token's information of one class, in a buffer of its size; empty on a fault.
std::vector<unsigned char> TokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS kind) {
  DWORD size = 0;
  // This call is expected to fail: it only reports the size needed, and size stays 0 if even that
  // cannot be told.
  GetTokenInformation(token, kind, nullptr, 0, &size);
  std::vector<unsigned char> buffer(size);
  if (size == 0 || !GetTokenInformation(token, kind, buffer.data(), size, &size)) buffer.clear();
  return buffer;
}

// Whether owner is the owner of this process's new files or its user.
bool OwnerOfThisProcess(PSID owner) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  std::vector<unsigned char> defaultOwner = TokenInformation(token, TokenOwner);
  std::vector<unsigned char> user = TokenInformation(token, TokenUser);
  CloseHandle(token);
  // The two can differ: an elevated administrator's new files may belong to the Administrators
  // group, not to the user. The Owner and Sid pointers lead into the buffers, which must therefore
  // outlive both comparisons.
  bool owned = !defaultOwner.empty() && EqualSid(owner, reinterpret_cast<TOKEN_OWNER*>(defaultOwner.data())->Owner);
  return owned || (!user.empty() && EqualSid(owner, reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid));
}

}  // namespace

BOOL SysInspect(HANDLE file, DWORD* links, int* ownedByThisProcess) {
  if (Faulted(SystemCall::Inspect, nullptr)) return FALSE;
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(file, &information)) return FALSE;
  *links = information.nNumberOfLinks;
  *ownedByThisProcess = -1;
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                      &descriptor) == ERROR_SUCCESS) {
    // owner points into descriptor, so it is used before LocalFree. A null owner leaves the answer
    // at -1.
    if (owner != nullptr) *ownedByThisProcess = OwnerOfThisProcess(owner) ? 1 : 0;
    LocalFree(descriptor);
  }
  // An unreadable owner is no failure, since the link count is still good.
  return TRUE;
}
