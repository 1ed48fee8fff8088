// The temporary files the process holds right now, the same on every host:
// kept in a few fixed slots where the handler of a fatal signal or of a
// console control can reach them without taking a lock or allocating.
#include <atomic>
#include <string>

#include "platform/HiddenFiles.h"
#include "platform/HostPrimitives.h"

namespace {

// A slot's removal name is complete before used is set, and used is cleared
// before the name changes, so the handler never reads a name half written.
constexpr int kTemporarySlots = 8;
struct TemporarySlot {
  std::atomic<bool> used{false};
  std::string path;  // only touched by the run's thread
  RemovalChar removal[kRemovalNameSize] = {};
};
TemporarySlot slots[kTemporarySlots];

static_assert(std::atomic<bool>::is_always_lock_free, "a handler reads the slots");

}  // namespace

void RememberTemporary(const std::string& hostPath) {
  for (TemporarySlot& slot : slots) {
    if (slot.used.load(std::memory_order_acquire)) continue;
    if (!PrepareRemovalName(hostPath, slot.removal)) return;
    slot.path = hostPath;
    slot.used.store(true, std::memory_order_release);
    return;
  }
}

void ForgetTemporary(const std::string& hostPath) {
  for (TemporarySlot& slot : slots) {
    if (slot.used.load(std::memory_order_acquire) && slot.path == hostPath) {
      slot.used.store(false, std::memory_order_release);
    }
  }
}

void RemoveRememberedTemporaries() {
  for (TemporarySlot& slot : slots) {
    if (slot.used.load(std::memory_order_acquire)) RemoveInHandler(slot.removal);
  }
}
