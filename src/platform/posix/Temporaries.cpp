// The hidden files of a run on a POSIX host: how temporary files and backup
// links are named, and which of them the process holds right now, kept where
// a signal handler can reach them without taking a lock or allocating.
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "platform/HostFiles.h"
#include "platform/posix/Temporaries.h"

namespace {

constexpr char kTemporaryPrefix[] = ".velquist-";
constexpr std::size_t kTemporaryLetters = 6;

// The slots the handler reads. A slot's path is complete before used is set
// and used is cleared before the path changes, so the handler never reads a
// path half written.
constexpr int kTemporarySlots = 8;
constexpr std::size_t kSlotPathSize = 4352;  // a home of 4,095 characters and a file name
struct TemporarySlot {
  volatile sig_atomic_t used = 0;
  char path[kSlotPathSize] = {};
};
TemporarySlot slots[kTemporarySlots];

}  // namespace

std::string DirectoryOf(const std::string& hostPath) {
  std::size_t slash = hostPath.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : hostPath.substr(0, slash);
}

std::string NewTemporaryPath(const std::string& directory) {
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static unsigned long long state = 0;
  if (state == 0) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    state = static_cast<unsigned long long>(now.tv_nsec) ^ (static_cast<unsigned long long>(now.tv_sec) << 20) ^
            (static_cast<unsigned long long>(getpid()) << 40) ^ 0x9E3779B97F4A7C15ull;
  }
  std::string name = kTemporaryPrefix;
  for (std::size_t i = 0; i < kTemporaryLetters; ++i) {
    state ^= state << 13;  // xorshift: only unpredictable enough not to collide
    state ^= state >> 7;
    state ^= state << 17;
    name.push_back(kLetters[state % (sizeof kLetters - 1)]);
  }
  return JoinHost(directory, name);
}

void RememberTemporary(const std::string& hostPath) {
  if (hostPath.size() >= kSlotPathSize) return;
  for (TemporarySlot& slot : slots) {
    if (slot.used) continue;
    std::memcpy(slot.path, hostPath.c_str(), hostPath.size() + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    slot.used = 1;
    return;
  }
}

void ForgetTemporary(const std::string& hostPath) {
  for (TemporarySlot& slot : slots) {
    if (slot.used && hostPath == slot.path) {
      slot.used = 0;
      std::atomic_signal_fence(std::memory_order_seq_cst);
    }
  }
}

void RemoveRememberedTemporaries() {
  for (TemporarySlot& slot : slots) {
    if (slot.used) unlink(slot.path);
  }
}
