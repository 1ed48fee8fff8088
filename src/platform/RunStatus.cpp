// The state of a run that the host layer keeps: whether it failed, whether
// files can be reached at all, whether it only checks, and which outputs it
// has written (the directory index follows the same notes).
#include <string>

#include "platform/HostFiles.h"
#include "platform/RunHost.h"

namespace {

bool runFailed = false;
bool unreachable = false;
bool checkMode = false;

}  // namespace

bool FilesUnreachable() { return unreachable; }
void SetFilesUnreachable(bool value) { unreachable = value; }
bool CheckMode() { return checkMode; }
void SetCheckMode(bool on) { checkMode = on; }

void NoteWrittenThisRun(const std::string& hostPath) {
  IndexNameAdded(hostPath);
  IndexNameWritten(hostPath);
}
void NoteRemoved(const std::string& hostPath) {
  IndexNameRemoved(hostPath);
}
bool RemoveNoted(const std::string& hostPath) {
  if (RemoveEntry(hostPath) == FileChange::Failed) return false;
  NoteRemoved(hostPath);
  return true;
}
bool WrittenThisRun(const std::string& hostPath) { return IndexedAsWritten(hostPath); }

void MarkRunFailed() { runFailed = true; }
bool RunFailed() { return runFailed; }
void ResetRunStatus() {
  runFailed = false;
  DropDirectoryIndex();
}
