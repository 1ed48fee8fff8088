// Internal to the Windows host: the calls of the system's API it makes, each
// listed once (WINDOWS_SYSTEM_CALLS), and the one way host code makes them,
// through the table (SystemCalls.cpp): Call<Sys::name>(path, arguments...)
// asks the fault seam's hook first (HostContract.h) and, when it makes the
// call fail, answers as the system answers a failure (the entry's failure
// value, the last error set) without making it. path is the host path the
// call concerns, or empty. An entry is the call's name and the answer of
// its failure; its type is the system's own. Calls the system never fails
// are listed apart (WINDOWS_NEVER_FAILING_CALLS): the hook is asked, and they
// are made. The conversions of text between code pages and the letter-case
// rules (MultiByteToWideChar, LCMapStringEx, CompareStringOrdinal) work in
// the process's own memory on what it gives them and are no calls of the
// system here, as strerror and getenv are none on POSIX.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <aclapi.h>
#include <io.h>
#undef DeleteFile

#include <cstdio>
#include <string>

#include "platform/HostContract.h"

#define WINDOWS_SYSTEM_CALLS(X)                                                              \
  X(CreateFileW, INVALID_HANDLE_VALUE)                                                       \
  X(ReadFile, FALSE)                                                                         \
  X(WriteFile, FALSE)                                                                        \
  X(FlushFileBuffers, FALSE)                                                                 \
  X(SetFilePointerEx, FALSE)                                                                 \
  X(CloseHandle, FALSE)                                                                      \
  X(GetFileType, FILE_TYPE_UNKNOWN)                                                          \
  X(GetFileInformationByHandle, FALSE)                                                       \
  X(GetFileAttributesExW, FALSE)                                                             \
  X(SetFileAttributesW, FALSE)                                                               \
  X(SetFileTime, FALSE)                                                                      \
  X(DeleteFileW, FALSE)                                                                      \
  X(MoveFileExW, FALSE)                                                                      \
  X(CreateHardLinkW, FALSE)                                                                  \
  X(CopyFileW, FALSE)                                                                        \
  X(FindFirstFileExW, INVALID_HANDLE_VALUE)                                                  \
  X(FindNextFileW, FALSE)                                                                    \
  X(FindClose, FALSE)                                                                        \
  X(LockFileEx, FALSE)                                                                       \
  X(GetSecurityInfo, GetLastError())                                                         \
  X(OpenProcessToken, FALSE)                                                                 \
  X(GetTokenInformation, FALSE)                                                              \
  X(GetStdHandle, INVALID_HANDLE_VALUE)                                                      \
  X(GetConsoleMode, FALSE)                                                                   \
  X(WriteConsoleW, FALSE)                                                                    \
  X(GetConsoleScreenBufferInfo, FALSE)                                                       \
  X(FillConsoleOutputCharacterW, FALSE)                                                      \
  X(FillConsoleOutputAttribute, FALSE)                                                       \
  X(SetConsoleCursorPosition, FALSE)                                                         \
  X(SetConsoleCtrlHandler, FALSE)                                                            \
  X(TerminateProcess, FALSE)                                                                 \
  X(GetEnvironmentVariableW, 0)                                                              \
  X(GetShortPathNameW, 0)                                                                    \
  X(GetFullPathNameW, 0)                                                                     \
  X(GetTempPathW, 0)                                                                         \
  X(GetDriveTypeW, GetLastError() == ERROR_INVALID_DRIVE ? DRIVE_NO_ROOT_DIR : DRIVE_UNKNOWN) \
  X(GetVolumeInformationW, FALSE)                                                            \
  X(FormatMessageA, 0)                                                                       \
  X(GetModuleHandleW, nullptr)                                                               \
  X(GetProcAddress, nullptr)                                                                 \
  X(QueryPerformanceCounter, FALSE)                                                          \
  X(_setmode, -1)                                                                            \
  X(fwrite, 0)                                                                               \
  X(fflush, EOF)

#define WINDOWS_NEVER_FAILING_CALLS(N) \
  N(GetCurrentProcess)                 \
  N(GetCurrentProcessId)               \
  N(GetSystemTimeAsFileTime)           \
  N(EqualSid)                          \
  N(LocalFree)                         \
  N(SetErrorMode)                      \
  N(Sleep)                             \
  N(AcquireSRWLockExclusive)           \
  N(ReleaseSRWLockExclusive)

#define WINDOWS_FAILING_ENTRY(name, failure) name,
#define WINDOWS_NEVER_FAILING_ENTRY(name) name,
enum class Sys {
  WINDOWS_SYSTEM_CALLS(WINDOWS_FAILING_ENTRY) WINDOWS_NEVER_FAILING_CALLS(WINDOWS_NEVER_FAILING_ENTRY) count
};
#undef WINDOWS_FAILING_ENTRY
#undef WINDOWS_NEVER_FAILING_ENTRY

// The result of a call (by deduction from the function itself, whose
// attributes a template argument would drop).
template <typename Result, typename... Parameters>
Result ResultOfCall(Result (*)(Parameters...));

template <Sys call>
struct SysEntry;
#define WINDOWS_FAILING_ENTRY(name, failure)                                     \
  template <>                                                                    \
  struct SysEntry<Sys::name> {                                                   \
    using Type = decltype(&::name);                                              \
    using Result = decltype(ResultOfCall(&::name));                              \
    static constexpr bool kFails = true;                                         \
    static Result Failure() { return (Result)(failure); }                        \
  };
#define WINDOWS_NEVER_FAILING_ENTRY(name)                                        \
  template <>                                                                    \
  struct SysEntry<Sys::name> {                                                   \
    using Type = decltype(&::name);                                              \
    using Result = decltype(ResultOfCall(&::name));                              \
    static constexpr bool kFails = false;                                        \
    static Result Failure() { return Result(); }                                 \
  };
WINDOWS_SYSTEM_CALLS(WINDOWS_FAILING_ENTRY)
WINDOWS_NEVER_FAILING_CALLS(WINDOWS_NEVER_FAILING_ENTRY)
#undef WINDOWS_FAILING_ENTRY
#undef WINDOWS_NEVER_FAILING_ENTRY

extern SystemCall windowsSystemCalls[static_cast<int>(Sys::count)];

// The call made through the table without the hook: in the console control
// handler, on a thread of its own, which may not call into a test.
template <Sys call, typename... Arguments>
auto CallUnasked(Arguments... arguments) {
  using Type = typename SysEntry<call>::Type;
  return reinterpret_cast<Type>(windowsSystemCalls[static_cast<int>(call)].current)(arguments...);
}

template <Sys call>
bool CallFails(const std::string& path = {}) {
  return SystemCallFails(windowsSystemCalls[static_cast<int>(call)], path) && SysEntry<call>::kFails;
}

template <Sys call, typename... Arguments>
auto Call(const std::string& path, Arguments... arguments) {
  if (CallFails<call>(path)) return SysEntry<call>::Failure();
  return CallUnasked<call>(arguments...);
}

// A call that lets something go (a close) is made even when the hook
// fails it, as the system lets a handle go whatever its close answers, so
// that a test leaves nothing open; it then answers the failure.
template <Sys call, typename... Arguments>
auto CallLettingGo(Arguments... arguments) {
  const bool failed = CallFails<call>();
  const auto result = CallUnasked<call>(arguments...);
  return failed ? SysEntry<call>::Failure() : result;
}
inline bool CloseFile(HANDLE file) { return CallLettingGo<Sys::CloseHandle>(file) != FALSE; }
