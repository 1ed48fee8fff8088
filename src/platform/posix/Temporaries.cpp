// The primitives of the hidden files of a run on a POSIX host: the seed of
// their names, and their removal by the handler of a fatal signal
// (unlinkat, which is async-signal-safe).
#include <cstdint>
#include <cstring>

#include "platform/HostContract.h"
#include "platform/posix/HeldDirectories.h"
#include "platform/posix/SystemCalls.h"

std::uint64_t TemporaryNameSeed() {
  timespec now{};  // a clock that fails leaves the process's number alone to tell runs apart
  Call<Sys::clock_gettime>({}, CLOCK_REALTIME, &now);
  return static_cast<std::uint64_t>(now.tv_nsec) ^ (static_cast<std::uint64_t>(now.tv_sec) << 20) ^
         (static_cast<std::uint64_t>(Call<Sys::getpid>({})) << 40);
}

// The removal name holds the descriptor of the held directory the file is
// in (AT_FDCWD for none), then the name relative to it.
bool PrepareRemovalName(const std::string& hostPath, std::basic_string<RemovalChar>& name) {
  const AtPath at = Relative(hostPath);
  const std::size_t length = std::strlen(at.name);
  if (sizeof at.dirfd + length >= kRemovalNameSize) return false;
  name.assign(reinterpret_cast<const char*>(&at.dirfd), sizeof at.dirfd);
  name.append(at.name, length);
  return true;
}

void RemoveInHandler(const RemovalChar* name) {
  int directory = AT_FDCWD;
  std::memcpy(&directory, name, sizeof directory);
  CallUnasked<Sys::unlinkat>(directory, static_cast<const char*>(name + sizeof directory), 0);
}
