// Write-back started early on a POSIX host: sync_file_range where the system
// has it (Linux), which starts writing the file's dirty pages and returns.
#include <fcntl.h>

#include "platform/HostPrimitives.h"

void StartHostWriteBack(HostFile file) {
#if defined(__linux__)
  sync_file_range(file, 0, 0, SYNC_FILE_RANGE_WRITE);
#else
  (void)file;
#endif
}
