// What the directory index (DirectoryIndex.cpp) asks of a POSIX host: a
// directory read into its names, and names matched with a-z taken as A-Z
// (the file system itself tells every byte apart).
#include <cerrno>

#include "common/Utils.h"
#include "platform/HostFiles.h"
#include "platform/NameTable.h"
#include "platform/posix/HeldDirectories.h"
#include "platform/posix/SystemCalls.h"

Listing ListHostDirectory(const std::string& directory, NameTable& names) {
  const int fd = OpenDirectoryItself(directory, O_RDONLY);
  DIR* handle = fd < 0 ? nullptr : Call<Sys::fdopendir>(directory, fd);
  if (handle == nullptr) {
    const int error = errno;
    if (fd >= 0) CloseFile(fd);
    return IsMissingNameError(error) ? Listing::Missing : Listing::Failed;
  }
  errno = 0;
  while (dirent* entry = Call<Sys::readdir>(directory, handle)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") AddName(names, name, entry->d_type == DT_REG ? kNameOrdinary : 0);
    errno = 0;
  }
  int error = errno;  // readdir leaves errno alone at the end
  // The listing is complete whatever the close answers; a close the hook
  // fails is made all the same, as the system lets the handle go either way.
  CallLettingGo<Sys::closedir>(handle);
  errno = error;
  if (error != 0) return IsMissingNameError(error) ? Listing::Missing : Listing::Failed;
  return Listing::Listed;
}

// The key is the name folded, hashed and compared without being made:
// FNV-1a of the folded bytes.
std::uint32_t HashOfNameKey(std::string_view name) {
  std::uint32_t hash = 2166136261u;
  for (const char c : name) hash = (hash ^ static_cast<std::uint32_t>(FoldAsciiLetter(static_cast<unsigned char>(c)))) * 16777619u;
  return hash;
}

bool KeysMatch(std::string_view a, std::string_view b) { return CompareSearchOrder(a, b, true) == 0; }

bool IndexOrderLess(std::string_view a, std::string_view b) { return CompareSearchOrder(a, b, false) < 0; }

bool NamesMatch(std::string_view a, std::string_view b) { return KeysMatch(a, b); }

// Never asked: a listing here tells only of regular files (d_type), and a
// name added by the run is looked at when searched.
