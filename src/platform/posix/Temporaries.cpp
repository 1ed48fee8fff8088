// The hidden files of a run on a POSIX host: which of them the process holds
// right now, kept where a signal handler can reach them without taking a
// lock or allocating; and the primitives that name them (the seed of their
// names, where a path's last component begins).
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>

#include "platform/HostFiles.h"
#include "platform/posix/Temporaries.h"

namespace {

// The slots the handler reads. A slot's path is complete before used is set
// and used is cleared before the path changes, so the handler never reads a
// path half written.
constexpr int kTemporarySlots = 8;
constexpr std::size_t kSlotPathSize = 4352;  // a home of 4,095 characters and a file name
struct TemporarySlot {
  volatile sig_atomic_t used = 0;
  char path[kSlotPathSize] = {};
};
TemporarySlot slots[kTemporarySlots];

}  // namespace

std::size_t LastComponentStart(const std::string& hostPath) {
  std::size_t slash = hostPath.rfind('/');
  return slash == std::string::npos ? 0 : slash + 1;
}

std::uint64_t TemporaryNameSeed() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::uint64_t>(now.tv_nsec) ^ (static_cast<std::uint64_t>(now.tv_sec) << 20) ^
         (static_cast<std::uint64_t>(getpid()) << 40);
}

void RememberTemporary(const std::string& hostPath) {
  if (hostPath.size() >= kSlotPathSize) return;
  for (TemporarySlot& slot : slots) {
    if (slot.used) continue;
    std::memcpy(slot.path, hostPath.c_str(), hostPath.size() + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    slot.used = 1;
    return;
  }
}

void ForgetTemporary(const std::string& hostPath) {
  for (TemporarySlot& slot : slots) {
    if (slot.used && hostPath == slot.path) {
      slot.used = 0;
      std::atomic_signal_fence(std::memory_order_seq_cst);
    }
  }
}

void RemoveRememberedTemporaries() {
  for (TemporarySlot& slot : slots) {
    if (slot.used) unlink(slot.path);
  }
}
