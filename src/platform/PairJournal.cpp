// The pair journal, the same on every host: the intent record under which a
// pair of outputs is replaced (its bytes, written and read as a file of the
// run's own), settling a pair from it (see PairJournal.h for the steps), and
// the recovery at the start of a run, which completes or undoes the pair
// replacement a killed run left unfinished and removes the temporary files
// of runs that died: only this user's own, which the lock proves dead.
//
// The record is "velquist pair 1\n", then for each pair the five names
// first temporary, first name, first backup (empty when none), second
// temporary and second name, each followed by a NUL byte (a file name holds
// any byte but NUL and the separators), then "end\n". A record of one pair
// is the record of a pair alone. A record without its end, or with names
// that are not of that form, was never complete, so no rename was made
// under it. A complete record that begins "velquist pair " with another
// version was written by another version of Velquist: it is passed over,
// and nothing it may name is removed.
#include "platform/PairJournal.h"

#include <set>
#include <vector>

#include "common/Kinds.h"
#include "report/Complaints.h"
#include "platform/HiddenFiles.h"
#include "platform/HostFiles.h"
#include "platform/NameTable.h"
#include "platform/Platform.h"

namespace {

constexpr char kHeader[] = "velquist pair 1\n";
// What every version's header begins with; the version follows it.
constexpr char kHeaderStart[] = "velquist pair ";
constexpr char kTrailer[] = "end\n";
constexpr std::size_t kFieldCount = 5;
// Five names of at most 255 bytes each for every pair, and more.
constexpr std::size_t kLargestRecord = kPairsPerRecord * kFieldCount * 256 + 64;

// Directories whose record this run passed over: it stays, and no record
// of this run can take its name.
std::set<std::string> passedOver;

std::string Record(const PairIntent& intent) {
  std::string record = kHeader;
  for (const PairNames& pair : intent.pairs) {
    for (const std::string* field :
         {&pair.firstTemporary, &pair.firstName, &pair.firstBackup, &pair.secondTemporary, &pair.secondName}) {
      record += *field;
      record.push_back('\0');
    }
  }
  return record + kTrailer;
}

bool IsBareName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

// The part of a bare name before its extension, and the extension folded.
std::string BaseOf(const std::string& name) { return name.substr(0, name.rfind('.')); }
std::string FoldedExtensionOf(const std::string& name) {
  std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : FoldedName(name.substr(dot));
}

// The names are the two compiled files of a kind that is a pair, of the same
// base: its companion first (a random text file), then its compiled file
// (the index); either may be spelt in any letter case, as a name is resolved.
bool NamesItsOwnPair(const PairNames& pair) {
  for (const KindEntry& kind : kKinds) {
    if (IsPair(kind) && FoldedExtensionOf(pair.firstName) == FoldedName(kind.companion) &&
        FoldedExtensionOf(pair.secondName) == FoldedName(kind.compiled))
      return EqualIgnoringCase(BaseOf(pair.firstName), BaseOf(pair.secondName));
  }
  return false;
}

bool WellFormed(const PairNames& pair) {
  return IsTemporaryName(pair.firstTemporary) && IsBareName(pair.firstName) &&
         (pair.firstBackup.empty() || IsTemporaryName(pair.firstBackup)) && IsTemporaryName(pair.secondTemporary) &&
         IsBareName(pair.secondName);
}

bool Parse(const std::string& record, PairIntent& intent) {
  const std::string header = kHeader, trailer = kTrailer;
  if (record.size() < header.size() + trailer.size() || record.compare(0, header.size(), header) != 0 ||
      record.compare(record.size() - trailer.size(), trailer.size(), trailer) != 0)
    return false;
  std::vector<std::string> fields;
  std::size_t at = header.size();
  std::size_t end = record.size() - trailer.size();
  while (at < end) {
    std::size_t nul = record.find('\0', at);
    if (nul == std::string::npos || nul >= end) return false;
    fields.push_back(record.substr(at, nul - at));
    at = nul + 1;
  }
  if (fields.empty() || fields.size() % kFieldCount != 0) return false;
  intent.pairs.clear();
  for (std::size_t field = 0; field < fields.size(); field += kFieldCount) {
    PairNames pair{fields[field], fields[field + 1], fields[field + 2], fields[field + 3], fields[field + 4]};
    if (!WellFormed(pair)) return false;
    intent.pairs.push_back(std::move(pair));
  }
  return true;
}

// A record of another version of Velquist, complete (it has its end): its
// names may be of another form or meaning, so nothing is settled under it.
// One without its end was cut short, as one of this version is.
bool OfAnotherVersion(const std::string& record) {
  const std::string start = kHeaderStart, trailer = kTrailer;
  const std::size_t lineEnd = record.find('\n');
  return record.compare(0, start.size(), start) == 0 && lineEnd != std::string::npos &&
         record.compare(0, lineEnd + 1, kHeader) != 0 && record.size() >= lineEnd + 1 + trailer.size() &&
         record.compare(record.size() - trailer.size(), trailer.size(), trailer) == 0;
}

// The record as a file of the run's own, above the host's primitives.

// Where the record of a directory is: ".velquist-journal" in it.
std::string JournalPath(const std::string& directory) { return JoinHost(directory, HiddenFileName("journal")); }

// Creates a file that must not be there yet (never through a link), readable
// and writable by its owner alone, writes bytes into it, flushes it to disk
// and closes it. Taken when something stands at the name already, Failed on
// any other failure (a file made may remain).
enum class NewFile { Written, Taken, Failed };
NewFile WriteNewFlushedFile(const std::string& path, const std::string& bytes) {
  bool taken = false;
  HostFile file = CreateNewHostFile(path, NewPurpose::Record, taken);
  if (file == kNoHostFile) return taken ? NewFile::Taken : NewFile::Failed;
  bool written = WriteHostFile(file, bytes.data(), bytes.size()) && FlushHostFile(file);
  return CloseHostFile(file) && written ? NewFile::Written : NewFile::Failed;
}

// Reads into buffer until size bytes are read or the file ends: how many
// were read, or -1 when a read fails.
long long ReadUpTo(HostFile file, char* buffer, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    long long part = ReadHostFile(file, buffer + got, size - got);
    if (part < 0) return -1;
    if (part == 0) break;
    got += static_cast<std::size_t>(part);
  }
  return static_cast<long long>(got);
}

