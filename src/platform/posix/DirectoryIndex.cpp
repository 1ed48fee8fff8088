// The directory index of a run on a POSIX host: every directory is read once,
// its names kept folded and in search order, and the run's own renames onto
// output names and removals change the index as they change the directory.
// A home of thousands of sources thus costs one directory read, not one per
// output name.
#include "platform/posix/DirectoryIndex.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <map>
#include <set>
#include <vector>

#include "platform/Complaints.h"
#include "platform/HostFiles.h"
#include "platform/posix/SystemCalls.h"

namespace {

// Indexed directories, by their host spelling (as LocateHost gives it: "."
// or ending in a slash, the way every path of a run is built from its home).
std::map<std::string, DirectoryNames> indexes;
// Directories whose listing failed in this run: said once, and never taken
// as empty by a later search (which could delete what it does not see).
std::set<std::string> unlisted;

// Reads the directory; false when it cannot be opened or a read fails, with
// errno telling why.
bool ReadDirectoryNames(const std::string& directory, DirectoryNames& names) {
  DIR* handle = SysOpenDirectory(directory.c_str());
  if (handle == nullptr) return false;
  std::vector<IndexedName> entries;
  errno = 0;
  while (dirent* entry = SysReadDirectory(handle)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") entries.push_back({FoldedName(name), std::move(name)});
    errno = 0;
  }
  int error = errno;  // readdir leaves errno alone at the end
  SysCloseDirectory(handle);
  errno = error;
  if (error != 0) return false;
  std::sort(entries.begin(), entries.end());
  names = DirectoryNames(std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
  return true;
}

DirectoryNames* KnownDirectory(const std::string& directory) {
  auto found = indexes.find(directory);
  return found == indexes.end() ? nullptr : &found->second;
}

}  // namespace

const DirectoryNames* IndexedDirectory(const std::string& directory) {
  if (const DirectoryNames* known = KnownDirectory(directory)) return known;
  if (unlisted.count(directory) != 0) return nullptr;
  DirectoryNames names;
  if (!ReadDirectoryNames(directory, names)) {
    // A directory that is not there holds nothing; one that is there but
    // cannot be listed is a failure.
    if (errno != ENOENT && errno != ENOTDIR) {
      ReportFailure("Cannot read %s: %s", ShownDirectory(directory).c_str(), std::strerror(errno));
      unlisted.insert(directory);
    }
    return nullptr;
  }
  return &(indexes[directory] = std::move(names));
}

void ForgetIndexedName(const std::string& directory, const std::string& name) {
  if (DirectoryNames* names = KnownDirectory(directory)) names->erase({FoldedName(name), name});
}

// A directory not read yet needs no note: when it is read, the disk has it.
void IndexNameAdded(const std::string& hostPath) {
  HostLocation where{DirectoryOf(hostPath), BaseName(hostPath)};
  if (DirectoryNames* names = KnownDirectory(where.directory)) names->insert({FoldedName(where.name), where.name});
}

void IndexNameRemoved(const std::string& hostPath) {
  ForgetIndexedName(DirectoryOf(hostPath), BaseName(hostPath));
}

void DropDirectoryIndex() {
  indexes.clear();
  unlisted.clear();
}
