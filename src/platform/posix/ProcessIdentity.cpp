// The umask and the effective user of the process on a POSIX host, read
// once for a step's outputs instead of once an output (umask can only be
// read by setting it, which takes two calls).
#include "platform/posix/ProcessIdentity.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/HostPrimitives.h"

namespace {

bool kept = false;
mode_t keptUmask = 0;
uid_t keptUser = 0;

mode_t ReadUmask() {
  mode_t mask = umask(0);
  umask(mask);
  return mask;
}

}  // namespace

void KeepProcessIdentity(bool keep) {
  kept = keep;
  if (!keep) return;
  keptUmask = ReadUmask();
  keptUser = geteuid();
}

mode_t ProcessUmask() { return kept ? keptUmask : ReadUmask(); }
uid_t EffectiveUser() { return kept ? keptUser : geteuid(); }
