// The group table of one random source: records, entry arrays, the current
// group and folded name comparison.
#include "random/RandomGroups.h"

#include <cstdint>
#include <cstring>

#include "common/Utils.h"

namespace {

// Keeps the groups in a fixed array whose first groupCount slots are in use, and appends items to
// the group made last. AddGroup fills the next slot, from a template or empty, and makes it
// current; AddEntry then appends to that slot's lists, growing an array when it is full. Each slot
// owns its entry arrays until ReleaseGroupTable frees them, which must come before another source
// is read.
constexpr std::uint32_t kFirstCapacity = 8;

GroupSlot groupTable[kMaxRandomGroups];
int groupCount = 0;
int currentGroup = kNoGroup;

// Makes room for at least one more entry in array holding count entries.
bool GrowEntries(EntryArray& array, std::uint32_t count) {
  if (count < array.capacity) return true;
  // Capacities run 8, 16, 32 and so on to 32768; the next doubling, 65536, is cut to 65535.
  std::uint32_t capacity = array.capacity == 0 ? kFirstCapacity : array.capacity * 2;
  if (capacity > kMaxListEntries) capacity = kMaxListEntries;
  void* grown = GrowBuffer(array.entries, capacity * static_cast<std::uint32_t>(sizeof(std::uint32_t)));
  if (grown == nullptr) return false;
  array.entries = static_cast<std::uint32_t*>(grown);
  array.capacity = capacity;
  return true;
}

// Frees the arrays only: the name and counts stay in the record until AddGroup clears the slot.
void ReleaseSlot(GroupSlot& slot) {
  for (EntryArray& array : slot.lists) {
    FreeAndNull(&array.entries);
    array.capacity = 0;
  }
}

// Gives slot copies of the template's entry arrays; on failure the copies
// made so far are released again.
bool CopyEntries(GroupSlot& slot, const GroupSlot& source) {
  for (int list = 0; list < kRandomListCount; ++list) {
    std::uint32_t count = source.record.counts[list];
    if (count == 0) continue;
    void* copy = GrowBuffer(nullptr, count * static_cast<std::uint32_t>(sizeof(std::uint32_t)));
    if (copy == nullptr) {
      ReleaseSlot(slot);
      return false;
    }
    std::memcpy(copy, source.lists[list].entries, count * sizeof(std::uint32_t));
    slot.lists[list].entries = static_cast<std::uint32_t*>(copy);
    // The copy has no spare room, so the first entry added to a copied list of 5 grows it to 10.
    slot.lists[list].capacity = count;
  }
  return true;
}

}  // namespace

int CompareRandomNames(const char* left, const char* right) {
  return CompareFoldedNames(left, right, SIZE_MAX);
}

void ReleaseGroupTable() {
  for (int index = 0; index < groupCount; ++index) ReleaseSlot(groupTable[index]);
  groupCount = 0;
  currentGroup = kNoGroup;
}

int GroupCount() { return groupCount; }

GroupSlot& GroupAt(int index) { return groupTable[index]; }

int CurrentGroup() { return currentGroup; }

void ClearCurrentGroup() { currentGroup = kNoGroup; }

// With two groups of one name the earlier is found, so a repeated heading's second group is never
// returned.
int FindGroup(const char* name) {
  for (int index = 0; index < groupCount; ++index) {
    if (CompareRandomNames(groupTable[index].record.name, name) == 0) return index;
  }
  return kNoGroup;
}

GroupResult AddGroup(const char* name, int templateIndex) {
  // Cleared first, so that after a failure items are not added to the previous group.
  currentGroup = kNoGroup;
  if (groupCount == kMaxRandomGroups) return GroupResult::TableFull;
  GroupSlot& slot = groupTable[groupCount];
  slot = GroupSlot{};
  if (templateIndex != kNoGroup) {
    const GroupSlot& source = groupTable[templateIndex];
    std::memcpy(slot.record.counts, source.record.counts, sizeof slot.record.counts);
    if (!CopyEntries(slot, source)) {
      slot = GroupSlot{};
      return GroupResult::NoMemory;
    }
  }
  // A name of 20 characters gets no NUL from strncpy; the cleared slot supplies it.
  std::strncpy(slot.record.name, name, kRandomNameLength);
  currentGroup = groupCount++;
  return GroupResult::Made;
}

// Needs a current group: kNoGroup would index before the table.
EntryResult AddEntry(int list, std::uint32_t offset) {
  GroupSlot& slot = groupTable[currentGroup];
  if (AddEntryInRoom(slot, list, offset)) return EntryResult::Added;
  std::uint32_t count = slot.record.counts[list];
  // Tested before growing: at 65535 GrowEntries would succeed without gaining room, and the lost
  // entry would be reported as Added.
  if (count == kMaxListEntries) return EntryResult::ListFull;
  if (!GrowEntries(slot.lists[list], count)) return EntryResult::NoMemory;
  AddEntryInRoom(slot, list, offset);
  return EntryResult::Added;
}
