// The hidden files of a run on a Windows host: which of them the process
// holds right now (and the primitives that name them: the seed of their
// names, where a path's last component begins), kept
// where the console control handler (another thread) can reach them without
// allocating; and the lock that makes that handler wait for a pair.
#include "platform/windows/Temporaries.h"

#include <atomic>
#include <cstdint>
#include <cwchar>

#include "platform/HostFiles.h"
#include "platform/windows/SystemCalls.h"
#include "platform/windows/WideNames.h"

namespace {

// The slots the handler reads: a slot's wide path is complete before used is
// set and used is cleared before the path changes, so the handler never
// reads a path half written.
constexpr int kTemporarySlots = 8;
constexpr std::size_t kSlotPathSize = 4400;  // a long home, its "\\?\" prefix and a file name
struct TemporarySlot {
  std::atomic<bool> used{false};
  std::string oem;  // only touched by the run's thread
  wchar_t path[kSlotPathSize] = {};
};
TemporarySlot slots[kTemporarySlots];

// Held while a pair is replaced, and by the handler; initialised statically.
SRWLOCK pairLock = SRWLOCK_INIT;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

std::uint64_t TemporaryNameSeed() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return static_cast<std::uint64_t>(now.QuadPart) ^ (static_cast<std::uint64_t>(GetCurrentProcessId()) << 32);
}

std::size_t LastComponentStart(const std::string& hostPath) {
  std::size_t at = hostPath.size();
  while (at > 0 && !IsSeparator(hostPath[at - 1]) && !(at == 2 && hostPath[1] == ':')) --at;
  return at;
}

void RememberTemporary(const std::string& hostPath) {
  std::wstring wide = WidePath(hostPath);
  if (wide.size() >= kSlotPathSize) return;
  for (TemporarySlot& slot : slots) {
    if (slot.used.load(std::memory_order_acquire)) continue;
    wmemcpy(slot.path, wide.c_str(), wide.size() + 1);
    slot.oem = hostPath;
    slot.used.store(true, std::memory_order_release);
    return;
  }
}

void ForgetTemporary(const std::string& hostPath) {
  for (TemporarySlot& slot : slots) {
    if (slot.used.load(std::memory_order_acquire) && slot.oem == hostPath) {
      slot.used.store(false, std::memory_order_release);
    }
  }
}

void RemoveRememberedTemporaries() {
  for (TemporarySlot& slot : slots) {
    if (slot.used.load(std::memory_order_acquire)) DeleteFileW(slot.path);
  }
}

void HoldFatalSignals() { AcquireSRWLockExclusive(&pairLock); }
void ReleaseFatalSignals() { ReleaseSRWLockExclusive(&pairLock); }

void HoldPairsForever() { AcquireSRWLockExclusive(&pairLock); }
