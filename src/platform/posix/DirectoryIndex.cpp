// What the directory index (DirectoryIndex.cpp) asks of a POSIX host: a
// directory read into its names, and names matched with a-z taken as A-Z
// (the file system itself tells every byte apart).
#include "platform/DirectoryIndex.h"

#include <cerrno>

#include "platform/HostFiles.h"
#include "platform/posix/HeldDirectories.h"
#include "platform/posix/SystemCalls.h"

Listing ListHostDirectory(const std::string& directory, std::vector<IndexedName>& entries) {
  const int fd = OpenDirectoryItself(directory, O_RDONLY);
  DIR* handle = fd < 0 ? nullptr : Call<Sys::fdopendir>(directory, fd);
  if (handle == nullptr) {
    const int error = errno;
    if (fd >= 0) CloseFile(fd);
    return IsMissingNameError(error) ? Listing::Missing : Listing::Failed;
  }
  errno = 0;
  while (dirent* entry = Call<Sys::readdir>(directory, handle)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") entries.push_back({std::move(name), entry->d_type == DT_REG});
    errno = 0;
  }
  int error = errno;  // readdir leaves errno alone at the end
  Call<Sys::closedir>({}, handle);
  errno = error;
  if (error != 0) return IsMissingNameError(error) ? Listing::Missing : Listing::Failed;
  return Listing::Listed;
}

// The key is the name folded, compared without being made.
IndexProbe ProbeOfName(std::string_view name, bool anySpelling) { return {name, anySpelling}; }

IndexedName IndexEntryOf(const std::string& name, bool ordinary) { return {name, ordinary}; }

int CompareWithProbe(const IndexedName& entry, const IndexProbe& probe) {
  return CompareSearchOrder(entry.name, probe.name, probe.anySpelling);
}

bool IndexOrderLess(const IndexedName& a, const IndexedName& b) { return CompareSearchOrder(a.name, b.name, false) < 0; }

bool NamesMatch(const std::string& a, const std::string& b) { return EqualIgnoringCase(a, b); }

// Never asked: a listing here tells only of regular files (d_type), and a
// name added by the run is looked at when searched.
