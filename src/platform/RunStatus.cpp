// The state of a run that the host layer keeps: whether it failed, whether
// files can be reached at all, whether it only checks, and which outputs it
// has written (the directory index follows the same notes).
#include <map>
#include <set>
#include <string>

#include "platform/HostFiles.h"
#include "platform/RunHost.h"

namespace {

bool runFailed = false;
bool unreachable = false;
bool checkMode = false;

// The outputs written in this run, by directory (DirectoryOf) and name
// (BaseName), so that a directory's path is kept once and not with every
// output in it. A name that differs from one of them only in case is a file
// of its own, not that output again: sources "X.RAN" and "x.ran" give
// "X.RLN" and "x.RLN", and neither replaces the other.
std::map<std::string, std::set<std::string>> writtenThisRun;

}  // namespace

bool FilesUnreachable() { return unreachable; }
void SetFilesUnreachable(bool value) { unreachable = value; }
bool CheckMode() { return checkMode; }
void SetCheckMode(bool on) { checkMode = on; }

void NoteWrittenThisRun(const std::string& hostPath) {
  writtenThisRun[DirectoryOf(hostPath)].insert(BaseName(hostPath));
  IndexNameAdded(hostPath);
}
void NoteRemoved(const std::string& hostPath) {
  auto directory = writtenThisRun.find(DirectoryOf(hostPath));
  if (directory != writtenThisRun.end()) directory->second.erase(BaseName(hostPath));
  IndexNameRemoved(hostPath);
}
bool RemoveNoted(const std::string& hostPath) {
  if (RemoveEntry(hostPath) == FileChange::Failed) return false;
  NoteRemoved(hostPath);
  return true;
}
bool WrittenThisRun(const std::string& hostPath) {
  auto directory = writtenThisRun.find(DirectoryOf(hostPath));
  return directory != writtenThisRun.end() && directory->second.count(BaseName(hostPath)) != 0;
}

void MarkRunFailed() { runFailed = true; }
bool RunFailed() { return runFailed; }
void ResetRunStatus() {
  runFailed = false;
  writtenThisRun.clear();
  DropDirectoryIndex();
}
