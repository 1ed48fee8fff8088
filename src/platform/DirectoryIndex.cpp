// The directory index of a run, the same on every host: every directory is
// read once, and the run's own renames onto output names and removals
// change the index as they change the directory. A home of thousands of
// sources thus costs one directory read, not one per output name. The
// index also marks the outputs the run wrote, on their own entries. Each
// directory's names are a flat table (NameTable.h); a look-up by a host
// path takes views of its parts and allocates nothing.
#include "platform/NameTable.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "report/Complaints.h"
#include "platform/HostFiles.h"

namespace {

// Indexed directories, by their host spelling (as LocateHost gives it: "."
// or ending in a separator, the way every path of a run is built from its
// home).
std::map<std::string, NameTable, std::less<>> indexes;
// Directories whose listing failed in this run: said once, and never taken
// as empty by a later search (which could delete what it does not see).
std::set<std::string, std::less<>> unlisted;
// Outputs written in this run into directories not read (or not readable):
// by directory and name, marked on their entries once the directory is read.
std::map<std::string, std::set<std::string, std::less<>>, std::less<>> writtenUnread;

NameTable* KnownDirectory(std::string_view directory) {
  auto found = indexes.find(directory);
  return found == indexes.end() ? nullptr : &found->second;
}

// The entry that a rename onto name replaces and a removal of name removes:
// the one spelt so, else where the system ignores case the first it matches.
NameId EntryOf(NameTable& names, std::string_view name) {
  const NameId exact = FindExactName(names, name);
  if (exact != kNoName || !HostCapabilitiesOf().foldsCase) return exact;
  static std::vector<NameId> matching;
  MatchingNames(names, name, matching);
  return matching.empty() ? kNoName : matching.front();
}

// Whether the names hold exactly that name. Unknown where the system
// matches names itself (letter case, short names): a name the index lacks
// may stand there all the same.
Presence IndexHoldsName(NameTable& names, std::string_view name) {
  if (HostCapabilitiesOf().foldsCase) return Presence::Unknown;
  return FindExactName(names, name) != kNoName ? Presence::Present : Presence::Absent;
}

// The names written into the directory before it was read, on its entries.
void MarkWrittenEntries(std::string_view directory, NameTable& names) {
  auto pending = writtenUnread.find(directory);
  if (pending == writtenUnread.end()) return;
  for (const std::string& name : pending->second) {
    const NameId entry = FindExactName(names, name);
    if (entry != kNoName) names.records[entry].flags |= kNameWritten;
  }
  writtenUnread.erase(pending);
}

}  // namespace

void MatchingNames(NameTable& names, std::string_view name, std::vector<NameId>& found) {
  FindNamesOfKey(names, name, found);
  found.erase(std::remove_if(found.begin(), found.end(), [&](NameId id) { return !NamesMatch(NameAt(names, id), name); }),
              found.end());
  std::sort(found.begin(), found.end(),
            [&](NameId a, NameId b) { return IndexOrderLess(NameAt(names, a), NameAt(names, b)); });
}

NameTable* IndexedDirectory(std::string_view directory) {
  if (NameTable* known = KnownDirectory(directory)) return known;
  if (unlisted.count(directory) != 0) return nullptr;
  NameTable names;
  const std::string spelt(directory);
  switch (ListHostDirectory(spelt, names)) {
    case Listing::Listed: {
      NameTable& index = indexes[spelt] = std::move(names);
      MarkWrittenEntries(directory, index);
      return &index;
    }
    case Listing::Missing:
      return nullptr;  // a directory that is not there holds nothing
    case Listing::Failed:
      break;
  }
  ReportFailure("Cannot read %s: %s", ShownDirectory(spelt).c_str(), SystemFailureReason().c_str());
  unlisted.insert(spelt);
  return nullptr;
}

void ForgetIndexedName(std::string_view directory, std::string_view name) {
  NameTable* names = KnownDirectory(directory);
  if (names == nullptr) return;
  const NameId entry = EntryOf(*names, name);
  if (entry != kNoName) RemoveName(*names, entry);
}

// A directory not read yet needs no note: when it is read, the disk has it.
// The entry of the name spelt so is kept (its facts made anew); one of
// another spelling that the system matches to it is what the rename
// replaced.
void IndexNameAdded(const std::string& hostPath) {
  NameTable* names = KnownDirectory(DirectoryPart(hostPath));
  if (names == nullptr) return;
  const std::string_view name = NamePart(hostPath);
  const std::uint8_t flags =
      HostCapabilitiesOf().listingTellsKinds && ListedAsOrdinary(hostPath) ? kNameOrdinary : std::uint8_t{0};
  const NameId existing = EntryOf(*names, name);
  if (existing != kNoName && NameAt(*names, existing) == name) {
    names->records[existing].flags = flags;
    return;
  }
  if (existing != kNoName) RemoveName(*names, existing);
  AddName(*names, name, flags);
}

Presence IndexedPresence(const std::string& hostPath) {
  NameTable* names = KnownDirectory(DirectoryPart(hostPath));
  return names == nullptr ? Presence::Unknown : IndexHoldsName(*names, NamePart(hostPath));
}

bool NameKnownAbsent(const std::string& hostPath) { return IndexedPresence(hostPath) == Presence::Absent; }

void IndexNameRemoved(const std::string& hostPath) {
  const std::string_view directory = DirectoryPart(hostPath);
  ForgetIndexedName(directory, NamePart(hostPath));
  auto pending = writtenUnread.find(directory);
  if (pending == writtenUnread.end()) return;
  auto written = pending->second.find(NamePart(hostPath));
  if (written != pending->second.end()) pending->second.erase(written);
}

// Called after IndexNameAdded, which put the name into a read directory.
void IndexNameWritten(const std::string& hostPath) {
  const std::string_view directory = DirectoryPart(hostPath);
  if (NameTable* names = KnownDirectory(directory)) {
    const NameId entry = FindExactName(*names, NamePart(hostPath));
    if (entry != kNoName) names->records[entry].flags |= kNameWritten;
    return;
  }
  auto pending = writtenUnread.find(directory);
  if (pending == writtenUnread.end()) pending = writtenUnread.emplace(std::string(directory), std::set<std::string, std::less<>>()).first;
  pending->second.emplace(NamePart(hostPath));
}

bool IndexedAsWritten(const std::string& hostPath) {
  const std::string_view directory = DirectoryPart(hostPath);
  if (NameTable* names = KnownDirectory(directory)) {
    const NameId entry = FindExactName(*names, NamePart(hostPath));
    return entry != kNoName && (names->records[entry].flags & kNameWritten) != 0;
  }
  auto pending = writtenUnread.find(directory);
  return pending != writtenUnread.end() && pending->second.find(NamePart(hostPath)) != pending->second.end();
}

void DropDirectoryIndex() {
  indexes.clear();
  unlisted.clear();
  writtenUnread.clear();
}
