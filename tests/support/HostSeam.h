// Test helper: the fault seam as the tests written for both hosts see it.
// What each call of the host's table of system calls does (KindOfCall), so
// that a hook can fail "the reads" or "the renames" on either host; the
// errors a hook answers with, in the host's own codes, and the reasons that
// the run's failures name for them; and on POSIX a stand-in for splice that
// tells a splice into the copy's pipe from one out of it.
#pragma once

#include <cerrno>
#include <string>
#include <string_view>

#include "platform/HostContract.h"

#ifndef _WIN32
#include <fcntl.h>
#endif

// What a system call does. A creation and an opening for reading are the
// same call (openat, CreateFileW): the path the hook is given tells them
// apart (a run's temporary files and records begin with ".velquist-").
// Create is never a kind KindOfCall gives: it names a creation, for the
// tests' own tables of faults (SetCreationFault).
enum class CallKind {
  Open, Read, Write, Flush, Seek, Close, Remove, Rename, LookAt, GiveRights, List, Link, Copy, Lock, Other, Create
};

inline CallKind KindOfCall(std::string_view call) {
  struct Named {
    std::string_view call;
    CallKind kind;
  };
#ifdef _WIN32
  static const Named kCalls[] = {
      {"CreateFileW", CallKind::Open},         {"ReadFile", CallKind::Read},
      {"WriteFile", CallKind::Write},          {"FlushFileBuffers", CallKind::Flush},
      {"SetFilePointerEx", CallKind::Seek},    {"CloseHandle", CallKind::Close},
      {"DeleteFileW", CallKind::Remove},       {"MoveFileExW", CallKind::Rename},
      {"GetFileAttributesExW", CallKind::LookAt}, {"SetFileAttributesW", CallKind::GiveRights},
      {"FindFirstFileExW", CallKind::List},    {"CreateHardLinkW", CallKind::Link},
      {"CopyFileW", CallKind::Copy},           {"LockFileEx", CallKind::Lock},
  };
#else
  static const Named kCalls[] = {
      {"openat", CallKind::Open},      {"open", CallKind::Open},     {"read", CallKind::Read},
      {"pread", CallKind::Read},       {"write", CallKind::Write},   {"fsync", CallKind::Flush},
      {"lseek", CallKind::Seek},       {"close", CallKind::Close},   {"unlinkat", CallKind::Remove},
      {"renameat", CallKind::Rename},  {"fstatat", CallKind::LookAt}, {"fchmod", CallKind::GiveRights},
      {"fdopendir", CallKind::List},   {"linkat", CallKind::Link},   {"flock", CallKind::Lock},
      {"mkostemp", CallKind::Open},
  };
#endif
  for (const Named& named : kCalls) {
    if (named.call == call) return named.kind;
  }
  return CallKind::Other;
}

// An input/output error (EIO; ERROR_IO_DEVICE), and a refusal (EPERM;
// ERROR_ACCESS_DENIED).
inline int IoError() { return InputOutputErrorCode(); }
#ifdef _WIN32
constexpr int kDenied = 5;
#else
constexpr int kDenied = 1;
#endif

// The system's reason for an error code, as a failure names it.
inline std::string ReasonOf(int code) {
  SystemErrorKept kept;
  RestoreSystemError(code);
  return SystemFailureReason();
}

#ifndef _WIN32
// A splice's way is told by its arguments alone: in, from a file (whose
// offset it is given) into the copy's pipe, or out of the pipe into the
// output. While a test's function is put in (SetSpliceFault), each splice
// asks it first, after the hook: 0 lets the splice be made, else it fails
// with that error.
using SpliceFault = int (*)(bool in);
inline SpliceFault spliceFault = nullptr;
inline ssize_t SpliceAsking(int from, loff_t* fromOffset, int to, loff_t* toOffset, size_t size, unsigned flags) {
  const int error = spliceFault != nullptr ? spliceFault(fromOffset != nullptr) : 0;
  if (error != 0) {
    errno = error;
    return -1;
  }
  return splice(from, fromOffset, to, toOffset, size, flags);
}
inline void SetSpliceFault(SpliceFault fault) {
  spliceFault = fault;
  SetSystemCall("splice", fault != nullptr ? reinterpret_cast<AnySystemCall>(SpliceAsking) : nullptr);
}
#endif

// A creation of a new file (O_CREAT; CREATE_NEW) is an opening that only a
// stand-in of the open call can tell from one for reading: while a test's
// function is put in (SetCreationFault), each creation asks it first, after
// the hook, with the name as the system is given it (on POSIX relative to a
// held directory): 0 lets the creation be made, else it fails with that
// error.
using CreationFault = int (*)(const std::string& name);
inline CreationFault creationFault = nullptr;
#ifndef _WIN32
inline int OpenAtAsking(int directory, const char* name, int flags, mode_t mode) {
  const int error = creationFault != nullptr && (flags & O_CREAT) != 0 ? creationFault(name) : 0;
  if (error != 0) {
    errno = error;
    return -1;
  }
  return openat(directory, name, flags, mode);
}
inline void SetCreationFault(CreationFault fault) {
  creationFault = fault;
  SetSystemCall("openat", fault != nullptr ? reinterpret_cast<AnySystemCall>(OpenAtAsking) : nullptr);
}
#else
void SetCreationFault(CreationFault fault);  // WindowsTestHome.cpp
#endif
