// Internal to the POSIX host: the system calls it makes, each listed once
// (POSIX_SYSTEM_CALLS), and the one way host code makes them, through the
// table (SystemCalls.cpp): Call<Sys::name>(path, arguments...) asks the
// fault seam's hook first (HostContract.h) and, when it makes the call
// fail, answers as the system answers a failure (the call's failure value,
// errno set) without making it. path is the host path the call concerns,
// or empty. An entry is name, result, parameters, the failure's answer, and
// the function made (the system's own, or a shim where the system's takes a
// variable list of arguments). Calls the system never fails are listed
// apart (POSIX_NEVER_FAILING_CALLS): the hook is asked, and they are made.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#if defined(__linux__)
#include <sys/vfs.h>
#endif
#if defined(VELQUIST_HAVE_LIBURING)
#include <liburing.h>
#endif

#include "platform/HostContract.h"

// Shims of the calls whose own functions take a variable list of arguments
// (or whose parameters differ between systems): each passes them on.
int OpenShim(const char* path, int flags, mode_t mode);
int OpenAtShim(int directory, const char* path, int flags, mode_t mode);
int FcntlShim(int file, int command, int argument);
int GetrlimitShim(int resource, struct rlimit* limit);
int IoUringQueueExitShim(void* ring);

#define POSIX_COMMON_CALLS(X)                                                                  \
  X(open, int, (const char*, int, mode_t), -1, OpenShim)                                       \
  X(openat, int, (int, const char*, int, mode_t), -1, OpenAtShim)                              \
  X(read, ssize_t, (int, void*, size_t), -1, ::read)                                           \
  X(pread, ssize_t, (int, void*, size_t, off_t), -1, ::pread)                                  \
  X(write, ssize_t, (int, const void*, size_t), -1, ::write)                                   \
  X(fsync, int, (int), -1, ::fsync)                                                            \
  X(lseek, off_t, (int, off_t, int), -1, ::lseek)                                              \
  X(close, int, (int), -1, ::close)                                                            \
  X(fstat, int, (int, struct stat*), -1, ::fstat)                                              \
  X(fstatat, int, (int, const char*, struct stat*, int), -1, ::fstatat)                        \
  X(unlinkat, int, (int, const char*, int), -1, ::unlinkat)                                    \
  X(mkostemp, int, (char*, int), -1, ::mkostemp)                                              \
  X(renameat, int, (int, const char*, int, const char*), -1, ::renameat)                       \
  X(linkat, int, (int, const char*, int, const char*, int), -1, ::linkat)                      \
  X(fchmod, int, (int, mode_t), -1, ::fchmod)                                                  \
  X(fchown, int, (int, uid_t, gid_t), -1, ::fchown)                                            \
  X(utimensat, int, (int, const char*, const struct timespec*, int), -1, ::utimensat)          \
  X(faccessat, int, (int, const char*, int, int), -1, ::faccessat)                             \
  X(flock, int, (int, int), -1, ::flock)                                                       \
  X(fdopendir, DIR*, (int), nullptr, ::fdopendir)                                              \
  X(readdir, dirent*, (DIR*), nullptr, ::readdir)                                              \
  X(closedir, int, (DIR*), -1, ::closedir)                                                     \
  X(getrlimit, int, (int, struct rlimit*), -1, GetrlimitShim)                                  \
  X(getgroups, int, (int, gid_t*), -1, ::getgroups)                                            \
  X(clock_gettime, int, (clockid_t, struct timespec*), -1, ::clock_gettime)                    \
  X(isatty, int, (int), 0, ::isatty)                                                           \
  X(signal, sighandler_t, (int, sighandler_t), SIG_ERR, ::signal)                              \
  X(sigaction, int, (int, const struct sigaction*, struct sigaction*), -1, ::sigaction)        \
  X(sigprocmask, int, (int, const sigset_t*, sigset_t*), -1, ::sigprocmask)                    \
  X(pthread_sigmask, int, (int, const sigset_t*, sigset_t*), errno, ::pthread_sigmask)         \
  X(raise, int, (int), -1, ::raise)                                                            \
  X(fwrite, size_t, (const void*, size_t, size_t, std::FILE*), 0, std::fwrite)                 \
  X(fflush, int, (std::FILE*), EOF, std::fflush)

