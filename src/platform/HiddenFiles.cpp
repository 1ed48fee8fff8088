// The hidden files a run makes beside its outputs, the same on every host:
// their names (told from every other file, and fresh ones made), and the
// temporary files the process holds right now, which a fatal signal or a
// closed console removes.
#include "platform/HiddenFiles.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/HeldOutputs.h"
#include "platform/HostContract.h"
#include "platform/HostFiles.h"

namespace {

constexpr std::size_t kTemporaryPrefixLength = sizeof kHiddenPrefix - 1;
constexpr std::size_t kTemporaryLetters = 6;

bool IsLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

bool IsTemporaryName(const std::string& name) {
  if (name.size() != kTemporaryPrefixLength + kTemporaryLetters) return false;
  if (name.compare(0, kTemporaryPrefixLength, kHiddenPrefix) != 0) return false;
  for (std::size_t i = kTemporaryPrefixLength; i < name.size(); ++i) {
    if (!IsLetterOrDigit(name[i])) return false;
  }
  return true;
}

std::string HiddenFileName(const char* suffix) { return std::string(kHiddenPrefix) + suffix; }

std::string NewTemporaryPath(const std::string& directory) {
  static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  static std::uint64_t state = 0;
  if (state == 0) state = TemporaryNameSeed() | 1;
  // A 64-bit linear congruential step: different names in a row and across
  // processes; the file is created exclusively, so a clash is harmless.
  state = state * 6364136223846793005ULL + 1442695040888963407ULL;
  // The path made once with room for the letters, which are put in place.
  static const std::string kPattern = std::string(kHiddenPrefix) + std::string(kTemporaryLetters, '-');
  std::string path = JoinHost(directory, kPattern);
  char* letters = path.data() + path.size() - kTemporaryLetters;
  for (std::size_t i = 0; i < kTemporaryLetters; ++i) letters[i] = kAlphabet[(state >> (16 + 6 * i)) % 36];
  return path;
}

// The temporary files held are kept in fixed slots where the handler of a
// fatal signal or of a console control can reach them without taking a lock
// or allocating. A step holds up to kHeldOutputLimit finished outputs besides
// the few being written, so there are that many slots more; a slot's removal
// name is allocated on the slot's first use, as long as it needs to be (at
// least kRemovalStart characters), and never freed: one too short for a later
// name is set aside for the process's length, so a handler never meets a name
// being freed.
namespace {

constexpr std::size_t kTemporarySlots = kHeldOutputLimit + 8;

// A removal name's first size: a name relative to its held directory, or
// (Windows) a path of a usual length, fits.
constexpr std::size_t kRemovalStart = 256;

// A slot's removal name is complete before used is set, and used is cleared
// before the name changes, so the handler never reads a name half written.
struct TemporarySlot {
  std::atomic<bool> used{false};
  std::atomic<RemovalChar*> removal{nullptr};  // made on the slot's first use
  std::size_t capacity = 0;                    // of removal, in characters
  std::string path;                            // only touched by the run's thread
};
TemporarySlot slots[kTemporarySlots];
// Removal names too short for a later name: kept, since a handler on
// another thread may still read one.
std::vector<std::unique_ptr<RemovalChar[]>> setAside;
// The host's form of the name being remembered, made here and copied into
// its slot (the same string for every name: no allocation once it is long
// enough).
std::basic_string<RemovalChar> form;

// Only touched by the run's thread: the slot of each remembered path, and
// the slots free to take (the highest first, so the first taken is slot 0).
// Keyed by a view of the slot's own path; its nodes come from a pool that
// takes back what a forgotten one gave up, so that remembering a name
// allocates nothing once the run holds as many as it will.
std::pmr::unsynchronized_pool_resource slotNodes;
std::pmr::unordered_map<std::string_view, std::size_t> slotOf(kTemporarySlots, &slotNodes);
std::vector<std::size_t> freeSlots;
bool freeSlotsMade = false;

static_assert(std::atomic<bool>::is_always_lock_free, "a handler reads the slots");
static_assert(std::atomic<RemovalChar*>::is_always_lock_free, "a handler reads the slots");

// Puts the form into the slot, which is not in use: into its removal name
// where it fits, else into a new one at least twice as long.
void PutRemovalName(TemporarySlot& slot) {
  if (form.size() + 1 > slot.capacity) {
    const std::size_t capacity = std::max({form.size() + 1, 2 * slot.capacity, kRemovalStart});
    std::unique_ptr<RemovalChar[]> name(new RemovalChar[capacity]);
    if (RemovalChar* old = slot.removal.load(std::memory_order_relaxed)) setAside.emplace_back(old);
    slot.removal.store(name.release(), std::memory_order_release);
    slot.capacity = capacity;
  }
  std::copy(form.c_str(), form.c_str() + form.size() + 1, slot.removal.load(std::memory_order_relaxed));
}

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
  if (!PrepareRemovalName(hostPath, form)) return;
  PutRemovalName(slot);
  slot.path = hostPath;
  slotOf.emplace(slot.path, freeSlots.back());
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
    if (slot.used.load(std::memory_order_acquire)) RemoveInHandler(slot.removal.load(std::memory_order_acquire));
  }
}