// Reads a regular file of at most limit bytes (limit + 1 are read at most, so
// a longer file shows as longer). Never opens anything but a regular file.
enum class SmallFileRead { Read, Missing, Unreadable };
SmallFileRead ReadSmallFile(const std::string& path, std::size_t limit, std::string& bytes) {
  OpenedFile opened;
  HostFile file = OpenForReading(path, ReadPurpose::Record, opened);
  if (file == kNoHostFile) return opened.missing ? SmallFileRead::Missing : SmallFileRead::Unreadable;
  bytes.assign(limit + 1, '\0');
  const long long got = ReadUpTo(file, bytes.data(), bytes.size());
  if (got < 0) {
    SystemErrorKept kept;  // the read's failure is the one to name
    CloseHostFile(file);
    return SmallFileRead::Unreadable;
  }
  CloseHostFile(file);
  bytes.resize(static_cast<std::size_t>(got));
  return SmallFileRead::Read;
}

// Why the record itself is not trusted; null when it is.
const char* WhyNotTrusted(Trust trust) {
  switch (trust) {
    case Trust::Ours:
    case Trust::Missing:
    case Trust::Unknown:
      return nullptr;
    case Trust::Link:
      return "which is a symbolic link";
    case Trust::NotRegular:
      return "which is no regular file";
    case Trust::OtherOwner:
      return "which another user wrote";
    case Trust::OthersMayWrite:
      return "which others may write";
    case Trust::OtherLinks:
      return "which has other names";
  }
  return nullptr;
}

// A named file is fit for what settling does with it: absent, ours, or one
// that cannot be looked at (settling then stops at it and says so).
bool Fit(Trust trust) { return trust == Trust::Ours || trust == Trust::Missing || trust == Trust::Unknown; }

