// Internal to the host layer: the names of each directory a run touches.
// The directory index reads each directory from the disk once and then keeps
// it true by the run's own renames and removals, so that resolving a name or
// searching a directory never reads the directory again; the index is the
// same on every host, each host lists a directory and says which names match
// (HostContract.h). A directory's names are a flat table: every name's bytes
// stand once, one after another, in one arena; a record of fixed size per
// name says where, with the name's facts; names are found through an
// open-addressing hash of their keys (the host's folding of a name), so that
// a look-up copies nothing and allocates nothing. A directory of 300,000
// names takes about 30 bytes a name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Where a name's bytes are, and its facts: 8 bytes. The hash of its key is
// made again where it is needed (a probe compares the names themselves).
struct NameRecord {
  std::uint32_t offset = 0;
  std::uint16_t length = 0;
  std::uint8_t flags = 0;  // kNameOrdinary, kNameWritten, kNameGone
};
constexpr std::uint8_t kNameOrdinary = 1;  // the listing calls it an ordinary file
constexpr std::uint8_t kNameWritten = 2;   // an output this run wrote
constexpr std::uint8_t kNameGone = 4;      // removed: its bytes stay until the table is compacted

// A record's place in the table; kNoName for none. Places stay as they are
// until a removal compacts the table (RemoveName).
using NameId = std::uint32_t;
constexpr NameId kNoName = UINT32_MAX;

struct NameTable {
  std::string arena;                 // the bytes of every name, gone ones too
  std::vector<NameRecord> records;   // in the order the names were added
  std::vector<std::uint32_t> slots;  // a record's place + 1, 0 for a free slot; empty until first looked up
  std::size_t gone = 0;              // records of removed names
};

// A name of the table (gone or not) and whether it is still there.
inline std::string_view NameAt(const NameTable& table, NameId id) {
  const NameRecord& record = table.records[id];
  return std::string_view(table.arena).substr(record.offset, record.length);
}
inline bool NamePresent(const NameTable& table, NameId id) { return (table.records[id].flags & kNameGone) == 0; }

// Adds a name the table does not hold (spelt so), with its flags; its place.
// A name longer than a record can tell (65,535 bytes), or a table past
// 4 GB of names, is a failure to allocate (FailAllocation).
NameId AddName(NameTable& table, std::string_view name, std::uint8_t flags);
// The place of the name spelt exactly so, or kNoName. The first look-up
// makes the hash of the names listed.
NameId FindExactName(NameTable& table, std::string_view name);
// The places of every name whose key is name's (every spelling the host
// may match to it), in the table's order, put into found (emptied first).
void FindNamesOfKey(NameTable& table, std::string_view name, std::vector<NameId>& found);
// Removes the name at id. May compact the table, which moves places.
void RemoveName(NameTable& table, NameId id);

// The directory index (DirectoryIndex.cpp): a table for each directory read.

// The names of a host directory (as LocateHost spells it), "." and ".."
// left out; read on first use in the run. Null when the directory is not
// there (nothing is kept then, so a later call tries again) or cannot be
// listed: "\n  Cannot read <directory>: <reason>", the run marked as failed,
// and null for it for the rest of the run. The table is the index's own:
// a caller only looks names up in it (which may hash it) and walks it.
NameTable* IndexedDirectory(std::string_view directory);

// A name that turned out to be gone although the index held it (another
// program removed it during the run): the index forgets it.
void ForgetIndexedName(std::string_view directory, std::string_view name);

// The places of the names of the table that match name (NamesMatch), in the
// index's order (IndexOrderLess), put into found.
void MatchingNames(NameTable& names, std::string_view name, std::vector<NameId>& found);
