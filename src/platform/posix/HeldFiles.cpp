// Held outputs on a POSIX host: how many may be held open under the limit
// of open files (ulimit -n).
#include <algorithm>

#include "platform/HostContract.h"
#include "platform/posix/SystemCalls.h"

namespace {

// Descriptors left to the run itself: the standard streams, the home's
// lock, a source, a pair's two outputs being written, the old file being
// compared, the record and the directory being flushed or listed, with room
// to spare.
constexpr rlim_t kDescriptorsKept = 32;

}  // namespace

std::size_t HeldFileLimitHere(std::size_t ceiling) {
  struct rlimit limit {};
  if (Call<Sys::getrlimit>({}, static_cast<int>(RLIMIT_NOFILE), &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return ceiling;
  if (limit.rlim_cur <= kDescriptorsKept) return 0;
  return static_cast<std::size_t>(std::min<rlim_t>(limit.rlim_cur - kDescriptorsKept, ceiling));
}