// Whether the hidden files the record names, and the first name where it
// would be removed, are what this user's runs leave, in the state they are
// in: a temporary file has one link; a backup that goes back over the first
// name has one too, and one that is only removed is a second name of the
// old first file.
bool NamesOwnFiles(const std::string& directory, const PairNames& pair) {
  auto at = [&](const std::string& name) { return JoinHost(directory, name); };
  Trust second = TrustOf(at(pair.secondTemporary), 1, false, at(pair.secondName));
  if (!Fit(second)) return false;
  bool backupGoesBack = false;
  if (second == Trust::Ours) {  // settling undoes the first rename
    Trust first = TrustOf(at(pair.firstTemporary), 1, false, at(pair.firstName));
    if (!Fit(first) && first != Trust::OtherOwner) return false;
    backupGoesBack = first == Trust::Missing || first == Trust::OtherOwner;
    if (backupGoesBack && pair.firstBackup.empty() && !Fit(TrustOf(at(pair.firstName), 1, false))) return false;
  }
  if (pair.firstBackup.empty()) return true;
  return Fit(TrustOf(at(pair.firstBackup), backupGoesBack ? 1 : 0, false, at(pair.firstName)));
}

// Why the pairs a record names are not settled; null when they are.
const char* WhyNotSettled(const PairIntent& intent) {
  for (const PairNames& pair : intent.pairs) {
    if (!NamesItsOwnPair(pair)) return "which names other files than a random pair's";
  }
  for (const PairNames& pair : intent.pairs) {
    if (!NamesOwnFiles(intent.directory, pair)) return "which names files that this user's runs did not make";
  }
  return nullptr;
}

// What the recovery finds. A record is read only when it is a regular file
// of the running user with one link and writable by that user alone; one
// that is not, or that names other files than a random text file and the
// index of the same base in its own directory and hidden files of this
// user's runs, is passed over: why tells the reason ("which another user
// wrote").
enum class IntentState {
  None,        // no record
  Incomplete,  // cut short: no rename was made under it
  Complete,
  Unreadable,
  PassedOver,
  OtherVersion,  // complete, of another version of Velquist: passed over, and its files kept
};
IntentState ReadIntent(const std::string& directory, PairIntent& intent, const char*& why) {
  passedOver.erase(directory);
  why = WhyNotTrusted(TrustOf(JournalPath(directory), 1, true));
  if (why != nullptr) return IntentState::PassedOver;
  std::string record;
  switch (ReadSmallFile(JournalPath(directory), kLargestRecord, record)) {
    case SmallFileRead::Missing:
      return IntentState::None;
    case SmallFileRead::Unreadable:
      return IntentState::Unreadable;
    case SmallFileRead::Read:
      break;
  }
  intent.directory = directory;
  if (OfAnotherVersion(record)) {
    why = "which another version of Velquist wrote";
    return IntentState::OtherVersion;
  }
  if (!Parse(record, intent)) return IntentState::Incomplete;
  why = WhyNotSettled(intent);
  return why == nullptr ? IntentState::Complete : IntentState::PassedOver;
}

// "\n  Passed over <record>, which <why>: nothing was settled", a line that
// fails nothing; the record stays as it is, and the pairs of this run in
// that directory are replaced without a record.
void PassOverRecord(const std::string& directory, const char* why) {
  passedOver.insert(directory);
  ReportCaution("Passed over %s, %s: nothing was settled", VisibleName(JournalPath(directory)).c_str(), why);
}

// Whether the first temporary file of a pair is there. Another user's file
// at its name is not: this run's temporary file was made exclusively, so
// another's there means that it had been renamed into place and the name
// taken since; the pair is settled from this user's own files, and the
// other file is left alone.
Presence FirstTemporaryPresence(const std::string& directory, const PairNames& pair) {
  const std::string path = JoinHost(directory, pair.firstTemporary);
  if (TrustOf(path, 1, false, JoinHost(directory, pair.firstName)) == Trust::OtherOwner) return Presence::Absent;
  return PresenceOf(path);
}

// Removes a file; one that is gone already is no fault.
bool Remove(const std::string& path) {
  if (!RemoveNoted(path)) return false;
  ForgetTemporary(path);
  return true;
}

