// The commit of outputs, the same on every host: a finished temporary file
// moved over its name, alone, or as a pair that only makes sense together,
// replaced under an intent record (PairJournal.h) so that whatever happens,
// a kill included, both old files stay or both new ones replace them. Each
// host gives the steps (OutputFile.h).
#include "platform/HiddenFiles.h"
#include "platform/HostFiles.h"
#include "platform/OutputFile.h"
#include "platform/PairJournal.h"
#include "platform/UnchangedOutput.h"

namespace {

constexpr int kBackupNameAttempts = 100;

// Holds the fatal signals for the length of a scope.
struct FatalSignalsHeld {
  FatalSignalsHeld() { HoldFatalSignals(); }
  ~FatalSignalsHeld() { ReleaseFatalSignals(); }
  FatalSignalsHeld(const FatalSignalsHeld&) = delete;
  FatalSignalsHeld& operator=(const FatalSignalsHeld&) = delete;
};

// Removes the temporary file of an output that failed, with its complaint
// and the reason of its failure (taken before the removal).
void Abandon(OutputFile* file) {
  const std::string reason = FailureReasonOf(file);
  RemoveTemporary(file);
  ComplainUnwritable(file->finalPath, reason);
}

// Everything of a commit but the move; on a failure its reason is kept with
// the output, as the calls that follow may change the system's.
bool ReadyToMove(OutputFile* file) {
  if (FinishWriting(file) && NameCanBeReplaced(file)) return true;
  file->reason = FailureReasonOf(file);
  return false;
}

// A second name for the file at path, so that it can be given back. Empty
// when none can be made.
std::string MakeBackup(const std::string& path, const std::string& directory) {
  for (int attempt = 0; attempt < kBackupNameAttempts; ++attempt) {
    std::string backup = NewTemporaryPath(directory);
    bool taken = false;
    if (MakeBackupName(path, backup, taken)) return backup;
    if (!taken) break;
  }
  return {};
}

// True, with backup empty, when no file is there; false when there is one
// and no backup can be made.
bool BackUpOldFile(const std::string& path, const std::string& directory, std::string& backup) {
  switch (PresenceOf(path)) {
    case Presence::Absent: return true;
    case Presence::Unknown: return false;
    case Presence::Present: break;
  }
  backup = MakeBackup(path, directory);
  return !backup.empty();
}

// Steps 2 and 3 of a pair replacement: the backup of the old first file and
// the record.
bool PreparePair(const OutputFile* first, const OutputFile* second, PairIntent& intent) {
  intent.directory = DirectoryOf(first->finalPath);
  if (DirectoryOf(second->finalPath) != intent.directory) return false;
  intent.firstTemporary = BaseName(first->tempPath);
  intent.firstName = BaseName(first->finalPath);
  intent.secondTemporary = BaseName(second->tempPath);
  intent.secondName = BaseName(second->finalPath);
  std::string backup;
  if (!BackUpOldFile(first->finalPath, intent.directory, backup)) return false;
  if (!backup.empty()) intent.firstBackup = BaseName(backup);
  if (WriteIntent(intent) != IntentWrite::Failed) return true;
  SystemErrorKept kept;
  if (!backup.empty()) RemoveBackup(backup);
  return false;
}

// Steps 2 to 6, with both temporary files complete. The fatal signals wait
// meanwhile; a kill is settled by the next run.
bool ReplacePair(OutputFile* first, OutputFile* second) {
  FatalSignalsHeld held;
  PairIntent intent;
  if (!PreparePair(first, second, intent)) {
    Abandon(first);
    RemoveTemporary(second);
    return false;
  }
  bool firstPlaced = MoveIntoPlace(first);
  std::string reason = firstPlaced ? std::string() : SystemFailureReason();
  bool secondPlaced = firstPlaced && MoveIntoPlace(second);
  if (firstPlaced && !secondPlaced) reason = SystemFailureReason();
  PairOutcome outcome = SettleIntent(intent);
  if (!firstPlaced) {
    ComplainUnwritable(first->finalPath, reason);
  } else if (!secondPlaced) {
    ComplainUnwritable(second->finalPath, reason);
  }
  if (outcome == PairOutcome::Unfinished) ComplainUnsettled(intent);
  return secondPlaced;
}

}  // namespace

bool MoveIntoPlace(OutputFile* file) {
  if (RenameReplacing(file->tempPath, file->finalPath) != FileChange::Done) return false;
  ForgetTemporary(file->tempPath);
  NoteWrittenThisRun(file->finalPath);
  return true;
}

bool CommitOutput(OutputFile* file) {
  if (LeaveUnchangedOutput(file)) {
    delete file;
    return true;
  }
  if (file->nowhere) {
    CommitNowhere(file);
    return true;
  }
  if (file->toStandardOutput) {
    FlushOutput(file);
    ConsoleFlush();
    const bool written = WriteHostFile(file->host, file->memory.data(), file->memory.size());
    if (!written) ComplainUnwritable(file->finalPath);
    delete file;
    return written;
  }
  bool ok = ReadyToMove(file) && MoveIntoPlace(file);
  if (ok) {
    MakeDurableLater(file);
  } else {
    Abandon(file);
  }
  delete file;
  return ok;
}

bool CommitOutputPair(OutputFile* first, OutputFile* second) {
  if (LeaveUnchangedPair(first, second)) {
    delete first;
    delete second;
    return true;
  }
  if (first->nowhere && second->nowhere) {
    CommitNowhere(first);
    CommitNowhere(second);
    return true;
  }
  bool firstReady = ReadyToMove(first);
  bool secondReady = ReadyToMove(second);
  bool placed = false;
  if (firstReady && secondReady) {
    placed = ReplacePair(first, second);
  } else {
    // Neither replaces its old file: each that failed is named, a good one
    // goes quietly.
    if (firstReady) {
      RemoveTemporary(first);
    } else {
      Abandon(first);
    }
    if (secondReady) {
      RemoveTemporary(second);
    } else {
      Abandon(second);
    }
  }
  delete first;
  delete second;
  return placed;
}
