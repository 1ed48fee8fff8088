// Recovery at the start of a run on a POSIX host: the pair replacement a
// killed run left unfinished is completed or undone, and the temporary files
// of runs that died are removed.
#include "platform/posix/HomeRecovery.h"

#include <sys/stat.h>

#include <cerrno>
#include <vector>

#include "platform/Complaints.h"
#include "platform/HostFiles.h"
#include "platform/Platform.h"
#include "platform/posix/PairJournal.h"
#include "platform/posix/SystemCalls.h"
#include "platform/posix/Temporaries.h"

namespace {

// Temporary files and backup links are never directories; a directory of
// such a name is not ours and stays. One that cannot be removed stays too:
// it is no file of the user's, and never taken for a source.
void RemoveDeadTemporaries(const std::string& directory) {
  std::vector<std::string> dead;
  DIR* handle = SysOpenDirectory(directory.c_str());
  if (handle == nullptr) return;
  while (dirent* entry = SysReadDirectory(handle)) {
    if (IsTemporaryName(entry->d_name)) dead.push_back(JoinHost(directory, entry->d_name));
  }
  SysCloseDirectory(handle);
  for (const std::string& path : dead) {
    struct stat info;
    if (SysLstat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) continue;
    if (SysUnlink(path.c_str()) == 0) NoteRemoved(path);
  }
}

// True when nothing of an earlier pair replacement is left to settle.
bool SettleEarlierPair(const std::string& directory) {
  PairIntent intent;
  switch (ReadIntent(directory, intent)) {
    case IntentState::None:
      return true;
    case IntentState::Incomplete:
      // Cut short while being written, before any rename: nothing to undo.
      if (SysUnlink(JournalPath(directory).c_str()) == 0 || errno == ENOENT) {
        NoteRemoved(JournalPath(directory));
        return true;
      }
      ReportFailure("Cannot delete %s", VisibleName(JournalPath(directory)).c_str());
      return false;
    case IntentState::Unreadable:
      ReportFailure("Cannot read %s", VisibleName(JournalPath(directory)).c_str());
      return false;
    case IntentState::Complete:
      if (SettleIntent(intent) != PairOutcome::Unfinished) return true;
      ComplainUnsettled(intent);
      return false;
  }
  return false;
}

}  // namespace

void RecoverHome(const std::string& directory) {
  if (SettleEarlierPair(directory)) RemoveDeadTemporaries(directory);
}
