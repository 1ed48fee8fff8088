// The file operations of the pair journal and of the recovery at start
// (JournalFiles.h) on a POSIX host, each through the system-call seam.
#include "platform/JournalFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/HiddenFiles.h"
#include "platform/HostFiles.h"
#include "platform/posix/SystemCalls.h"

namespace {

FileChange ChangeMade(int result) {
  if (result == 0) return FileChange::Done;
  return errno == ENOENT ? FileChange::Missing : FileChange::Failed;
}

}  // namespace

Presence PresenceOf(const std::string& path) {
  if (PrimitiveFails(Primitive::Presence, path)) return Presence::Unknown;
  struct stat info;
  if (SysLstat(path.c_str(), &info) == 0) return Presence::Present;
  return errno == ENOENT ? Presence::Absent : Presence::Unknown;
}

FileChange RemoveEntry(const std::string& path) {
  if (PrimitiveFails(Primitive::Remove, path)) return FileChange::Failed;
  return ChangeMade(SysUnlink(path.c_str()));
}

FileChange RenameReplacing(const std::string& from, const std::string& to) {
  if (PrimitiveFails(Primitive::Rename, to)) return FileChange::Failed;
  return ChangeMade(SysRename(from.c_str(), to.c_str()));
}

// EINVAL: a file system that cannot flush a directory. The directory is
// named to the system without the separator that ends it ("/" stays "/").
bool FlushDirectoryToDisk(const std::string& directory) {
  std::string named = directory;
  if (named.size() > 1 && named.back() == '/') named.pop_back();
  return SysSyncDirectory(named.c_str()) == 0 || errno == EINVAL;
}

Trust TrustOf(const std::string& path, unsigned links, bool ownerAloneWrites, const std::string& companion) {
  struct stat info;
  if (SysLstat(path.c_str(), &info) != 0) return errno == ENOENT ? Trust::Missing : Trust::Unknown;
  if (S_ISLNK(info.st_mode)) return Trust::Link;
  if (!S_ISREG(info.st_mode)) return Trust::NotRegular;
  if (info.st_uid != geteuid()) {
    struct stat other;
    bool companionsOwner = geteuid() == 0 && !companion.empty() && SysLstat(companion.c_str(), &other) == 0 &&
                           S_ISREG(other.st_mode) && other.st_uid == info.st_uid;
    if (!companionsOwner) return Trust::OtherOwner;
  }
  if (ownerAloneWrites && (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) return Trust::OthersMayWrite;
  if (links != 0 && info.st_nlink != links) return Trust::OtherLinks;
  return Trust::Ours;
}

// The names of a directory, "." and ".." among them; false when it cannot
// be read.
bool ListDirectoryNames(const std::string& directory, std::vector<std::string>& names) {
  if (PrimitiveFails(Primitive::ListNames, directory)) return false;
  DIR* handle = SysOpenDirectory(directory.c_str());
  if (handle == nullptr) return false;
  while (dirent* entry = SysReadDirectory(handle)) names.push_back(entry->d_name);
  SysCloseDirectory(handle);
  return true;
}
