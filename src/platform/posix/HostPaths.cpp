// DOS paths on a POSIX host: separators, names resolved without regard to
// case, and the "*.EXT" directory search (deletion is shared, Deletion.cpp).
// Directories are read through the run's directory index (DirectoryIndex.h).

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

#include "platform/Complaints.h"
#include "platform/HostFiles.h"
#include "platform/RunHost.h"
#include "platform/DirectoryIndex.h"

namespace {

// True when the name's extension (from its last dot, dot included; empty
// without a dot) is exactly extension.
bool HasExtension(const std::string& name, const std::string& extension) {
  std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return extension.empty();
  return name.compare(dot, std::string::npos, extension) == 0;
}

// The bases of the sources of the step under way (SetStepSources).
std::set<std::string> stepBases;

std::string BaseOf(const std::string& name) { return name.substr(0, name.rfind('.')); }

// An entry of another spelling than the wanted name that belongs to another
// source of the step: its base is that source's, spelt exactly.
bool OtherSourcesOwn(const std::string& entry, const std::string& wanted) {
  std::string base = BaseOf(entry);
  return base != BaseOf(wanted) && stepBases.count(base) != 0;
}

// The first entry of the directory, in search order, that equals name
// ignoring case, that this run has not written itself and that is no other
// source's own; empty if none.
std::string FirstOfOtherCase(const std::string& directory, const std::string& name) {
  const DirectoryEntries* names = IndexedDirectory(directory);
  if (names == nullptr) return {};
  IndexedName wanted{FoldedName(name), std::string()};
  for (auto entry = names->lower_bound(wanted); entry != names->end() && entry->folded == wanted.folded; ++entry) {
    if (!WrittenThisRun(JoinHost(directory, entry->name)) && !OtherSourcesOwn(entry->name, name)) return entry->name;
  }
  return {};
}

}  // namespace

DirectoryState StateOfDirectory(const char* dosPath) {
  std::string host = dosPath;
  std::replace(host.begin(), host.end(), '\\', '/');
  // Without its last slash, so that a file of that name is seen as a file.
  if (host.size() > 1 && host.back() == '/') host.pop_back();
  switch (LookAtName(host, true).kind) {
    case EntryKind::Directory: return DirectoryState::Directory;
    case EntryKind::Missing: return DirectoryState::Missing;
    case EntryKind::Unknown: return errno == ENOTDIR ? DirectoryState::Missing : DirectoryState::Unreachable;
    default: return DirectoryState::NotDirectory;
  }
}

std::string JoinHost(const std::string& directory, const std::string& name) {
  if (directory == ".") return name;
  if (!directory.empty() && directory.back() == '/') return directory + name;
  return directory + "/" + name;
}

HostLocation LocateHost(const char* dosPath) {
  std::string path = dosPath;
  std::replace(path.begin(), path.end(), '\\', '/');
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash + 1), path.substr(slash + 1)};
}

std::string HostPath(const char* dosPath) {
  if (FilesUnreachable() || NamesDrive(dosPath)) return {};
  HostLocation where = LocateHost(dosPath);
  std::string exact = JoinHost(where.directory, where.name);
  if (where.name.empty()) return exact;
  // A name the directory's index holds exactly is taken as it is; one that
  // it knows to be free is not looked for on the disk.
  switch (IndexedPresence(exact)) {
    case Presence::Present: return exact;
    case Presence::Absent: break;
    case Presence::Unknown:
      if (PresenceOf(exact) == Presence::Present) return exact;
      break;
  }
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
  for (const std::string& name : names) stepBases.insert(BaseOf(name));
}

std::vector<std::string> FindFiles(const char* dosPattern, std::vector<std::string>* unreadable) {
  std::vector<std::string> found;
  if (FilesUnreachable() || NamesDrive(dosPattern)) return found;
  HostLocation where = LocateHost(dosPattern);
  if (where.name.rfind("*.", 0) != 0) return found;
  const DirectoryEntries* names = IndexedDirectory(where.directory);
  if (names == nullptr) return found;
  std::string wanted = FoldedName(where.name.substr(1));
  for (const IndexedName& indexed : *names) {
    const std::string& entry = indexed.name;
    if (entry[0] == '.' || entry.find('\\') != std::string::npos) continue;
    if (!HasExtension(indexed.folded, wanted)) continue;
    std::string host = JoinHost(where.directory, entry);
    EntryKind kind = LookAtName(host, true).kind;
    // Gone since the listing, or a link to nothing: no file. Anything else
    // (a link into a directory this user may not enter, a loop, an I/O
    // error) is a file that is there but cannot be looked at.
    if (kind == EntryKind::Unknown) {
      ReportFailure("Cannot read %s: %s", VisibleName(host).c_str(), std::strerror(errno));
      if (unreadable != nullptr) unreadable->push_back(entry);
    }
    if (kind == EntryKind::Regular) found.push_back(entry);
  }
  return found;
}
