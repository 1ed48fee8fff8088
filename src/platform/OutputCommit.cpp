// The commit of outputs, the same on every host: a finished temporary file
// moved over its name, alone, or as a pair that only makes sense together,
// replaced under an intent record (PairJournal.h) so that whatever happens,
// a kill included, both old files stay or both new ones replace them. A
// commit hands its output to the step's batch (HeldOutputs.cpp), which
// settles it with the steps below. Each host gives the steps of
// OutputFile.h.
#include "report/Complaints.h"
#include "platform/HeldOutputs.h"
#include "platform/HiddenFiles.h"
#include "platform/HostFiles.h"
#include "platform/OutputFile.h"
#include "platform/PairJournal.h"

namespace {

// A second name for the file at path: a hard link, or where the file system
// has no links a copy, which serves as well once it is on disk, before the
// record counts on it.
bool MakeBackupName(const std::string& path, const std::string& backup, bool& nameTaken) {
  const LinkMade link = MakeHardLink(path, backup);
  nameTaken = link == LinkMade::Taken;
  if (link != LinkMade::Unsupported) return link == LinkMade::Made;
  switch (CopyToNewName(path, backup)) {
    case CopyMade::Flushed: return true;
    case CopyMade::NotFlushed: RemoveNoted(backup); return false;
    case CopyMade::Failed: return false;
  }
  return false;
}

// True, with backup empty, when no file is there; false when there is one
// and no backup can be made.
bool BackUpOldFile(const std::string& path, const std::string& directory, std::string& backup) {
  switch (NameKnownAbsent(path) ? Presence::Absent : PresenceOf(path)) {
    case Presence::Absent: return true;
    case Presence::Unknown: return false;
    case Presence::Present: break;
  }
  // A second name for the file at path, so that it can be given back.
  backup = MakeUnderFreshName(directory, [&](const std::string& name, bool& taken) {
    return MakeBackupName(path, name, taken);
  });
  return !backup.empty();
}

// Step 2 of a pair replacement: the backup of its old first file, and its
// names for the record. False when no backup can be made.
bool PreparePair(const HeldPair& pair, const std::string& directory, PairNames& names) {
  names.firstTemporary = BaseName(pair.first->tempPath);
  names.firstName = BaseName(pair.first->finalPath);
  names.secondTemporary = BaseName(pair.second->tempPath);
  names.secondName = BaseName(pair.second->finalPath);
  std::string backup;
  if (!BackUpOldFile(pair.first->finalPath, directory, backup)) return false;
  if (!backup.empty()) names.firstBackup = BaseName(backup);
  return true;
}

// The temporary file moved over the output's name, and the name noted as
// written in this run; false when it cannot be moved.
bool MoveIntoPlace(OutputFile* file) {
  if (RenameReplacing(file->tempPath, file->finalPath) != FileChange::Done) return false;
  ForgetTemporary(file->tempPath);
  NoteWrittenThisRun(file->finalPath);
  return true;
}

// A pair that is not begun: its first file named, its second one removed
// quietly.
void GiveUpPair(HeldPair& pair) {
  Abandon(pair.first);
  RemoveTemporary(pair.second);
}

// Steps 4 and 5 of one pair; the reason of a failed rename is kept.
void RenamePair(HeldPair& pair) {
  pair.firstPlaced = MoveIntoPlace(pair.first);
  pair.reason = pair.firstPlaced ? std::string() : SystemFailureReason();
  pair.placed = pair.firstPlaced && MoveIntoPlace(pair.second);
  if (pair.firstPlaced && !pair.placed) pair.reason = SystemFailureReason();
}

// The rights of an output's new file, from one look at the file it
// replaces (never through a link: nothing is ever taken from what a link
// points to); none where the index knows the name to be free. Where files
// have no owners (Windows) the attributes of whatever stands there pass on.
// Else a regular file that is replaced passes on its permission bits alone
// (never setuid, setgid or sticky) and, when root runs, its owner and
// group, so an editor's files stay their user's. Another user keeps the
// group too where the system lets it (a member of that group), as sed -i
// does; where it does not, the new file is of the user's group, which gets
// no read or write bit that it did not have on the old file. A symbolic
// link, or no file at all, gives a new file the usual rights, unless it was
// made with them (modeGiven). Rights the new file has already are not set
// again.
constexpr std::uint32_t kPermissionBits = 0777;
constexpr std::uint32_t kGroupReadWrite = 0060;

bool GiveReplacedRights(OutputFile* file) {
  EntryFacts replaced;
  replaced.kind = EntryKind::Missing;
  if (!NameKnownAbsent(file->finalPath)) replaced = LookAtName(file->finalPath);
  const bool there = replaced.kind != EntryKind::Missing && replaced.kind != EntryKind::Unknown;
  if (!HostCapabilitiesOf().hasOwners) {
    return GiveRights(file, there ? RightsChange{RightsChange::What::Rights, replaced.rights} : RightsChange{});
  }
  if (replaced.kind != EntryKind::Regular) return (!there && file->modeGiven) || GiveRights(file, {});
  std::uint32_t mode = replaced.rights & kPermissionBits;
  if (RunsAsRoot()) {
    if (!GiveRights(file, {RightsChange::What::OwnerAndGroup, 0, replaced.ownerId, replaced.groupId})) return false;
  } else {
    FileStamp made;
    if (!LookAtFile(file->host, made)) return false;
    if (made.groupId != replaced.groupId && !GiveRights(file, {RightsChange::What::Group, 0, 0, replaced.groupId}))
      mode &= ~kGroupReadWrite;
    else if (made.rights == mode)
      return true;
  }
  return GiveRights(file, {RightsChange::What::Rights, mode});
}

}  // namespace

