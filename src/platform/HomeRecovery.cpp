// Recovery at the start of a run: the pair replacement a killed run left
// unfinished is completed or undone, and the temporary files of runs that
// died are removed (RemoveDeadTemporaries): only this user's
// own, which the lock proves dead.
#include "report/Complaints.h"
#include "platform/HostFiles.h"
#include "platform/PairJournal.h"
#include "platform/Platform.h"

namespace {

// True when nothing of an earlier pair replacement is left to settle and
// the hidden files of dead runs may go.
bool SettleEarlierPair(const std::string& directory) {
  PairIntent intent;
  const char* why = nullptr;
  switch (ReadIntent(directory, intent, why)) {
    case IntentState::None:
      return true;
    case IntentState::Incomplete:
      // Cut short while being written, before any rename: nothing to undo.
      if (RemoveNoted(JournalPath(directory))) return true;
      ReportFailure("Cannot delete %s", VisibleName(JournalPath(directory)).c_str());
      return false;
    case IntentState::PassedOver:
      // Not this user's to settle: it stays, and so does everything it
      // names that is not this user's.
      PassOverRecord(directory, why);
      return true;
    case IntentState::OtherVersion:
      // Its names cannot be told, so no hidden file goes: a pair it
      // names half replaced keeps what could make it whole.
      PassOverRecord(directory, why);
      return false;
    case IntentState::Unreadable: {
      const std::string reason = SystemFailureReason();
      ReportFailure("Cannot read %s%s%s", VisibleName(JournalPath(directory)).c_str(), reason.empty() ? "" : ": ",
                    reason.c_str());
      return false;
    }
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

void ForeseeRecovery(const std::string& directory) {
  PairIntent intent;
  const char* why = nullptr;
  if (ReadIntent(directory, intent, why) != IntentState::Complete) return;
  for (const PairNames& pair : intent.pairs) {
    // Parted: its new index was never renamed into place.
    if (PresenceOf(JoinHost(directory, pair.secondTemporary)) != Presence::Present) continue;
    ReportCaution("%s and %s are half replaced: the next run that writes here makes them whole",
                  VisibleName(JoinHost(directory, pair.firstName)).c_str(),
                  VisibleName(JoinHost(directory, pair.secondName)).c_str());
  }
}
