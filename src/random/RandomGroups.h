// The group table of one random source: the 61-byte group records, the six
// growable entry arrays of each group, the current group, and the folded
// name comparison that lookups and the index order share.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

constexpr int kRandomListCount = 6;               // lists per group, one per marker
constexpr int kMaxRandomGroups = 512;             // groups per source, templates and copies included
constexpr std::size_t kRandomNameLength = 20;     // characters of a group name
constexpr std::size_t kMaxTemplateNameLength = kRandomNameLength - 1;  // room for the colon
constexpr std::uint32_t kMaxListEntries = 65535;  // a list's count is 16 bits
constexpr int kNoGroup = -1;

// One group as the random index stores it: packed to bytes, little-endian,
// written and read back as it stands in memory (the layout of every compiled
// record). The reserved slots held entry-array pointers in the editor's own
// tables; here they are always zero, so no memory address ever reaches a
// user's file.
#pragma pack(push, 1)
struct RandomGroup {
  char name[kRandomNameLength + 1];          // NUL-terminated, zero-padded
  std::uint16_t counts[kRandomListCount];    // entries in lists 0 to 5
  std::uint8_t reserved[24];                 // always zero
  std::uint32_t entriesOffset;               // set when the index is written
};
#pragma pack(pop)
static_assert(offsetof(RandomGroup, name) == 0);
static_assert(offsetof(RandomGroup, counts) == 21);
static_assert(offsetof(RandomGroup, reserved) == 33);
static_assert(offsetof(RandomGroup, entriesOffset) == 57);
static_assert(sizeof(RandomGroup) == 61, "a group record is 61 bytes");

// The random index: the group count, the group records in name order, then
// every group's entries (offsets into the random text file), list by list.
using RandomGroupCount = std::uint16_t;
using RandomEntry = std::uint32_t;
constexpr std::size_t kRandomRecordsOffset = sizeof(RandomGroupCount);
constexpr std::size_t RandomEntriesOffset(std::size_t groups) { return kRandomRecordsOffset + sizeof(RandomGroup) * groups; }
static_assert(std::endian::native == std::endian::little,
              "records and entries are written as they stand in memory");

// A list's entries: byte offsets into the random text file. The count lives
// in the record; capacity grows geometrically up to kMaxListEntries.
struct EntryArray {
  RandomEntry* entries;
  std::uint32_t capacity;
};

struct GroupSlot {
  RandomGroup record;
  EntryArray lists[kRandomListCount];
};

enum class GroupResult { Made, TableFull, NoMemory };
enum class EntryResult { Added, ListFull, NoMemory };

// Folded comparison of two names: a-z count as A-Z, bytes as unsigned values,
// the first difference decides and a name that ends first is the smaller.
int CompareRandomNames(const char* left, const char* right);

// Releases every group with its entry arrays; the table is empty afterwards
// and there is no current group.
void ReleaseGroupTable();

int GroupCount();
GroupSlot& GroupAt(int index);

// The group that item lines go to, or kNoGroup.
int CurrentGroup();
void ClearCurrentGroup();

// Index of the first group, in creation order, whose name equals name
// (folded), or kNoGroup.
int FindGroup(const char* name);

// Appends a group named name (at most kRandomNameLength characters; the
// caller cuts longer names) and makes it the current group. With a template
// index, the new group gets the template's counts and copies of its entries;
// with kNoGroup it starts empty. On failure nothing is appended and there is
// no current group.
GroupResult AddGroup(const char* name, int templateIndex);

// Appends offset to list of the current group.
EntryResult AddEntry(int list, std::uint32_t offset);

// AddEntry's common case, for a slot's list that has room for one more
// entry: the entry appended, true. False, with nothing changed, when the
// list must grow first (or is full): AddEntry does that.
inline bool AddEntryInRoom(GroupSlot& slot, int list, std::uint32_t offset) {
  std::uint32_t count = slot.record.counts[list];
  if (count >= slot.lists[list].capacity) return false;  // the capacity never passes kMaxListEntries
  slot.lists[list].entries[count] = offset;
  slot.record.counts[list] = static_cast<std::uint16_t>(count + 1);
  return true;
}
