// The flushes of a batch of files at once on a POSIX host: through io_uring
// where the build has liburing and the kernel allows it (each fsync a
// request, the kernel's workers run them side by side), else on a few
// threads of the run's own, else one after another; and the sharing of a
// batch's work among those threads (SharedWork.h). docs/performance.md has
// the measurements that chose the order.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <thread>
#include <vector>

#include "platform/HostContract.h"
#include "platform/posix/SharedWork.h"
#include "platform/posix/SystemCalls.h"

namespace {

// The threads of the fallback: enough for a disk's queue to fill, few
// enough that their start costs little against a batch's flushes.
constexpr std::size_t kFlushThreads = 16;

// Its hook asked before (FlushHostFilesTogether): on a thread of the batch
// the hook is never called.
int FlushOne(HostFile file) {
  for (;;) {
    if (CallUnasked<Sys::fsync>(file) == 0) return 0;
    if (errno != EINTR) return errno;
  }
}

void FlushInTurn(const HostFile* files, int* errors, const std::vector<std::size_t>& asked) {
  for (std::size_t at : asked) errors[at] = FlushOne(files[at]);
}

#if defined(VELQUIST_HAVE_LIBURING)

constexpr unsigned kRingEntries = 256;

// The ring, set up at the first batch; a kernel that refuses it (too old,
// or io_uring turned off) is asked once per run. A child of the process
// (fork) shares its parent's ring, so it sets up one of its own.
enum class Ring { Unasked, Ready, Refused } ringState = Ring::Unasked;
io_uring ring;
pid_t ringOwner = 0;

bool RingReady() {
  if (ringState == Ring::Ready && ringOwner != Call<Sys::getpid>({})) {
    CallLettingGo<Sys::io_uring_queue_exit>(static_cast<void*>(&ring));
    ringState = Ring::Unasked;
  }
  if (ringState == Ring::Unasked) {
    ringState = Call<Sys::io_uring_queue_init>({}, kRingEntries, &ring, 0u) == 0 ? Ring::Ready : Ring::Refused;
    ringOwner = Call<Sys::getpid>({});
  }
  return ringState == Ring::Ready;
}

// Every flush asked for as a request, as many at a time as the ring holds;
// false when the ring fails (what has not ended then is flushed in turn).
bool FlushThroughRing(const HostFile* files, int* errors, const std::vector<std::size_t>& asked) {
  std::size_t next = 0, pending = 0, ended = 0;
  std::vector<bool> done(asked.size(), false);
  while (ended < asked.size()) {
    while (next < asked.size() && pending < kRingEntries) {
      io_uring_sqe* request = io_uring_get_sqe(&ring);
      if (request == nullptr) break;
      io_uring_prep_fsync(request, files[asked[next]], 0);
      io_uring_sqe_set_data64(request, next);
      ++next;
      ++pending;
    }
    // While requests wait for room in the ring, the first to end makes room
    // for the next; once all are in, the wait is for every one in flight,
    // which makes the calls of a batch that fits the ring the same from run
    // to run (a test stops at each).
    const unsigned wanted = next < asked.size() ? 1u : static_cast<unsigned>(pending);
    const int submitted = Call<Sys::io_uring_submit_and_wait>({}, &ring, wanted);
    if (submitted == -EINTR) continue;  // what was submitted stays submitted
    if (submitted < 0) break;
    io_uring_cqe* answer = nullptr;
    unsigned head = 0, seen = 0;
    io_uring_for_each_cqe(&ring, head, answer) {
      const auto which = static_cast<std::size_t>(io_uring_cqe_get_data64(answer));
      errors[asked[which]] = answer->res < 0 ? -answer->res : 0;
      done[which] = true;
      ++seen;
    }
    io_uring_cq_advance(&ring, seen);
    pending -= seen;
    ended += seen;
  }
  if (ended == asked.size()) return true;
  // The ring failed. What of the requests reached the kernel cannot be told
  // from the failure, so none is waited for (one that never did would be
  // waited for forever): the ring is let go, and every flush that has not
  // ended is made again in turn (a second flush of a file costs only time).
  CallLettingGo<Sys::io_uring_queue_exit>(static_cast<void*>(&ring));
  ringState = Ring::Refused;
  for (std::size_t which = 0; which < asked.size(); ++which)
    if (!done[which]) errors[asked[which]] = FlushOne(files[asked[which]]);
  return false;
}

#endif

// The flushes shared among a few threads, each taking the next file.
void FlushOnThreads(const HostFile* files, int* errors, const std::vector<std::size_t>& asked) {
  ShareAmongThreads(asked.size(), kFlushThreads,
                    [&](std::size_t which) { errors[asked[which]] = FlushOne(files[asked[which]]); });
}

bool threadsChosen = false;

}  // namespace

void ShareAmongThreads(std::size_t count, std::size_t threads, const std::function<void(std::size_t)>& work) {
  std::atomic<std::size_t> next{0};
  auto share = [&] {
    for (std::size_t which; (which = next.fetch_add(1)) < count;) work(which);
  };
  sigset_t all, before;
  sigfillset(&all);
  if (Call<Sys::pthread_sigmask>({}, SIG_BLOCK, static_cast<const sigset_t*>(&all), &before) != 0)
    return share();  // no thread may take a signal: all on this one
  std::vector<std::thread> started;
  const std::size_t wanted = count == 0 ? 0 : std::min(threads, count) - 1;
  try {
    started.reserve(wanted);
    for (std::size_t at = 0; at < wanted; ++at) started.emplace_back(share);
  } catch (...) {  // no thread, or no memory for one: the others and this thread go on
  }
  Call<Sys::pthread_sigmask>({}, SIG_SETMASK, static_cast<const sigset_t*>(&before), static_cast<sigset_t*>(nullptr));
  share();
  for (std::thread& thread : started) thread.join();
}

void FlushOnThreadsOnlyHere(bool threads) { threadsChosen = threads; }

void FlushHostFilesTogether(const HostFile* files, int* errors, std::size_t count, bool together) {
  std::vector<std::size_t> asked;
  asked.reserve(count);
  for (std::size_t at = 0; at < count; ++at) {
    errors[at] = CallFails<Sys::fsync>() ? SystemErrorCode() : 0;
    if (errors[at] == 0) asked.push_back(at);
  }
  if (!together || asked.size() < 2) return FlushInTurn(files, errors, asked);
#if defined(VELQUIST_HAVE_LIBURING)
  if (!threadsChosen && RingReady()) {
    FlushThroughRing(files, errors, asked);
    return;
  }
#endif
  FlushOnThreads(files, errors, asked);
}
