// Internal to the POSIX host: the umask, the effective user and the groups
// of the process, read once while KeepProcessIdentity holds them, else at each use.
#pragma once

#include <sys/types.h>

mode_t ProcessUmask();
uid_t EffectiveUser();
// Whether the process is a member of the group (its effective group or a
// supplementary one): a file it makes can be given that group.
bool InGroup(gid_t group);
