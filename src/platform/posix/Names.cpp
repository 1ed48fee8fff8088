// Names on a POSIX host: what stands at one (lstat, or stat to follow a
// link), the file at one opened as itself, who owns it, its removal and its
// replacement by a rename, the flush of a directory, and the names a
// directory holds.
#include <cerrno>
#include <string>

#include "platform/HostContract.h"
#include "platform/posix/HeldDirectories.h"
#include "platform/posix/ProcessIdentity.h"
#include "platform/posix/SystemCalls.h"

namespace {

bool Status(const std::string& path, bool follow, struct stat& info) {
  const AtPath at = Relative(path);
  return Call<Sys::fstatat>(path, at.dirfd, at.name, &info, follow ? 0 : AT_SYMLINK_NOFOLLOW) == 0;
}

EntryKind KindOf(const struct stat& info) {
  if (S_ISREG(info.st_mode)) return EntryKind::Regular;
  if (S_ISDIR(info.st_mode)) return EntryKind::Directory;
  return S_ISLNK(info.st_mode) ? EntryKind::Link : EntryKind::Other;
}

// Only the permission bits pass on to a replacement, and only root passes
// on the owner; another user passes on the group only where a member of
// it (else the replacement has the user's group, without group bits).
EntryFacts FactsOf(const struct stat& info) {
  const uid_t user = EffectiveUser();
  return {KindOf(info), static_cast<std::uint64_t>(info.st_size), false,
          (info.st_mode & 07000) == 0 && (user == 0 || (info.st_uid == user && InGroup(info.st_gid)))};
}

EntryKind Failed() { return errno == ENOENT ? EntryKind::Missing : EntryKind::Unknown; }

FileChange ChangeMade(int result) {
  if (result == 0) return FileChange::Done;
  return errno == ENOENT ? FileChange::Missing : FileChange::Failed;
}

}  // namespace

EntryFacts LookAtName(const std::string& hostPath, bool follow) {
  struct stat info;
  if (!Status(hostPath, follow, info)) return {Failed()};
  return FactsOf(info);
}

HostFile OpenAsItself(const std::string& hostPath, EntryFacts& opened) {
  const AtPath at = Relative(hostPath);
  int fd = Call<Sys::openat>(hostPath, at.dirfd, at.name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode_t{0});
  struct stat info;
  if (fd < 0 || Call<Sys::fstat>({}, fd, &info) != 0) {
    if (fd >= 0) {
      SystemErrorKept kept;
      CloseFile(fd);
    }
    return kNoHostFile;
  }
  opened = FactsOf(info);
  return fd;
}

OwnerFacts LookAtOwner(const std::string& hostPath) {
  struct stat info;
  if (!Status(hostPath, false, info)) return {Failed()};
  return {KindOf(info), info.st_uid == EffectiveUser() ? Owner::Ours : Owner::Other, info.st_uid,
          (info.st_mode & (S_IWGRP | S_IWOTH)) != 0, static_cast<unsigned>(info.st_nlink)};
}

bool RunsAsRootHere() { return EffectiveUser() == 0; }

bool IdentityOf(const std::string& hostPath, FileIdentity& identity) {
  struct stat info;
  if (!Status(hostPath, true, info)) return false;
  identity = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
  return true;
}

bool TouchHostFile(const std::string& hostPath) {
  return Call<Sys::utimensat>(hostPath, AT_FDCWD, hostPath.c_str(), static_cast<const timespec*>(nullptr),
                              AT_SYMLINK_NOFOLLOW) == 0;
}

bool StandardOutputIdentity(FileIdentity& identity) {
  struct stat info;
  if (Call<Sys::fstat>({}, STDOUT_FILENO, &info) != 0) return false;
  identity = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
  return true;
}

FileChange RemoveEntry(const std::string& path) {
  const AtPath at = Relative(path);
  return ChangeMade(Call<Sys::unlinkat>(path, at.dirfd, at.name, 0));
}

FileChange RenameReplacing(const std::string& from, const std::string& to) {
  const AtPath source = Relative(from), target = Relative(to);
  return ChangeMade(Call<Sys::renameat>(to, source.dirfd, source.name, target.dirfd, target.name));
}

// EINVAL: a file system that cannot flush a directory. The directory is
// named to the system without the separator that ends it ("/" stays "/").
bool FlushDirectoryToDisk(const std::string& directory) {
  std::string named = directory;
  if (named.size() > 1 && named.back() == '/') named.pop_back();
  int fd = OpenDirectoryItself(directory, O_RDONLY);
  bool flushed = fd >= 0 && Call<Sys::fsync>(named, fd) == 0;
  if (fd >= 0) {
    SystemErrorKept kept;
    CloseFile(fd);
  }
  return flushed || errno == EINVAL;
}
