// The directories a run holds on a POSIX host (HeldDirectories.h): a small
// table of host directories, as LocateHost spells them, and their
// descriptors, each opened once and held until its last user lets it go.
#include "platform/posix/HeldDirectories.h"

#include <cerrno>
#include <vector>

#include "platform/HostContract.h"
#include "platform/posix/SystemCalls.h"

namespace {

struct HeldDirectory {
  std::string directory;  // without its last separator, "." for the current one
  int descriptor = -1;
  int holders = 0;
};
std::vector<HeldDirectory> held;

// The directory's key: its path without the separator that ends it ("/"
// stays "/"), "." for the current directory however named.
std::string KeyOf(const std::string& directory) {
  if (directory.empty()) return ".";
  std::size_t end = directory.size();
  while (end > 1 && directory[end - 1] == '/') --end;
  return directory.substr(0, end);
}

HeldDirectory* Find(const std::string& key) {
  for (HeldDirectory& entry : held) {
    if (entry.directory == key) return &entry;
  }
  return nullptr;
}

// Whether the directory part of a path, its first length bytes without
// the last separator, is the held key.
bool DirectoryPartIs(const std::string& path, std::size_t length, const std::string& key) {
  while (length > 1 && path[length - 1] == '/') --length;
  return path.compare(0, length, key) == 0 && key.size() == length;
}

}  // namespace

AtPath Relative(const std::string& hostPath) {
  if (held.empty()) return {AT_FDCWD, hostPath.c_str()};
  const std::size_t slash = hostPath.rfind('/');
  const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  if (start == hostPath.size()) return {AT_FDCWD, hostPath.c_str()};  // a directory itself
  for (const HeldDirectory& entry : held) {
    const bool inIt = start == 0 ? entry.directory == "." : DirectoryPartIs(hostPath, start, entry.directory);
    if (inIt) return {entry.descriptor, hostPath.c_str() + start};
  }
  return {AT_FDCWD, hostPath.c_str()};
}

int HeldDescriptorOf(const std::string& directory) {
  const HeldDirectory* entry = Find(KeyOf(directory));
  return entry == nullptr ? -1 : entry->descriptor;
}

int OpenDirectoryItself(const std::string& directory, int flags) {
  const int descriptor = HeldDescriptorOf(directory);
  if (descriptor >= 0) return Call<Sys::openat>(directory, descriptor, ".", flags | O_DIRECTORY | O_CLOEXEC, mode_t{0});
  return Call<Sys::open>(directory, KeyOf(directory).c_str(), flags | O_DIRECTORY | O_CLOEXEC, mode_t{0});
}

namespace {

void ReleaseDirectory(const std::string& directory) {
  const std::string key = KeyOf(directory);
  for (auto entry = held.begin(); entry != held.end(); ++entry) {
    if (entry->directory != key || --entry->holders > 0) continue;
    CloseFile(entry->descriptor);
    held.erase(entry);
    return;
  }
}

}  // namespace

// Opened for reading where the user may read it (a listing and a lock need
// that), else as a place only (O_PATH), which every call made relative to
// it takes as well. The path is followed once, here: a home given as a
// link is the directory it led to when the run began.
bool HoldDirectory(const std::string& directory, bool hold) {
  if (!hold) {
    ReleaseDirectory(directory);
    return true;
  }
  const std::string key = KeyOf(directory);
  if (HeldDirectory* entry = Find(key)) {
    ++entry->holders;
    return true;
  }
  int descriptor = Call<Sys::open>(directory, key.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, mode_t{0});
#ifdef O_PATH
  if (descriptor < 0 && errno == EACCES)
    descriptor = Call<Sys::open>(directory, key.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC, mode_t{0});
#endif
  if (descriptor < 0) return false;
  held.push_back({key, descriptor, 1});
  return true;
}
