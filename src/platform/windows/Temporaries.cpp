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
  QueryPerformanceCounter(&now);
  return static_cast<std::uint64_t>(now.QuadPart) ^ (static_cast<std::uint64_t>(GetCurrentProcessId()) << 32);
}

bool PrepareRemovalName(const std::string& hostPath, std::basic_string<RemovalChar>& name) {
  name = WidePath(hostPath);
  return name.size() < kRemovalNameSize;
}

void RemoveInHandler(const RemovalChar* name) { DeleteFileW(name); }

void HoldFatalSignals() { AcquireSRWLockExclusive(&pairLock); }
void ReleaseFatalSignals() { ReleaseSRWLockExclusive(&pairLock); }
