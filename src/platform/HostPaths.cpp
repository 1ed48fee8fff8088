// DOS names resolved to host names and the "*.EXT" directory search, the
// same on every host: through the run's directory index (DirectoryIndex.h),
// whose names a DOS name matches by the host's rule (NamesMatch), and in
// the search order (SearchOrderLess). Deletion is shared too (Deletion.cpp).

#include <algorithm>
#include <set>

#include "report/Complaints.h"
#include "platform/DirectoryIndex.h"
#include "platform/HostFiles.h"
#include "platform/Platform.h"

namespace {

// A drive letter on a host without drives names nothing that can be reached.
bool NamesNoHostDrive(const char* dosPath) { return !HostCapabilitiesOf().hasDrives && NamesDrive(dosPath); }

// The name's extension, from its last dot (dot included); empty without one.
std::string ExtensionOf(const std::string& name) {
  std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

// The bases of the sources of the step under way (SetStepSources), sorted
// and each once: a flat array, as one name each is all it needs to hold.
std::vector<std::string> stepBases;

std::string BaseOf(const std::string& name) { return name.substr(0, name.rfind('.')); }

// An entry of another spelling than the wanted name that belongs to another
// source of the step: its base is that source's, spelt exactly.
bool OtherSourcesOwn(const std::string& entry, const std::string& wanted) {
  std::string base = BaseOf(entry);
  return base != BaseOf(wanted) && std::binary_search(stepBases.begin(), stepBases.end(), base);
}

// Whether an entry that matches a name may be taken for it. Where the file
// system tells names of another case apart, an output this run wrote and
// another source's own file are files of their own; where it does not, the
// system opens the entry it matches, whatever its spelling.
bool MayBeTakenFor(const std::string& directory, const std::string& entry, const std::string& name) {
  if (HostCapabilitiesOf().foldsCase) return true;
  return !WrittenThisRun(JoinHost(directory, entry)) && !OtherSourcesOwn(entry, name);
}

// The first entry of the directory, in the index's order, that matches name
// and may be taken for it; empty if none.
std::string FirstOfOtherCase(const std::string& directory, const std::string& name) {
  const DirectoryEntries* entries = IndexedDirectory(directory);
  if (entries == nullptr) return {};
  const IndexProbe probe = ProbeOfName(name, true);
  for (auto entry = entries->lower_bound(probe); entry != entries->end() && CompareWithProbe(*entry, probe) == 0;
       ++entry) {
    if (NamesMatch(entry->name, name) && MayBeTakenFor(directory, entry->name, name)) return entry->name;
  }
  return {};
}

// Whether the name stands in its directory spelt exactly so. A name the
// directory's index holds exactly is taken as it is; one that it knows to
// be free is not looked for on the disk. Where the system ignores case a
// look at the name cannot tell its spelling: the index's entries are asked.
bool ExactNameThere(const HostLocation& where, const std::string& exact) {
  switch (IndexedPresence(exact)) {
    case Presence::Present: return true;
    case Presence::Absent: return false;
    case Presence::Unknown: break;
  }
  if (!HostCapabilitiesOf().foldsCase) return PresenceOf(exact) == Presence::Present;
  const DirectoryEntries* entries = IndexedDirectory(where.directory);
  return entries != nullptr && entries->count(ProbeOfName(where.name, false)) != 0;
}

// Whether a search yields the entry: as its listing says where the listing
// tells, else by what it leads to. Gone since the listing, or a link to
// nothing: no file. Anything else (a link into a directory this user may
// not enter, a loop, an I/O error) is a file that is there but cannot be
// looked at: named, and put into unreadable. Where the listing tells only
// of some entries (POSIX: a regular file, not what a link leads to), an
// entry it calls a regular file is taken so; its opening says any failure.
bool SearchYields(const std::string& directory, const IndexedName& entry, std::vector<std::string>* unreadable) {
  if (HostCapabilitiesOf().listingTellsKinds) return entry.ordinary;
  const std::string host = JoinHost(directory, entry.name);
  const EntryKind kind = entry.ordinary ? EntryKind::Regular : LookAtName(host, true).kind;
  if (kind == EntryKind::Unknown) {
    ReportFailure("Cannot read %s: %s", VisibleName(host).c_str(), SystemFailureReason().c_str());
    if (unreadable != nullptr) unreadable->push_back(entry.name);
  }
  return kind == EntryKind::Regular;
}

}  // namespace

std::string HostPath(const char* dosPath) {
  if (FilesUnreachable() || NamesNoHostDrive(dosPath)) return {};
  HostLocation where = LocateHost(dosPath);
  std::string exact = JoinHost(where.directory, where.name);
  if (where.name.empty() || NameTakenLiterally(exact) || ExactNameThere(where, exact)) return exact;
  // The first match in search order, from the directory's index. A name
  // the index holds but another program removed during the run (the exact
  // one included, which is gone) is forgotten, and the next one taken.
  for (;;) {
    std::string other = FirstOfOtherCase(where.directory, where.name);
    if (other.empty()) return exact;
    std::string host = JoinHost(where.directory, other);
    if (other != where.name && PresenceOf(host) == Presence::Present) return host;
    ForgetIndexedName(where.directory, other);
  }
}

void SetStepSources(const std::vector<std::string>& names) {
  stepBases.clear();
  stepBases.shrink_to_fit();
  stepBases.reserve(names.size());
  for (const std::string& name : names) stepBases.push_back(BaseOf(name));
  std::sort(stepBases.begin(), stepBases.end());
  stepBases.erase(std::unique(stepBases.begin(), stepBases.end()), stepBases.end());
}

// Names beginning with a dot are hidden, and a name with a backslash is
// none a DOS path can spell.
std::vector<std::string> FindFiles(const char* dosPattern, std::vector<std::string>* unreadable) {
  std::vector<std::string> found;
  if (FilesUnreachable() || NamesNoHostDrive(dosPattern)) return found;
  HostLocation where = LocateHost(dosPattern);
  if (where.name.rfind("*.", 0) != 0) return found;
  const DirectoryEntries* entries = IndexedDirectory(where.directory);
  if (entries == nullptr) return found;
  const std::string wanted = where.name.substr(1);
  for (const IndexedName& entry : *entries) {
    if (entry.name[0] == '.' || entry.name.find('\\') != std::string::npos) continue;
    if (NamesMatch(ExtensionOf(entry.name), wanted) && SearchYields(where.directory, entry, unreadable))
      found.push_back(entry.name);
  }
  // The index is in search order where its key is the folded name (POSIX).
  if (!std::is_sorted(found.begin(), found.end(), SearchOrderLess))
    std::sort(found.begin(), found.end(), SearchOrderLess);
  return found;
}
