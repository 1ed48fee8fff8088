// The old files that a batch's renames replace, on a POSIX host: each held
// by a descriptor that opens nothing (O_PATH) while the renames are made,
// and let go together afterwards. A rename over the last name of a file
// frees the file at once, and a file system mounted to discard what it
// frees (ext4's `discard`) waits there for the disk, about a quarter of a
// millisecond a file on the machine of docs/performance.md; held, the file
// is freed when its descriptor closes, and the closes of a batch, made side
// by side, overlap those waits. Nothing here changes what a rename does or
// when it is on disk.
#include "platform/HostContract.h"
#include "platform/posix/HeldDirectories.h"
#include "platform/posix/SharedWork.h"
#include "platform/posix/SystemCalls.h"

namespace {

// Enough closes at once for the disk's queue to fill.
constexpr std::size_t kClosingThreads = 16;

}  // namespace

// A link stays a link and a fifo or a device is never opened: O_PATH
// reaches the name's own inode and nothing else. A name with no file gives
// nothing to hold.
HostFile KeepReplacedFileHere(const std::string& hostPath) {
#if defined(O_PATH)
  const AtPath at = Relative(hostPath);
  return Call<Sys::openat>(hostPath, at.dirfd, at.name, O_PATH | O_NOFOLLOW | O_CLOEXEC, mode_t{0});
#else
  (void)hostPath;
  return kNoHostFile;
#endif
}

// On the threads no hook is asked (as on those of a flush): a close lets
// its descriptor go whatever it answers, and a failed one changes nothing.
void LetGoKeptFilesHere(const HostFile* files, std::size_t count) {
  ShareAmongThreads(count, kClosingThreads, [files](std::size_t at) { CallUnasked<Sys::close>(files[at]); });
}
