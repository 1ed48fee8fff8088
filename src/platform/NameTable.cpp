// The names of a directory (NameTable.h): the flat table, its arena, records
// and hash of the keys, open addressing with linear probing and removals
// that shift the following slots back (no tombstones); and the order names
// compare in on every host (HostFiles.h): the ASCII letters a-z taken as A-Z,
// the order in which a directory search yields files.
#include "platform/NameTable.h"

#include <algorithm>

#include "common/Utils.h"
#include "platform/HostContract.h"
#include "platform/HostFiles.h"

namespace {

// At most this many slots of ten in use: probes stay short, and the slots
// take 6 to 12 bytes a name.
constexpr std::size_t kLoadTenths = 7;
// Removed names are dropped from the table when they outnumber the names
// there (and are many): the bytes of a run's removals stay bounded.
constexpr std::size_t kCompactAfter = 4096;

// A hash's home slot, its bits mixed first (a host's hash may be weak in
// its low bits).
std::size_t SlotOf(const NameTable& table, std::uint32_t hash) {
  hash ^= hash >> 16;
  hash *= 0x85ebca6bu;
  hash ^= hash >> 13;
  return hash & (table.slots.size() - 1);
}

std::size_t HomeSlotOf(const NameTable& table, NameId id) { return SlotOf(table, HashOfNameKey(NameAt(table, id))); }

void PutInSlot(NameTable& table, NameId id) {
  std::size_t slot = HomeSlotOf(table, id);
  while (table.slots[slot] != 0) slot = (slot + 1) & (table.slots.size() - 1);
  table.slots[slot] = id + 1;
}

// The slots made again for the names there, as few as the load allows (a
// power of two: a table that grows past the load doubles).
void Rehash(NameTable& table) {
  const std::size_t present = table.records.size() - table.gone;
  std::size_t size = 16;
  while (size * kLoadTenths < (present + 1) * 10) size *= 2;
  std::vector<std::uint32_t>().swap(table.slots);
  table.slots.assign(size, 0);
  for (NameId id = 0; id < table.records.size(); ++id) {
    if (NamePresent(table, id)) PutInSlot(table, id);
  }
}

// The first look-up hashes every name listed.
void EnsureHashed(NameTable& table) {
  if (table.slots.empty()) Rehash(table);
}

// The slot that holds id.
std::size_t SlotHolding(const NameTable& table, NameId id) {
  std::size_t slot = HomeSlotOf(table, id);
  while (table.slots[slot] != id + 1) slot = (slot + 1) & (table.slots.size() - 1);
  return slot;
}

// Empties the slot and moves back each following one that its probe
// would otherwise not reach.
void FreeSlot(NameTable& table, std::size_t freed) {
  const std::size_t mask = table.slots.size() - 1;
  for (std::size_t next = (freed + 1) & mask; table.slots[next] != 0; next = (next + 1) & mask) {
    const std::size_t home = HomeSlotOf(table, table.slots[next] - 1);
    // The entry at next may move to freed when its home is not within (freed, next].
    const bool reachable = freed <= next ? (home > freed && home <= next) : (home > freed || home <= next);
    if (reachable) continue;
    table.slots[freed] = table.slots[next];
    freed = next;
  }
  table.slots[freed] = 0;
}

// Drops the removed names: the arena and the records hold the names there,
// in their order, and the slots are made again.
void Compact(NameTable& table) {
  std::string arena;
  std::vector<NameRecord> records;
  arena.reserve(table.arena.size());
  records.reserve(table.records.size() - table.gone);
  for (NameId id = 0; id < table.records.size(); ++id) {
    if (!NamePresent(table, id)) continue;
    NameRecord record = table.records[id];
    record.offset = static_cast<std::uint32_t>(arena.size());
    arena.append(NameAt(table, id));
    records.push_back(record);
  }
  arena.shrink_to_fit();
  table.arena.swap(arena);
  table.records.swap(records);
  table.gone = 0;
  Rehash(table);
}

}  // namespace

NameId AddName(NameTable& table, std::string_view name, std::uint8_t flags) {
  if (name.size() > UINT16_MAX || table.arena.size() + name.size() > UINT32_MAX || table.records.size() >= kNoName)
    FailAllocation();
  NameRecord record;
  record.offset = static_cast<std::uint32_t>(table.arena.size());
  record.length = static_cast<std::uint16_t>(name.size());
  record.flags = static_cast<std::uint8_t>(flags & ~kNameGone);
  table.arena.append(name);
  const NameId id = static_cast<NameId>(table.records.size());
  table.records.push_back(record);
  if (table.slots.empty()) return id;  // hashed on the first look-up
  const std::size_t used = table.records.size() - table.gone;
  if (used * 10 > table.slots.size() * kLoadTenths) {
    Rehash(table);
  } else {
    PutInSlot(table, id);
  }
  return id;
}

NameId FindExactName(NameTable& table, std::string_view name) {
  if (table.records.empty()) return kNoName;
  EnsureHashed(table);
  const std::size_t mask = table.slots.size() - 1;
  for (std::size_t slot = SlotOf(table, HashOfNameKey(name)); table.slots[slot] != 0; slot = (slot + 1) & mask) {
    const NameId id = table.slots[slot] - 1;
    if (NameAt(table, id) == name) return id;
  }
  return kNoName;
}

void FindNamesOfKey(NameTable& table, std::string_view name, std::vector<NameId>& found) {
  found.clear();
  if (table.records.empty()) return;
  EnsureHashed(table);
  const std::size_t mask = table.slots.size() - 1;
  for (std::size_t slot = SlotOf(table, HashOfNameKey(name)); table.slots[slot] != 0; slot = (slot + 1) & mask) {
    const NameId id = table.slots[slot] - 1;
    if (KeysMatch(NameAt(table, id), name)) found.push_back(id);
  }
  // The table's order: the order in which the names were added.
  std::sort(found.begin(), found.end());
}

void RemoveName(NameTable& table, NameId id) {
  if (!NamePresent(table, id)) return;
  if (!table.slots.empty()) FreeSlot(table, SlotHolding(table, id));
  table.records[id].flags |= kNameGone;
  ++table.gone;
  if (table.gone > kCompactAfter && table.gone > table.records.size() - table.gone) Compact(table);
}

std::string FoldedName(const std::string& name) {
  std::string folded = name;
  std::transform(folded.begin(), folded.end(), folded.begin(),
                 [](char c) { return static_cast<char>(FoldAsciiLetter(static_cast<unsigned char>(c))); });
  return folded;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) { return CompareSearchOrder(a, b, true) == 0; }

int CompareSearchOrder(std::string_view a, std::string_view b, bool foldedOnly) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    const int x = FoldAsciiLetter(static_cast<unsigned char>(a[i]));
    const int y = FoldAsciiLetter(static_cast<unsigned char>(b[i]));
    if (x != y) return x - y;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return foldedOnly ? 0 : a.compare(b);
}

bool SearchOrderLess(const std::string& a, const std::string& b) { return CompareSearchOrder(a, b, false) < 0; }
