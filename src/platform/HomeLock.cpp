// One run at a time in a home directory, the same on every host: a lock
// (HostContract.h) for the whole run, exclusive for a run that writes,
// shared for one that only checks. A run that finds the lock taken says so
// once and waits for it, up to a limit; a run that holds the exclusive lock
// then recovers what runs that died left behind.
//
// Where the host locks no directory (Windows), the lock is on the hidden
// file HiddenFileName("lock") in the home, which exists while runs use the
// home: a run that writes makes it, and removes it at its end unless another
// run has it open (the last one out removes it, so a home is left as it
// was); a run that only checks writes nothing, so it only opens the file
// when it is there (when no run that writes is at work, it has nothing to
// wait for). The system releases the lock when the process ends, however; a
// lock file that a killed run left is removed by the next run that writes.
#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "report/Complaints.h"
#include "platform/HiddenFiles.h"
#include "platform/HostFiles.h"
#include "platform/PairJournal.h"
#include "platform/Platform.h"

namespace {

constexpr std::chrono::milliseconds kPoll{50};  // how often a waiting run tries again

HostFile lockHandle = kNoHostFile;
std::string lockDirectory;
bool lockMade = false;  // by a run that writes: its lock file goes at its end
// The directories the run holds (HoldDirectory) until it ends: the locked
// one and those it only reads.
std::vector<std::string> heldDirectories;

void Hold(const std::string& directory) {
  if (HoldDirectory(directory, true)) heldDirectories.push_back(directory);
}

// The run cannot be sure it is alone: it compiles nothing.
bool RefuseUnlocked(const std::string& directory, const std::string& reason) {
  ReportFailure("Cannot lock %s: %s; nothing is compiled", ShownDirectory(directory).c_str(), reason.c_str());
  SetFilesUnreachable(true);
  return false;
}

bool RefuseStillUsed(const std::string& directory, int waitSeconds) {
  ReportFailure("The other run still uses %s after %d seconds: nothing is compiled",
                ShownDirectory(directory).c_str(), waitSeconds);
  SetFilesUnreachable(true);
  return false;
}

// A wait shorter than this is said nothing of: runs that make -j starts
// together wait for each other a moment each, and a notice per run would
// only fill the screen.
constexpr std::chrono::seconds kQuietWait{1};

// Tries the lock again until it is had or the deadline has passed.
LockTry WaitForLock(HostFile lock, bool shared, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    LockTry tried = TryHomeLock(lock, shared);
    if (tried != LockTry::Taken || std::chrono::steady_clock::now() >= deadline) return tried;
    std::this_thread::sleep_for(kPoll);
  }
}

std::string LockFilePath(const std::string& directory) { return JoinHost(directory, HiddenFileName("lock")); }

}  // namespace

HostFile OpenHomeLock(const std::string& directory, bool shared, bool& absent) {
  if (LocksDirectories()) return OpenLockTarget(directory, false, absent);
  const std::string path = LockFilePath(directory);
  HostFile lock = OpenLockTarget(path, !shared, absent);
  if (lock != kNoHostFile) IndexNameAdded(path);
  return lock;
}

void CloseHomeLock(HostFile lock, const std::string& directory, bool made) {
  CloseHostFile(lock);
  if (!made || LocksDirectories()) return;
  const std::string path = LockFilePath(directory);
  if (RemoveLockFileIfAlone(path)) NoteRemoved(path);
}

bool BeginHomeRun(const char* dosHome, bool shared, int waitSeconds) {
  EndHomeRun();
  if (FilesUnreachable()) return true;
  std::string directory = LocateHost((std::string(dosHome) + "X").c_str()).directory;
  // Held before it is locked: the lock, the recovery and every step after
  // them work in the directory that this opening finds.
  Hold(directory);
  bool absent = false;
  HostFile lock = OpenHomeLock(directory, shared, absent);
  if (lock == kNoHostFile) {
    // A home that is not there holds nothing a run could find or write, and
    // a run that only checks writes nothing; a run that would write into a
    // home it cannot lock could remove a live run's files as dead ones.
    if (shared || absent) return true;
    return RefuseUnlocked(directory, SystemFailureReason());
  }
  LockTry tried = TryHomeLock(lock, shared);
  if (tried == LockTry::Taken) {
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::seconds(waitSeconds);
    tried = WaitForLock(lock, shared, std::min(deadline, start + kQuietWait));
    if (tried == LockTry::Taken && std::chrono::steady_clock::now() < deadline) {
      ReportNotice("Another run of Velquist is using %s; waiting up to %d seconds for it to end",
                   ShownDirectory(directory).c_str(), waitSeconds);
      tried = WaitForLock(lock, shared, deadline);
    }
    if (tried != LockTry::Had && tried != LockTry::Failed) {
      CloseHomeLock(lock, directory, false);
      return RefuseStillUsed(directory, waitSeconds);
    }
  }
  if (tried == LockTry::Unsupported) {
    // No locks on this file system: the run goes on unlocked and leaves
    // temporary files and records alone, since they may be another run's.
    CloseHomeLock(lock, directory, !shared);
    return true;
  }
  if (tried == LockTry::Failed) {
    const std::string reason = SystemFailureReason();
    CloseHomeLock(lock, directory, false);
    return RefuseUnlocked(directory, reason);
  }
  lockHandle = lock;
  lockDirectory = directory;
  lockMade = !shared;
  if (!shared) {
    RecoverHome(directory);
  } else if (CheckMode()) {
    ForeseeRecovery(directory);
  }
  return true;
}

void HoldReadDirectory(const char* dosDirectory) {
  if (!FilesUnreachable()) Hold(LocateHost((std::string(dosDirectory) + "X").c_str()).directory);
}

void EndHomeRun() {
  if (lockHandle != kNoHostFile) CloseHomeLock(lockHandle, lockDirectory, lockMade);
  lockHandle = kNoHostFile;
  lockDirectory.clear();
  lockMade = false;
  for (const std::string& directory : heldDirectories) HoldDirectory(directory, false);
  heldDirectories.clear();
}