bool ReadyToHold(OutputFile* file) {
  FlushOutput(file);
  if (!file->failed && NameCanBeReplaced(file)) return true;
  file->reason = FailureReasonOf(file);
  return false;
}

// On a failure the reason is kept with the output, as the calls that
// follow may change the system's.
bool ReadyToFlush(OutputFile* file) {
  if (PrepareFlush(file)) return true;
  file->reason = FailureReasonOf(file);
  return false;
}

// The file is closed either way.
bool ReadyToMove(OutputFile* file, bool flushed) {
  const bool ready = FinishAfterFlush(file, flushed);
  file->host = kNoHostFile;
  if (ready) return true;
  file->reason = FailureReasonOf(file);
  return false;
}

// The temporary file of an output that failed removed (closed first when it
// is still open), with its complaint and the reason of its failure (taken
// before the removal).
void Abandon(OutputFile* file) {
  const std::string reason = FailureReasonOf(file);
  RemoveTemporary(file);
  ComplainUnwritable(file->finalPath, reason);
}

bool PlaceSingle(OutputFile* file) {
  if (MoveIntoPlace(file)) {
    MakeDurableLater(file);
    return true;
  }
  Abandon(file);
  return false;
}

// Steps 2 to 6 for the pairs of one directory, with all their temporary
// files complete and on disk and the fatal signals waiting; a kill is
// settled by the next run.
void ReplacePairs(const std::string& directory, std::vector<HeldPair*>& pairs) {
  PairIntent intent;
  intent.directory = directory;
  std::vector<HeldPair*> begun;
  for (HeldPair* pair : pairs) {
    PairNames names;
    if (DirectoryOf(pair->second->finalPath) != directory || !PreparePair(*pair, directory, names)) {
      GiveUpPair(*pair);
      continue;
    }
    intent.pairs.push_back(names);
    begun.push_back(pair);
  }
  if (begun.empty()) return;
  if (WriteIntent(intent) == IntentWrite::Failed) {
    const std::string reason = SystemFailureReason();
    for (std::size_t at = 0; at < begun.size(); ++at) {
      if (!intent.pairs[at].firstBackup.empty()) RemoveNoted(JoinHost(directory, intent.pairs[at].firstBackup));
      begun[at]->first->reason = reason;
      GiveUpPair(*begun[at]);
    }
    return;
  }
  for (std::size_t at = 0; at < begun.size(); ++at) {
    RenamePair(*begun[at]);
    intent.pairs[at].knownPlaced = begun[at]->placed;
  }
  PairOutcome outcome = SettleIntent(intent);
  for (HeldPair* pair : begun) {
    if (!pair->firstPlaced) {
      ComplainUnwritable(pair->first->finalPath, pair->reason);
    } else if (!pair->placed) {
      ComplainUnwritable(pair->second->finalPath, pair->reason);
    }
  }
  if (outcome == PairOutcome::Unfinished) ComplainUnsettled(intent);
}

namespace {
bool lastCommitKeptOld = false;

// Under --strict, the outputs of a source with complaints are dropped and
// the old files stay as they are.
bool KeptOld(OutputFile* first, OutputFile* second) {
  lastCommitKeptOld = StrictKeepsOldOutputs();
  if (!lastCommitKeptOld) return false;
  DiscardOutput(first);
  DiscardOutput(second);
  return true;
}
}  // namespace

bool LastCommitKeptOld() { return lastCommitKeptOld; }

bool CommitOutput(OutputFile* file) {
  BeginCommit();
  if (KeptOld(file, nullptr)) return true;
  if (!file->nowhere && !file->toStandardOutput) SettleIfHeld(file->finalPath);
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
    bool written = file->streaming ? !file->failed : WriteHostFile(file->host, file->memory.data(), file->memory.size());
    if (file->closeStream) written = CloseHostFile(file->host) && written;
    if (!written) ComplainUnwritable(file->finalPath);
    delete file;
    return written;
  }
  MakeTemporaryNow(file);  // a deferred output that differs: a failure is kept and said by the hold
  return HoldOutput(file, nullptr);
}

bool CommitOutputPair(OutputFile* first, OutputFile* second) {
  BeginCommit();
  if (KeptOld(first, second)) return true;
  if (!first->nowhere) {
    SettleIfHeld(first->finalPath);
    SettleIfHeld(second->finalPath);
  }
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
  MakeTemporaryNow(first);
  MakeTemporaryNow(second);
  return HoldOutput(first, second);
}

bool PrepareFlush(OutputFile* file) {
  FlushOutput(file);
  return !file->failed && (HostCapabilitiesOf().rightsAfterClose || GiveReplacedRights(file));
}

bool FinishAfterFlush(OutputFile* file, bool flushed) {
  const bool closed = CloseHostFile(file->host) && flushed;
  return closed && (!HostCapabilitiesOf().rightsAfterClose || GiveReplacedRights(file));
}
