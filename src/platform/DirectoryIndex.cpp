// The directory index of a run, the same on every host: every directory is
// read once, and the run's own renames onto output names and removals
// change the index as they change the directory. A home of thousands of
// sources thus costs one directory read, not one per output name. The
// index also marks the outputs the run wrote, on their own entries.
#include "platform/DirectoryIndex.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <vector>

#include "report/Complaints.h"
#include "platform/HostFiles.h"

namespace {

// Indexed directories, by their host spelling (as LocateHost gives it: "."
// or ending in a separator, the way every path of a run is built from its
// home).
std::map<std::string, DirectoryEntries> indexes;
// Directories whose listing failed in this run: said once, and never taken
// as empty by a later search (which could delete what it does not see).
std::set<std::string> unlisted;
// Outputs written in this run into directories not read (or not readable):
// by directory and name, marked on their entries once the directory is read.
std::map<std::string, std::set<std::string>> writtenUnread;

DirectoryEntries* KnownDirectory(const std::string& directory) {
  auto found = indexes.find(directory);
  return found == indexes.end() ? nullptr : &found->second;
}

// The entry that a rename onto name replaces and a removal of name removes:
// the one spelt so, else where the system ignores case the first it matches.
DirectoryEntries::iterator EntryOf(DirectoryEntries& entries, const std::string& name) {
  IndexProbe probe = ProbeOfName(name, false);
  auto exact = entries.find(probe);
  if (exact != entries.end() || !HostCapabilitiesOf().foldsCase) return exact;
  probe.anySpelling = true;
  for (auto entry = entries.lower_bound(probe); entry != entries.end() && CompareWithProbe(*entry, probe) == 0; ++entry) {
    if (NamesMatch(entry->name, name)) return entry;
  }
  return entries.end();
}

// Whether the entries hold exactly that name. Unknown where the system
// matches names itself (letter case, short names): a name the index lacks
// may stand there all the same.
Presence IndexHoldsName(const DirectoryEntries& entries, const std::string& name) {
  if (HostCapabilitiesOf().foldsCase) return Presence::Unknown;
  return entries.count(ProbeOfName(name, false)) != 0 ? Presence::Present : Presence::Absent;
}

const IndexedName* ExactEntry(const DirectoryEntries& entries, const std::string& name) {
  auto exact = entries.find(ProbeOfName(name, false));
  return exact == entries.end() ? nullptr : &*exact;
}

// The names written into the directory before it was read, on its entries.
void MarkWrittenEntries(const std::string& directory, const DirectoryEntries& entries) {
  auto pending = writtenUnread.find(directory);
  if (pending == writtenUnread.end()) return;
  for (const std::string& name : pending->second) {
    if (const IndexedName* entry = ExactEntry(entries, name)) entry->written = true;
  }
  writtenUnread.erase(pending);
}

void RemoveIndexedName(DirectoryEntries& entries, const std::string& name) {
  auto existing = EntryOf(entries, name);
  if (existing != entries.end()) entries.erase(existing);
}

}  // namespace

const DirectoryEntries* IndexedDirectory(const std::string& directory) {
  if (const DirectoryEntries* known = KnownDirectory(directory)) return known;
  if (unlisted.count(directory) != 0) return nullptr;
  std::vector<IndexedName> entries;
  switch (ListHostDirectory(directory, entries)) {
    case Listing::Listed: {
      std::sort(entries.begin(), entries.end(), IndexOrderLess);
      DirectoryEntries& index = indexes[directory] = DirectoryEntries(std::make_move_iterator(entries.begin()),
                                                                      std::make_move_iterator(entries.end()));
      MarkWrittenEntries(directory, index);
      return &index;
    }
    case Listing::Missing:
      return nullptr;  // a directory that is not there holds nothing
    case Listing::Failed:
      break;
  }
  ReportFailure("Cannot read %s: %s", ShownDirectory(directory).c_str(), SystemFailureReason().c_str());
  unlisted.insert(directory);
  return nullptr;
}

void ForgetIndexedName(const std::string& directory, const std::string& name) {
  if (DirectoryEntries* entries = KnownDirectory(directory)) RemoveIndexedName(*entries, name);
}

// A directory not read yet needs no note: when it is read, the disk has it.
void IndexNameAdded(const std::string& hostPath) {
  if (DirectoryEntries* entries = KnownDirectory(DirectoryOf(hostPath))) {
    const std::string name = BaseName(hostPath);
    RemoveIndexedName(*entries, name);
    entries->insert(IndexEntryOf(name, HostCapabilitiesOf().listingTellsKinds && ListedAsOrdinary(hostPath)));
  }
}

Presence IndexedPresence(const std::string& hostPath) {
  const DirectoryEntries* entries = KnownDirectory(DirectoryOf(hostPath));
  return entries == nullptr ? Presence::Unknown : IndexHoldsName(*entries, BaseName(hostPath));
}

bool NameKnownAbsent(const std::string& hostPath) { return IndexedPresence(hostPath) == Presence::Absent; }

void IndexNameRemoved(const std::string& hostPath) {
  const std::string directory = DirectoryOf(hostPath);
  ForgetIndexedName(directory, BaseName(hostPath));
  auto pending = writtenUnread.find(directory);
  if (pending != writtenUnread.end()) pending->second.erase(BaseName(hostPath));
}

// Called after IndexNameAdded, which put the name into a read directory.
void IndexNameWritten(const std::string& hostPath) {
  const std::string directory = DirectoryOf(hostPath);
  if (const DirectoryEntries* entries = KnownDirectory(directory)) {
    if (const IndexedName* entry = ExactEntry(*entries, BaseName(hostPath))) entry->written = true;
    return;
  }
  writtenUnread[directory].insert(BaseName(hostPath));
}

bool IndexedAsWritten(const std::string& hostPath) {
  const std::string directory = DirectoryOf(hostPath);
  if (const DirectoryEntries* entries = KnownDirectory(directory)) {
    const IndexedName* entry = ExactEntry(*entries, BaseName(hostPath));
    return entry != nullptr && entry->written;
  }
  auto pending = writtenUnread.find(directory);
  return pending != writtenUnread.end() && pending->second.count(BaseName(hostPath)) != 0;
}

void DropDirectoryIndex() {
  indexes.clear();
  unlisted.clear();
  writtenUnread.clear();
}
