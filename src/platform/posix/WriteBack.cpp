// Write-back started early on a POSIX host: sync_file_range where the system
// has it (Linux), which starts writing the file's dirty pages and returns.
#include <fcntl.h>
#if defined(__linux__)
#include <linux/magic.h>
#include <sys/vfs.h>
#endif

#include "platform/HostContract.h"

void StartWriteBackHere(HostFile file) {
#if defined(__linux__)
  sync_file_range(file, 0, 0, SYNC_FILE_RANGE_WRITE);
#else
  (void)file;
#endif
}

bool WritesBackHere(HostFile file) {
#if defined(__linux__)
  struct statfs system;
  if (fstatfs(file, &system) != 0) return true;
  return system.f_type != TMPFS_MAGIC && system.f_type != RAMFS_MAGIC;
#else
  (void)file;
  return false;
#endif
}
