// The steps of a commit on a POSIX host (the commit itself is shared,
// OutputCommit.cpp): the temporary file given its mode (and, for root, its
// owner), flushed to disk and renamed over its name; a backup's link (the
// directories of a step's renames are flushed by HostContract.cpp).
#include <cerrno>
#include <string>

#include "report/Complaints.h"
#include "platform/HostFiles.h"
#include "platform/OutputFile.h"
#include "platform/posix/HeldDirectories.h"
#include "platform/posix/ProcessIdentity.h"
#include "platform/posix/SystemCalls.h"

namespace {

// A regular file that is replaced passes on its permission bits alone (never
// setuid, setgid or sticky) and, when root runs, its owner and group, so an
// editor's files stay their user's. Another user keeps the group too where
// the system lets it (a member of that group), as sed -i does; where it does
// not, the new file is of the user's group, which gets no read or write bit
// that it did not have on the old file. A symbolic link, or no file at all,
// gives a new file of the usual mode: 0666 less the umask. lstat, not stat:
// nothing is ever taken from what a link points to; a name the directory
// index knows to be free is not looked at, and its file, made with the
// usual mode already (modeGiven), is given none. The mode of a file that was
// looked at already is set only when it differs.
bool LookAtItself(const std::string& path, struct stat& info) {
  const AtPath at = Relative(path);
  return Call<Sys::fstatat>(path, at.dirfd, at.name, &info, AT_SYMLINK_NOFOLLOW) == 0;
}

bool SetModeAndOwner(OutputFile* file) {
  const bool knownAbsent = NameKnownAbsent(file->finalPath);
  if (knownAbsent && file->modeGiven) return true;  // made with it
  struct stat info;
  bool replacesRegular = !knownAbsent && LookAtItself(file->finalPath, info) && S_ISREG(info.st_mode);
  if (!replacesRegular) return Call<Sys::fchmod>({}, file->host, 0666 & ~ProcessUmask()) == 0;
  mode_t mode = info.st_mode & 0777;
  if (EffectiveUser() == 0) {
    if (Call<Sys::fchown>({}, file->host, info.st_uid, info.st_gid) != 0) return false;
  } else {
    struct stat made;
    if (Call<Sys::fstat>({}, file->host, &made) != 0) return false;
    if (made.st_gid != info.st_gid && Call<Sys::fchown>({}, file->host, static_cast<uid_t>(-1), info.st_gid) != 0)
      mode &= ~(S_IRGRP | S_IWGRP);
    else if ((made.st_mode & 07777) == mode)
      return true;
  }
  return Call<Sys::fchmod>({}, file->host, mode) == 0;
}

}  // namespace

// The rest written, mode and owner set; after the flush the file closed.
bool PrepareFlush(OutputFile* file) {
  FlushOutput(file);
  return !file->failed && SetModeAndOwner(file);
}

bool FinishAfterFlush(OutputFile* file, bool flushed) { return CloseHostFile(file->host) && flushed; }

// Every file system the run writes to here has links: a link that fails is
// a failure, and no copy is ever asked for.
LinkMade MakeHardLink(const std::string& path, const std::string& backup) {
  const AtPath from = Relative(path), to = Relative(backup);
  bool made = Call<Sys::linkat>(backup, from.dirfd, from.name, to.dirfd, to.name, 0) == 0;
  if (made) return LinkMade::Made;
  return errno == EEXIST ? LinkMade::Taken : LinkMade::Failed;
}
