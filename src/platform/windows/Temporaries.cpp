// The primitives of the hidden files of a run on a Windows host: the seed of
// their names, their removal by the console control handler (another
// thread), and the lock that makes that handler wait for a pair.
#include <cstdint>
#include <cwchar>

#include "platform/HostFiles.h"
#include "platform/windows/WideNames.h"

namespace {

// Held while a pair is replaced, and by the handler; initialised statically.
SRWLOCK pairLock = SRWLOCK_INIT;

}  // namespace

std::uint64_t TemporaryNameSeed() {
  LARGE_INTEGER now;
  now.QuadPart = 0;  // a counter that fails leaves the process's number alone to tell runs apart
  Call<Sys::QueryPerformanceCounter>({}, &now);
  return static_cast<std::uint64_t>(now.QuadPart) ^ (static_cast<std::uint64_t>(Call<Sys::GetCurrentProcessId>({})) << 32);
}

bool PrepareRemovalName(const std::string& hostPath, std::basic_string<RemovalChar>& name) {
  name = WidePath(hostPath);
  return name.size() < kRemovalNameSize;
}

void RemoveInHandler(const RemovalChar* name) { CallUnasked<Sys::DeleteFileW>(static_cast<LPCWSTR>(name)); }

// Taken by the handler's thread too, which asks no hook.
void HoldFatalSignals(bool hold) {
  if (hold) CallUnasked<Sys::AcquireSRWLockExclusive>(&pairLock);
  else CallUnasked<Sys::ReleaseSRWLockExclusive>(&pairLock);
}
