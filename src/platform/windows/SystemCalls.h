// The seam between the Windows host layer and the system: every Win32 call
// that the host layer makes on files, directories and drives goes through one
// of these functions, so that a test can make any of them fail without
// touching the file system. Paths are wide-character paths as the system's
// wide API takes them (see WidePath in windows/WideNames.h).
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// The host layer has a DeleteFile of its own (Platform.h); the system's is
// reached as DeleteFileW through SysDeleteFile.
#undef DeleteFile

#include <cstddef>

enum class SystemCall {
  OpenFile,         // CreateFileW of an existing file
  CreateTemporary,  // CreateFileW of a new temporary file
  Read,             // ReadFile
  Write,            // WriteFile
  Seek,             // SetFilePointerEx
  Close,            // CloseHandle
  Attributes,       // GetFileAttributesExW
  FileType,         // GetFileType
  FindFirst,        // FindFirstFileExW
  FindNext,         // FindNextFileW
  Delete,           // DeleteFileW
  Move,             // MoveFileExW
  Flush,            // FlushFileBuffers
  SetAttributes,    // SetFileAttributesW
  DriveType,        // GetDriveTypeW
  Volume,           // GetVolumeInformationW
  OpenLock,         // CreateFileW of the home's lock file
  Lock,             // LockFileEx
  Link,             // CreateHardLinkW
  Copy,             // CopyFileW
  Inspect,          // GetFileInformationByHandle and GetSecurityInfo of an open file
};

// A test's hook, called before each system call with the call and the path
// it concerns (empty for a call on an open handle). It returns 0 to let the
// call be made, or a Win32 error code: the call then fails with that error
// (GetLastError gives it) and is not made.
using SystemCallFault = DWORD (*)(SystemCall call, const wchar_t* path);

// Installs a hook; null removes it. Returns the hook installed before.
SystemCallFault SetSystemCallFault(SystemCallFault fault);

// CreateFileW of an existing file (OPEN_EXISTING) with the access, sharing
// and flags given.
HANDLE SysOpenFile(const wchar_t* path, DWORD access, DWORD share, DWORD flags);
// CreateFileW of a new hidden file for writing and reading back (CREATE_NEW):
// fails when it exists. Shared for deletion, so that a console's Ctrl+C handler can remove
// it while it is being written.
HANDLE SysCreateTemporary(const wchar_t* path);
BOOL SysReadFile(HANDLE file, void* buffer, DWORD size, DWORD* got);
BOOL SysWriteFile(HANDLE file, const void* data, DWORD size, DWORD* put);
BOOL SysSeekStart(HANDLE file);  // to the first byte
BOOL SysCloseHandle(HANDLE handle);
BOOL SysGetAttributes(const wchar_t* path, WIN32_FILE_ATTRIBUTE_DATA* info);
DWORD SysGetFileType(HANDLE file);  // FILE_TYPE_UNKNOWN on a fault
HANDLE SysFindFirst(const wchar_t* pattern, WIN32_FIND_DATAW* entry);
BOOL SysFindNext(HANDLE search, WIN32_FIND_DATAW* entry);  // FALSE at the end or on a fault
BOOL SysFindClose(HANDLE search);
BOOL SysDeleteFile(const wchar_t* path);
BOOL SysMoveReplacing(const wchar_t* from, const wchar_t* to);  // replace existing, write through
BOOL SysFlush(HANDLE file);
BOOL SysSetAttributes(const wchar_t* path, DWORD attributes);
UINT SysGetDriveType(const wchar_t* root);  // DRIVE_NO_ROOT_DIR (no such drive) on a fault
BOOL SysGetVolume(const wchar_t* root);     // whether the volume answers
// CreateFileW of a lock file for reading, shared for everything: created
// (hidden) when create is true, else only opened when it is there.
HANDLE SysOpenLock(const wchar_t* path, bool create);
// CreateFileW of the lock file alone, to remove it when it is closed
// (FILE_FLAG_DELETE_ON_CLOSE, shared with nobody): fails with
// ERROR_SHARING_VIOLATION while any other handle has it open.
HANDLE SysOpenLockAlone(const wchar_t* path);
// LockFileEx of the first byte, exclusive or shared, failing at once
// (ERROR_LOCK_VIOLATION) when another handle holds a lock that conflicts.
BOOL SysLock(HANDLE file, bool exclusive);
BOOL SysLink(const wchar_t* existing, const wchar_t* link);  // CreateHardLinkW
BOOL SysCopy(const wchar_t* from, const wchar_t* to);        // CopyFileW, failing when to exists
// The number of names (hard links) of an open file, and whether its owner is
// the owner this process gives its new files (or its user): 1 yes, 0 no, -1
// where the file system keeps no owner or it cannot be read.
BOOL SysInspect(HANDLE file, DWORD* links, int* ownedByThisProcess);