// Puts the backup back over the name. A backup already gone was put back by
// an earlier attempt.
bool PutBack(const std::string& backup, const std::string& name) {
  FileChange change = RenameReplacing(backup, name);
  if (change != FileChange::Done) return change == FileChange::Missing;
  NoteWrittenThisRun(name);
  return true;
}

// Step 4 undone: the first name gets its old file back, or loses the new one
// when it had none.
bool UndoFirst(const std::string& directory, const PairNames& pair) {
  std::string name = JoinHost(directory, pair.firstName);
  if (pair.firstBackup.empty()) return Remove(name);
  return PutBack(JoinHost(directory, pair.firstBackup), name);
}

// One pair of a record brought to a whole state, its backup removed.
bool SettlePair(const std::string& directory, const PairNames& pair) {
  auto at = [&](const std::string& name) { return JoinHost(directory, name); };
  Presence second = pair.knownPlaced ? Presence::Absent : PresenceOf(at(pair.secondTemporary));
  if (second == Presence::Unknown) return false;
  if (second == Presence::Present) {  // step 5 was not made
    Presence first = FirstTemporaryPresence(directory, pair);
    if (first == Presence::Unknown) return false;
    bool undone = first == Presence::Absent ? UndoFirst(directory, pair) : Remove(at(pair.firstTemporary));
    if (!undone || !Remove(at(pair.secondTemporary))) return false;
  }
  return pair.firstBackup.empty() || Remove(at(pair.firstBackup));
}

// The recovery at the start of a run.

// Removes every temporary file and backup (IsTemporaryName) in directory
// that is a regular file of the running user; a directory, a link, a fifo
// or another user's file of such a name is no file of this user's runs: it
// stays (and is never taken for a source).
void RemoveDeadTemporaries(const std::string& directory) {
  NameTable names;
  if (ListHostDirectory(directory, names) != Listing::Listed) return;
  for (NameId id = 0; id < names.records.size(); ++id) {
    const std::string name(NameAt(names, id));
    if (!IsTemporaryName(name)) continue;
    const std::string path = JoinHost(directory, name);
    if (TrustOf(path, 0, false) == Trust::Ours) RemoveNoted(path);
  }
}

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

IntentWrite WriteIntent(PairIntent& intent) {
  std::string path = JournalPath(intent.directory);
  switch (WriteNewFlushedFile(path, Record(intent))) {
    case NewFile::Written:
      if (FlushDirectoryToDisk(intent.directory)) return IntentWrite::Written;
      break;
    case NewFile::Taken:
      // Never removed: a record of this user's that stands is one that the
      // recovery could not settle, and another user's file is not ours.
      if (passedOver.count(intent.directory) == 0 && TrustOf(path, 1, true) == Trust::Ours) return IntentWrite::Failed;
      intent.recorded = false;
      return IntentWrite::Unrecorded;
    case NewFile::Failed:
      break;
  }
  SystemErrorKept kept;  // the complaint names the failure, not the removal
  RemoveNoted(path);
  return IntentWrite::Failed;
}

PairOutcome SettleIntent(const PairIntent& intent) {
  bool settled = true;
  for (const PairNames& pair : intent.pairs) settled = SettlePair(intent.directory, pair) && settled;
  if (!settled) return PairOutcome::Unfinished;
  // What was renamed and removed is on disk before the record goes.
  if (!FlushDirectoryToDisk(intent.directory)) return PairOutcome::Unfinished;
  if (intent.recorded && !Remove(JournalPath(intent.directory))) return PairOutcome::Unfinished;
  return PairOutcome::Settled;
}

void ComplainUnsettled(const PairIntent& intent) {
  for (const PairNames& pair : intent.pairs) {
    ReportFailure("Cannot finish replacing %s and %s together%s",
                  VisibleName(JoinHost(intent.directory, pair.firstName)).c_str(),
                  VisibleName(JoinHost(intent.directory, pair.secondName)).c_str(),
                  intent.recorded ? "; the next run tries again" : "");
  }
}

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
