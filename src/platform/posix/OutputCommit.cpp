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

// The usual rights: those of a new file, 0666 less the umask. Only root
// gives an owner; another user gives a group where a member of it.
bool GiveRights(OutputFile* file, const RightsChange& change) {
  using What = RightsChange::What;
  switch (change.what) {
    case What::Usual: return Call<Sys::fchmod>({}, file->host, 0666 & ~ProcessUmask()) == 0;
    case What::Rights: return Call<Sys::fchmod>({}, file->host, static_cast<mode_t>(change.rights)) == 0;
    case What::OwnerAndGroup:
      return Call<Sys::fchown>({}, file->host, static_cast<uid_t>(change.ownerId), static_cast<gid_t>(change.groupId)) == 0;
    case What::Group:
      return Call<Sys::fchown>({}, file->host, static_cast<uid_t>(-1), static_cast<gid_t>(change.groupId)) == 0;
  }
  return false;
}

// Every file system the run writes to here has links: a link that fails is
// a failure, and no copy is ever asked for.
LinkMade MakeHardLink(const std::string& path, const std::string& backup) {
  const AtPath from = Relative(path), to = Relative(backup);
  bool made = Call<Sys::linkat>(backup, from.dirfd, from.name, to.dirfd, to.name, 0) == 0;
  if (made) return LinkMade::Made;
  return errno == EEXIST ? LinkMade::Taken : LinkMade::Failed;
}
