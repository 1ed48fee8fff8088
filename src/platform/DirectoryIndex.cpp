// The directory index of a run, the same on every host: every directory is
// read once, and the run's own renames onto output names and removals
// change the index as they change the directory. A home of thousands of
// sources thus costs one directory read, not one per output name.
#include "platform/DirectoryIndex.h"

#include <map>
#include <set>

#include "platform/Complaints.h"
#include "platform/HostFiles.h"

namespace {

// Indexed directories, by their host spelling (as LocateHost gives it: "."
// or ending in a separator, the way every path of a run is built from its
// home).
std::map<std::string, DirectoryEntries> indexes;
// Directories whose listing failed in this run: said once, and never taken
// as empty by a later search (which could delete what it does not see).
std::set<std::string> unlisted;

DirectoryEntries* KnownDirectory(const std::string& directory) {
  auto found = indexes.find(directory);
  return found == indexes.end() ? nullptr : &found->second;
}

}  // namespace

const DirectoryEntries* IndexedDirectory(const std::string& directory) {
  if (const DirectoryEntries* known = KnownDirectory(directory)) return known;
  if (unlisted.count(directory) != 0) return nullptr;
  DirectoryEntries entries;
  switch (ListHostDirectory(directory, entries)) {
    case Listing::Listed:
      return &(indexes[directory] = std::move(entries));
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
    AddIndexedName(*entries, hostPath, BaseName(hostPath));
  }
}

Presence IndexedPresence(const std::string& hostPath) {
  const DirectoryEntries* entries = KnownDirectory(DirectoryOf(hostPath));
  return entries == nullptr ? Presence::Unknown : IndexHoldsName(*entries, BaseName(hostPath));
}

bool NameKnownAbsent(const std::string& hostPath) { return IndexedPresence(hostPath) == Presence::Absent; }

void IndexNameRemoved(const std::string& hostPath) { ForgetIndexedName(DirectoryOf(hostPath), BaseName(hostPath)); }

void DropDirectoryIndex() {
  indexes.clear();
  unlisted.clear();
}
