// What the directory index (DirectoryIndex.cpp) asks of a POSIX host: a
// directory read into its names, folded and in search order.
#include "platform/DirectoryIndex.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <vector>

#include "platform/HostFiles.h"

Listing ListHostDirectory(const std::string& directory, DirectoryEntries& names) {
  DIR* handle = PrimitiveFails(Primitive::ListDirectory, directory) ? nullptr : opendir(directory.c_str());
  if (handle == nullptr) return errno == ENOENT || errno == ENOTDIR ? Listing::Missing : Listing::Failed;
  std::vector<IndexedName> entries;
  errno = 0;
  while (dirent* entry = readdir(handle)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") entries.push_back({FoldedName(name), std::move(name)});
    errno = 0;
  }
  int error = errno;  // readdir leaves errno alone at the end
  closedir(handle);
  errno = error;
  if (error != 0) return error == ENOENT || error == ENOTDIR ? Listing::Missing : Listing::Failed;
  std::sort(entries.begin(), entries.end());
  names = DirectoryEntries(std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
  return Listing::Listed;
}

void AddIndexedName(DirectoryEntries& names, const std::string&, const std::string& name) {
  names.insert({FoldedName(name), name});
}

void RemoveIndexedName(DirectoryEntries& names, const std::string& name) { names.erase({FoldedName(name), name}); }
