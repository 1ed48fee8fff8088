// The steps of a commit that a POSIX host gives (the commit itself is
// shared, OutputCommit.cpp, and so is the look at the file replaced): the
// temporary file given the rights of that file, and a backup's link.
#include <cerrno>
#include <string>

#include "platform/HostFiles.h"
#include "platform/OutputFile.h"
#include "platform/posix/HeldDirectories.h"
#include "platform/posix/ProcessIdentity.h"
#include "platform/posix/SystemCalls.h"

// A regular file that is replaced passes on its permission bits alone (never
// setuid, setgid or sticky) and, when root runs, its owner and group, so an
// editor's files stay their user's. Another user keeps the group too where
// the system lets it (a member of that group), as sed -i does; where it does
// not, the new file is of the user's group, which gets no read or write bit
// that it did not have on the old file. A symbolic link, or no file at all,
// gives a new file of the usual mode: 0666 less the umask (the look that
// found it never followed a link: nothing is ever taken from what a link
// points to), unless its file was made with that mode already (modeGiven).
// A mode the new file has already is not set again.
bool GiveRights(OutputFile* file, const EntryFacts* replaced) {
  if (replaced == nullptr && file->modeGiven) return true;  // made with it
  if (replaced == nullptr || replaced->kind != EntryKind::Regular)
    return Call<Sys::fchmod>({}, file->host, 0666 & ~ProcessUmask()) == 0;
  const auto owner = static_cast<uid_t>(replaced->ownerId);
  const auto group = static_cast<gid_t>(replaced->groupId);
  mode_t mode = replaced->rights & 0777;
  if (EffectiveUser() == 0) {
    if (Call<Sys::fchown>({}, file->host, owner, group) != 0) return false;
  } else {
    struct stat made;
    if (Call<Sys::fstat>({}, file->host, &made) != 0) return false;
    if (made.st_gid != group && Call<Sys::fchown>({}, file->host, static_cast<uid_t>(-1), group) != 0)
      mode &= ~(S_IRGRP | S_IWGRP);
    else if ((made.st_mode & 07777) == mode)
      return true;
  }
  return Call<Sys::fchmod>({}, file->host, mode) == 0;
}

// Every file system the run writes to here has links: a link that fails is
// a failure, and no copy is ever asked for.
LinkMade MakeHardLink(const std::string& path, const std::string& backup) {
  const AtPath from = Relative(path), to = Relative(backup);
  bool made = Call<Sys::linkat>(backup, from.dirfd, from.name, to.dirfd, to.name, 0) == 0;
  if (made) return LinkMade::Made;
  return errno == EEXIST ? LinkMade::Taken : LinkMade::Failed;
}
