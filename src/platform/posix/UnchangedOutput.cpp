// The old file of an output, opened to be compared with its new bytes, on a
// POSIX host.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/UnchangedOutput.h"
#include "platform/HostFiles.h"
#include "platform/posix/ProcessIdentity.h"
#include "platform/posix/SystemCalls.h"

namespace {

// A regular file of that size that a replacement would give the same owner
// and mode: the permission bits alone pass on (no setuid, setgid or sticky
// bit), and only root passes on the owner, so a file of another user is
// replaced, never kept.
bool KeptAsReplaced(const struct stat& info, std::uint64_t size, uid_t user) {
  if (!S_ISREG(info.st_mode) || static_cast<std::uint64_t>(info.st_size) != size) return false;
  if ((info.st_mode & 07000) != 0) return false;
  return user == 0 || info.st_uid == user;
}

}  // namespace

HostFile OpenOldFileOfSize(const OutputFile* file, std::uint64_t size) {
  struct stat named;
  if (NameKnownAbsent(file->finalPath)) return kNoHostFile;  // a first run: nothing to compare
  uid_t user = EffectiveUser();
  if (SysLstat(file->finalPath.c_str(), &named) != 0 || !KeptAsReplaced(named, size, user)) return kNoHostFile;
  int fd = SysOpen(file->finalPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return kNoHostFile;
  struct stat opened;
  if (SysFstat(fd, &opened) != 0 || opened.st_dev != named.st_dev || opened.st_ino != named.st_ino ||
      !KeptAsReplaced(opened, size, user)) {
    SysClose(fd);
    return kNoHostFile;
  }
  return fd;
}
