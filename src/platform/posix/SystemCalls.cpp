// The POSIX host's table of the system calls it makes (SystemCalls.h): each
// entry's name, the function made and the system's own, in the order of the
// list; and the shims of the calls that take a variable list of arguments.
#include "platform/posix/SystemCalls.h"

int OpenShim(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
int OpenAtShim(int directory, const char* path, int flags, mode_t mode) {
  return ::openat(directory, path, flags, mode);
}
#if defined(__linux__)
int FcntlShim(int file, int command, int argument) { return ::fcntl(file, command, argument); }
#endif
int GetrlimitShim(int resource, struct rlimit* limit) {
  return ::getrlimit(static_cast<decltype(RLIMIT_NOFILE)>(resource), limit);
}
#if defined(VELQUIST_HAVE_LIBURING)
int IoUringQueueExitShim(void* ring) {
  ::io_uring_queue_exit(static_cast<io_uring*>(ring));
  return 0;
}
#endif

namespace {

// The function of an entry as the table keeps it, checked against the
// entry's type.
template <typename Type>
AnySystemCall Kept(Type function) {
  return reinterpret_cast<AnySystemCall>(function);
}

}  // namespace

#define POSIX_FAILING_ENTRY(name, result, parameters, failure, function) \
  {#name, Kept<SysEntry<Sys::name>::Type>(function), Kept<SysEntry<Sys::name>::Type>(function)},
#define POSIX_NEVER_FAILING_ENTRY(name, result, parameters, function) \
  {#name, Kept<SysEntry<Sys::name>::Type>(function), Kept<SysEntry<Sys::name>::Type>(function)},
SystemCall posixSystemCalls[static_cast<int>(Sys::count)] = {
    POSIX_COMMON_CALLS(POSIX_FAILING_ENTRY) POSIX_LINUX_CALLS(POSIX_FAILING_ENTRY)
        POSIX_RING_CALLS(POSIX_FAILING_ENTRY) POSIX_NEVER_FAILING_CALLS(POSIX_NEVER_FAILING_ENTRY)};
#undef POSIX_FAILING_ENTRY
#undef POSIX_NEVER_FAILING_ENTRY

std::span<SystemCall> SystemCalls() { return posixSystemCalls; }
