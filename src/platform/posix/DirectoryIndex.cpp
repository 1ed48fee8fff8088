// What the directory index (DirectoryIndex.cpp) asks of a POSIX host: a
// directory read into its names, and names matched with a-z taken as A-Z
// (the file system itself tells every byte apart).
#include "platform/DirectoryIndex.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/HostFiles.h"
#include "platform/posix/HeldDirectories.h"

Listing ListHostDirectory(const std::string& directory, std::vector<IndexedName>& entries) {
  const int fd = PrimitiveFails(Primitive::ListDirectory, directory) ? -1 : OpenDirectoryItself(directory, O_RDONLY);
  DIR* handle = fd < 0 ? nullptr : fdopendir(fd);
  if (handle == nullptr) {
    const int error = errno;
    if (fd >= 0) close(fd);
    return IsMissingNameError(error) ? Listing::Missing : Listing::Failed;
  }
  errno = 0;
  while (dirent* entry = readdir(handle)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") entries.push_back({FoldedName(name), std::move(name), entry->d_type == DT_REG});
    errno = 0;
  }
  int error = errno;  // readdir leaves errno alone at the end
  closedir(handle);
  errno = error;
  if (error != 0) return IsMissingNameError(error) ? Listing::Missing : Listing::Failed;
  return Listing::Listed;
}

NameKey KeyOfName(const std::string& name) { return FoldedName(name); }

bool NamesMatch(const std::string& a, const std::string& b) { return EqualIgnoringCase(a, b); }

// Never asked: a listing here tells only of regular files (d_type), and a
// name added by the run is looked at when searched.