#if defined(__linux__)
#define POSIX_LINUX_CALLS(X)                                                                   \
  X(pipe2, int, (int*, int), -1, ::pipe2)                                                      \
  X(fcntl, int, (int, int, int), -1, FcntlShim)                                                \
  X(splice, ssize_t, (int, loff_t*, int, loff_t*, size_t, unsigned), -1, ::splice)             \
  X(sync_file_range, int, (int, off64_t, off64_t, unsigned), -1, ::sync_file_range)            \
  X(fstatfs, int, (int, struct statfs*), -1, ::fstatfs)
#else
#define POSIX_LINUX_CALLS(X)
#endif

// liburing's calls answer a failure with the error negated.
#if defined(VELQUIST_HAVE_LIBURING)
#define POSIX_RING_CALLS(X)                                                                    \
  X(io_uring_queue_init, int, (unsigned, io_uring*, unsigned), -errno, ::io_uring_queue_init)  \
  X(io_uring_submit_and_wait, int, (io_uring*, unsigned), -errno, ::io_uring_submit_and_wait)  \
  X(io_uring_queue_exit, int, (void*), 0, IoUringQueueExitShim)
#else
#define POSIX_RING_CALLS(X)
#endif

#define POSIX_NEVER_FAILING_CALLS(N) \
  N(getpid, pid_t, (), ::getpid)     \
  N(geteuid, uid_t, (), ::geteuid)   \
  N(getegid, gid_t, (), ::getegid)   \
  N(umask, mode_t, (mode_t), ::umask)

#define POSIX_FAILING_ENTRY(name, result, parameters, failure, function) name,
#define POSIX_NEVER_FAILING_ENTRY(name, result, parameters, function) name,
enum class Sys {
  POSIX_COMMON_CALLS(POSIX_FAILING_ENTRY) POSIX_LINUX_CALLS(POSIX_FAILING_ENTRY)
      POSIX_RING_CALLS(POSIX_FAILING_ENTRY) POSIX_NEVER_FAILING_CALLS(POSIX_NEVER_FAILING_ENTRY) count
};
#undef POSIX_FAILING_ENTRY
#undef POSIX_NEVER_FAILING_ENTRY

// The type of each entry, and its answer to a failure.
template <Sys call>
struct SysEntry;
#define POSIX_FAILING_ENTRY(name, result, parameters, failure, function) \
  template <>                                                            \
  struct SysEntry<Sys::name> {                                           \
    using Type = result(*) parameters;                                   \
    static constexpr bool kFails = true;                                 \
    static result Failure() { return static_cast<result>(failure); }     \
  };
#define POSIX_NEVER_FAILING_ENTRY(name, result, parameters, function) \
  template <>                                                         \
  struct SysEntry<Sys::name> {                                        \
    using Type = result(*) parameters;                                \
    static constexpr bool kFails = false;                             \
    static result Failure() { return result{}; }                      \
  };
POSIX_COMMON_CALLS(POSIX_FAILING_ENTRY)
POSIX_LINUX_CALLS(POSIX_FAILING_ENTRY)
POSIX_RING_CALLS(POSIX_FAILING_ENTRY)
POSIX_NEVER_FAILING_CALLS(POSIX_NEVER_FAILING_ENTRY)
#undef POSIX_FAILING_ENTRY
#undef POSIX_NEVER_FAILING_ENTRY

extern SystemCall posixSystemCalls[static_cast<int>(Sys::count)];

// The call made through the table without the hook: on the threads of a
// batch's flush, whose hook was asked before on the run's thread, and in a
// signal handler, which may not call into a test.
template <Sys call, typename... Arguments>
auto CallUnasked(Arguments... arguments) {
  using Type = typename SysEntry<call>::Type;
  return reinterpret_cast<Type>(posixSystemCalls[static_cast<int>(call)].current)(arguments...);
}

// Whether the hook makes the call fail, asked before calls made elsewhere
// (CallUnasked).
template <Sys call>
bool CallFails(const std::string& path = {}) {
  return SystemCallFails(posixSystemCalls[static_cast<int>(call)], path) && SysEntry<call>::kFails;
}

template <Sys call, typename... Arguments>
auto Call(const std::string& path, Arguments... arguments) {
  if (CallFails<call>(path)) return SysEntry<call>::Failure();
  return CallUnasked<call>(arguments...);
}

// A call that lets something go (a close) is made even when the hook
// fails it, as the system lets a descriptor go whatever its close answers,
// so that a test leaves nothing open; it then answers the failure.
template <Sys call, typename... Arguments>
auto CallLettingGo(Arguments... arguments) {
  const bool failed = CallFails<call>();
  const auto result = CallUnasked<call>(arguments...);
  return failed ? SysEntry<call>::Failure() : result;
}
inline int CloseFile(int file) { return CallLettingGo<Sys::close>(file); }
