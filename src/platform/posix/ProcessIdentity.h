// Internal to the POSIX host: the umask, the effective user and the groups
// of the process, read once while KeepProcessIdentity holds them, else at
// each use; and the facts of a file as they concern this process.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include "platform/HostContract.h"

mode_t ProcessUmask();
uid_t EffectiveUser();
// Whether the process is a member of the group (its effective group or a
// supplementary one): a file it makes can be given that group.
bool InGroup(gid_t group);

// The facts of a file from its status: its kind, size, owner (this user's
// or another's), names and identity, and whether its rights pass on to a
// replacement.
void FactsOfStatus(const struct stat& info, EntryFacts& facts);
