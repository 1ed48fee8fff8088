// The temporary files the process holds right now, the same on every host:
// kept in fixed slots where the handler of a fatal signal or of a console
// control can reach them without taking a lock or allocating. A step holds
// up to kHeldOutputLimit finished outputs besides the few being written, so
// there are that many slots more; a slot's removal name is allocated on the
// slot's first use and kept for the run's length, so a handler never meets
// a name being freed.
#include <atomic>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/HeldOutputs.h"
#include "platform/HiddenFiles.h"
#include "platform/HostContract.h"

namespace {

constexpr std::size_t kTemporarySlots = kHeldOutputLimit + 8;

// A slot's removal name is complete before used is set, and used is cleared
// before the name changes, so the handler never reads a name half written.
struct RemovalName {
  RemovalChar chars[kRemovalNameSize];
};
struct TemporarySlot {
  std::atomic<bool> used{false};
  std::unique_ptr<RemovalName> removal;  // made on the slot's first use
  std::string path;                        // only touched by the run's thread
};
TemporarySlot slots[kTemporarySlots];

// Only touched by the run's thread: the slot of each remembered path, and
// the slots free to take (the highest first, so the first taken is slot 0).
std::unordered_map<std::string, std::size_t> slotOf;
std::vector<std::size_t> freeSlots;
bool freeSlotsMade = false;

static_assert(std::atomic<bool>::is_always_lock_free, "a handler reads the slots");

void MakeFreeSlots() {
  if (freeSlotsMade) return;
  for (std::size_t slot = kTemporarySlots; slot > 0; --slot) freeSlots.push_back(slot - 1);
  freeSlotsMade = true;
}

}  // namespace

void RememberTemporary(const std::string& hostPath) {
  MakeFreeSlots();
  if (freeSlots.empty() || slotOf.count(hostPath) != 0) return;
  TemporarySlot& slot = slots[freeSlots.back()];
  if (!slot.removal) slot.removal.reset(new RemovalName);
  if (!PrepareRemovalName(hostPath, slot.removal->chars)) return;
  slot.path = hostPath;
  slotOf[hostPath] = freeSlots.back();
  freeSlots.pop_back();
  slot.used.store(true, std::memory_order_release);
}

void ForgetTemporary(const std::string& hostPath) {
  auto found = slotOf.find(hostPath);
  if (found == slotOf.end()) return;
  slots[found->second].used.store(false, std::memory_order_release);
  freeSlots.push_back(found->second);
  slotOf.erase(found);
}

void RemoveRememberedTemporaries() {
  for (TemporarySlot& slot : slots) {
    if (slot.used.load(std::memory_order_acquire)) RemoveInHandler(slot.removal->chars);
  }
}
