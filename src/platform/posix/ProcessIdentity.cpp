// The umask, the effective user and the groups of the process on a POSIX
// host, read once for a step's outputs instead of once an output (umask can only be
// read by setting it, which takes two calls).
#include "platform/posix/ProcessIdentity.h"

#include <vector>

#include "platform/HostContract.h"
#include "platform/posix/SystemCalls.h"

namespace {

bool kept = false;
mode_t keptUmask = 0;
uid_t keptUser = 0;
std::vector<gid_t> keptGroups;  // the effective group first, then the supplementary ones

mode_t ReadUmask() {
  mode_t mask = Call<Sys::umask>({}, mode_t{0});
  Call<Sys::umask>({}, mask);
  return mask;
}

std::vector<gid_t> ReadGroups() {
  std::vector<gid_t> groups{Call<Sys::getegid>({})};
  const int count = Call<Sys::getgroups>({}, 0, static_cast<gid_t*>(nullptr));
  if (count <= 0) return groups;
  std::vector<gid_t> more(static_cast<std::size_t>(count));
  const int got = Call<Sys::getgroups>({}, count, more.data());
  if (got > 0) groups.insert(groups.end(), more.begin(), more.begin() + got);
  return groups;
}

}  // namespace

void KeepProcessIdentityHere(bool keep) {
  kept = keep;
  if (!keep) return;
  keptUmask = ReadUmask();
  keptUser = Call<Sys::geteuid>({});
  keptGroups = ReadGroups();
}

mode_t ProcessUmask() { return kept ? keptUmask : ReadUmask(); }
uid_t EffectiveUser() { return kept ? keptUser : Call<Sys::geteuid>({}); }

bool InGroup(gid_t group) {
  if (!kept && group == Call<Sys::getegid>({})) return true;  // the common case, without a list
  const std::vector<gid_t> groups = kept ? keptGroups : ReadGroups();
  for (gid_t member : groups) {
    if (member == group) return true;
  }
  return false;
}

// Only the permission bits pass on to a replacement, and only root passes
// on the owner; another user passes on the group only where a member of
// it (else the replacement has the user's group, without group bits).
void FactsOfStatus(const struct stat& info, EntryFacts& facts) {
  const uid_t user = EffectiveUser();
  facts.kind = S_ISREG(info.st_mode)   ? EntryKind::Regular
               : S_ISDIR(info.st_mode) ? EntryKind::Directory
               : S_ISLNK(info.st_mode) ? EntryKind::Link
                                       : EntryKind::Other;
  facts.size = static_cast<std::uint64_t>(info.st_size);
  facts.rightsPassOn = (info.st_mode & 07000) == 0 && (user == 0 || (info.st_uid == user && InGroup(info.st_gid)));
  facts.owner = info.st_uid == user ? Owner::Ours : Owner::Other;
  facts.ownerId = info.st_uid;
  facts.othersMayWrite = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  facts.links = static_cast<unsigned>(info.st_nlink);
  facts.groupId = info.st_gid;
  facts.rights = static_cast<std::uint32_t>(info.st_mode & 07777);
  facts.identityKnown = true;
  facts.identity = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}
