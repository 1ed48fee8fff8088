// The file operations of the pair journal and of the recovery at start
// (JournalFiles.h) on a POSIX host.
#include "platform/JournalFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/HiddenFiles.h"
#include "platform/HostFiles.h"

namespace {

FileChange ChangeMade(int result) {
  if (result == 0) return FileChange::Done;
  return errno == ENOENT ? FileChange::Missing : FileChange::Failed;
}

}  // namespace

Presence PresenceOf(const std::string& path) {
  struct stat info;
  if (!PrimitiveFails(Primitive::LookAt, path) && lstat(path.c_str(), &info) == 0) return Presence::Present;
  return errno == ENOENT ? Presence::Absent : Presence::Unknown;
}

FileChange RemoveEntry(const std::string& path) {
  return ChangeMade(PrimitiveFails(Primitive::Remove, path) ? -1 : unlink(path.c_str()));
}

FileChange RenameReplacing(const std::string& from, const std::string& to) {
  return ChangeMade(PrimitiveFails(Primitive::Rename, to) ? -1 : std::rename(from.c_str(), to.c_str()));
}

// EINVAL: a file system that cannot flush a directory. The directory is
// named to the system without the separator that ends it ("/" stays "/").
bool FlushDirectoryToDisk(const std::string& directory) {
  std::string named = directory;
  if (named.size() > 1 && named.back() == '/') named.pop_back();
  int fd = PrimitiveFails(Primitive::FlushDirectory, named) ? -1 : open(named.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  bool flushed = fd >= 0 && fsync(fd) == 0;
  if (fd >= 0) {
    SystemErrorKept kept;
    close(fd);
  }
  return flushed || errno == EINVAL;
}

Trust TrustOf(const std::string& path, unsigned links, bool ownerAloneWrites, const std::string& companion) {
  struct stat info;
  if (PrimitiveFails(Primitive::LookAt, path) || lstat(path.c_str(), &info) != 0) return errno == ENOENT ? Trust::Missing : Trust::Unknown;
  if (S_ISLNK(info.st_mode)) return Trust::Link;
  if (!S_ISREG(info.st_mode)) return Trust::NotRegular;
  if (info.st_uid != geteuid()) {
    struct stat other;
    bool companionsOwner = geteuid() == 0 && !companion.empty() && !PrimitiveFails(Primitive::LookAt, companion) &&
                           lstat(companion.c_str(), &other) == 0 &&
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
  DIR* handle = opendir(directory.c_str());
  if (handle == nullptr) return false;
  while (dirent* entry = readdir(handle)) names.push_back(entry->d_name);
  closedir(handle);
  return true;
}
