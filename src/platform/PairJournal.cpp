// The intent record of a pair replacement, the same on every host: its
// bytes, and settling a pair from it (see PairJournal.h for the steps).
//
// The record is "velquist pair 1\n", then the five names first temporary,
// first name, first backup (empty when none), second temporary and second
// name, each followed by a NUL byte (a file name holds any byte but NUL and
// the separators), then "end\n". A record without its end, or with names
// that are not of that form, was never complete, so no rename was made
// under it.
#include "platform/PairJournal.h"

#include <vector>

#include "platform/Complaints.h"
#include "platform/HiddenFiles.h"
#include "platform/HostFiles.h"
#include "platform/JournalFiles.h"
#include "platform/Platform.h"

namespace {

constexpr char kJournalName[] = ".velquist-journal";
constexpr char kHeader[] = "velquist pair 1\n";
constexpr char kTrailer[] = "end\n";
constexpr std::size_t kFieldCount = 5;
constexpr std::size_t kLargestRecord = 4096;  // five names of at most 255 bytes and more

std::string Record(const PairIntent& intent) {
  std::string record = kHeader;
  for (const std::string* field : {&intent.firstTemporary, &intent.firstName, &intent.firstBackup,
                                   &intent.secondTemporary, &intent.secondName}) {
    record += *field;
    record.push_back('\0');
  }
  return record + kTrailer;
}

bool IsBareName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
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
  if (fields.size() != kFieldCount) return false;
  intent.firstTemporary = fields[0];
  intent.firstName = fields[1];
  intent.firstBackup = fields[2];
  intent.secondTemporary = fields[3];
  intent.secondName = fields[4];
  return IsTemporaryName(intent.firstTemporary) && IsBareName(intent.firstName) &&
         (intent.firstBackup.empty() || IsTemporaryName(intent.firstBackup)) &&
         IsTemporaryName(intent.secondTemporary) && IsBareName(intent.secondName);
}

// Removes a file; one that is gone already is no fault.
bool Remove(const std::string& path) {
  if (RemoveEntry(path) == FileChange::Failed) return false;
  ForgetTemporary(path);
  NoteRemoved(path);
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
bool UndoFirst(const PairIntent& intent) {
  std::string name = JoinHost(intent.directory, intent.firstName);
  if (intent.firstBackup.empty()) return Remove(name);
  return PutBack(JoinHost(intent.directory, intent.firstBackup), name);
}

}  // namespace

std::string JournalPath(const std::string& directory) { return JoinHost(directory, kJournalName); }

bool WriteIntent(const PairIntent& intent) {
  std::string path = JournalPath(intent.directory);
  if (WriteNewFlushedFile(path, Record(intent)) && FlushDirectoryToDisk(intent.directory)) return true;
  SystemErrorKept kept;  // the complaint names the failure, not the removal
  if (RemoveEntry(path) == FileChange::Done) NoteRemoved(path);
  return false;
}

IntentState ReadIntent(const std::string& directory, PairIntent& intent) {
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
  return Parse(record, intent) ? IntentState::Complete : IntentState::Incomplete;
}

PairOutcome SettleIntent(const PairIntent& intent) {
  auto at = [&](const std::string& name) { return JoinHost(intent.directory, name); };
  Presence second = PresenceOf(at(intent.secondTemporary));
  if (second == Presence::Unknown) return PairOutcome::Unfinished;
  bool undo = second == Presence::Present;  // step 5 was not made
  if (undo) {
    Presence first = PresenceOf(at(intent.firstTemporary));
    if (first == Presence::Unknown) return PairOutcome::Unfinished;
    bool undone = first == Presence::Absent ? UndoFirst(intent) : Remove(at(intent.firstTemporary));
    if (!undone || !Remove(at(intent.secondTemporary))) return PairOutcome::Unfinished;
  }
  if (!intent.firstBackup.empty() && !Remove(at(intent.firstBackup))) return PairOutcome::Unfinished;
  // What was renamed and removed is on disk before the record goes.
  if (!FlushDirectoryToDisk(intent.directory) || !Remove(JournalPath(intent.directory))) return PairOutcome::Unfinished;
  return undo ? PairOutcome::Restored : PairOutcome::Replaced;
}

void ComplainUnsettled(const PairIntent& intent) {
  ReportFailure("Cannot finish replacing %s and %s together; the next run tries again",
                VisibleName(JoinHost(intent.directory, intent.firstName)).c_str(),
                VisibleName(JoinHost(intent.directory, intent.secondName)).c_str());
}
