// Write-back started early on a POSIX host: sync_file_range where the system
// has it (Linux), which starts writing the file's dirty pages and returns.
#if defined(__linux__)
#include <linux/magic.h>
#endif

#include "platform/HostContract.h"
#include "platform/posix/SystemCalls.h"

void StartWriteBackHere(HostFile file) {
#if defined(__linux__)
  Call<Sys::sync_file_range>({}, file, off64_t{0}, off64_t{0}, static_cast<unsigned>(SYNC_FILE_RANGE_WRITE));
#else
  (void)file;
#endif
}

bool WritesBackHere(HostFile file) {
#if defined(__linux__)
  struct statfs system;
  if (Call<Sys::fstatfs>({}, file, &system) != 0) return true;
  return system.f_type != TMPFS_MAGIC && system.f_type != RAMFS_MAGIC;
#else
  (void)file;
  return false;
#endif
}
