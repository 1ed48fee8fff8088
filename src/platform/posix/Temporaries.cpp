// The primitives of the hidden files of a run on a POSIX host: the seed of
// their names, and their removal by the handler of a fatal signal (unlink,
// which is async-signal-safe).
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "platform/HostPrimitives.h"

std::uint64_t TemporaryNameSeed() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::uint64_t>(now.tv_nsec) ^ (static_cast<std::uint64_t>(now.tv_sec) << 20) ^
         (static_cast<std::uint64_t>(getpid()) << 40);
}

bool PrepareRemovalName(const std::string& hostPath, RemovalChar (&name)[kRemovalNameSize]) {
  if (hostPath.size() >= kRemovalNameSize) return false;
  std::memcpy(name, hostPath.c_str(), hostPath.size() + 1);
  return true;
}

void RemoveInHandler(const RemovalChar* name) { unlink(name); }
