// Names on a POSIX host: what stands at one and whose it is (one lstat, or
// stat to follow a link, tells every fact), its removal and its replacement
// by a rename, the flush of a directory.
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

EntryKind Failed() { return errno == ENOENT ? EntryKind::Missing : EntryKind::Unknown; }

FileChange ChangeMade(int result) {
  if (result == 0) return FileChange::Done;
  return errno == ENOENT ? FileChange::Missing : FileChange::Failed;
}

}  // namespace

EntryFacts LookAtName(const std::string& hostPath, bool follow, NameDetail) {
  struct stat info;
  EntryFacts facts;
  if (!Status(hostPath, follow, info)) facts.kind = Failed();
  else FactsOfStatus(info, facts);
  return facts;
}

bool RunsAsRootHere() { return EffectiveUser() == 0; }

bool TouchHostFile(const std::string& hostPath) {
  return Call<Sys::utimensat>(hostPath, AT_FDCWD, hostPath.c_str(), static_cast<const timespec*>(nullptr),
                              AT_SYMLINK_NOFOLLOW) == 0;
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
bool FlushDirectoryHere(const std::string& directory) {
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
