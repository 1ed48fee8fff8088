// Internal to the POSIX host: the umask and the effective user of the
// process, read once while KeepProcessIdentity holds them, else at each use.
#pragma once

#include <sys/types.h>

mode_t ProcessUmask();
uid_t EffectiveUser();
