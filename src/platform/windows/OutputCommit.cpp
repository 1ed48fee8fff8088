// The commit of outputs on a Windows host: the temporary file flushed to
// disk, given the attributes of the file it replaces and moved over its name
// (MoveFileExW, replacing and writing through, so the move is on disk when it
// returns); alone, or as a pair that only makes sense together, replaced
// under an intent record (PairJournal.h) so that whatever happens, a kill
// included, both old files stay or both new ones replace them. A read-only
// or locked old file cannot be replaced: it stays as it was.
#include "platform/HostFiles.h"
#include "platform/OutputFile.h"
#include "platform/PairJournal.h"
#include "platform/windows/SystemCalls.h"
#include "platform/windows/Temporaries.h"
#include "platform/windows/WideNames.h"

namespace {

constexpr int kBackupNameAttempts = 100;

// The attributes a replaced file keeps; read-only is not among them, since a
// read-only file is never replaced.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// The attributes of the new file: those of the file it replaces, and the
// archive attribute of a file changed since the last backup.
DWORD AttributesForNewFile(const std::string& finalPath) {
  WIN32_FILE_ATTRIBUTE_DATA info;
  DWORD kept = SysGetAttributes(WidePath(finalPath).c_str(), &info) ? info.dwFileAttributes & kKeptAttributes : 0;
  return kept | FILE_ATTRIBUTE_ARCHIVE;
}

// Everything of a commit but the move: the rest written, the data on disk,
// the file closed and given its attributes (the temporary file is hidden
// until then). False on any failure.
bool FinishWriting(OutputFile* file) {
  FlushOutput(file);
  bool ok = !file->failed && SysFlush(file->host);
  ok = SysCloseHandle(file->host) && ok;
  return ok && SysSetAttributes(WidePath(file->tempPath).c_str(), AttributesForNewFile(file->finalPath));
}

bool MoveIntoPlace(OutputFile* file) {
  if (!SysMoveReplacing(WidePath(file->tempPath).c_str(), WidePath(file->finalPath).c_str())) return false;
  ForgetTemporary(file->tempPath);
  NoteWrittenThisRun(file->finalPath);
  return true;
}

void RemoveTemporary(OutputFile* file) {
  if (SysDeleteFile(WidePath(file->tempPath).c_str())) NoteRemoved(file->tempPath);
  ForgetTemporary(file->tempPath);
}

// Removes the temporary file of an output that failed, with its complaint.
void Abandon(OutputFile* file) {
  RemoveTemporary(file);
  ComplainUnwritable(file->finalPath);
}

// A directory of the output's name, a read-only file, or a file that another
// program holds open without letting it go (the editor, say): the move could
// only fail. Asked of both outputs of a pair before either is moved.
bool NameCannotBeReplaced(const OutputFile* file) {
  std::wstring wide = WidePath(file->finalPath);
  WIN32_FILE_ATTRIBUTE_DATA info;
  if (!SysGetAttributes(wide.c_str(), &info)) return false;  // a new file
  if ((info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) return true;
  HANDLE old = SysOpenFile(wide.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0);
  if (old == INVALID_HANDLE_VALUE) return !FileIsMissing(GetLastError());
  SysCloseHandle(old);
  return false;
}

// A file system without links (FAT, exFAT) answers a link so.
bool LinksUnsupported(DWORD error) {
  return error == ERROR_INVALID_FUNCTION || error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_PARAMETER;
}

// A copy of path as backup, on disk before the record counts on it.
bool CopyBackup(const std::string& path, const std::string& backup) {
  std::wstring wide = WidePath(backup);
  if (!SysCopy(WidePath(path).c_str(), wide.c_str())) return false;
  HANDLE copy = SysOpenFile(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, 0);
  bool flushed = copy != INVALID_HANDLE_VALUE && SysFlush(copy);
  if (copy != INVALID_HANDLE_VALUE) flushed = SysCloseHandle(copy) && flushed;
  if (flushed) return true;
  if (SysDeleteFile(wide.c_str())) NoteRemoved(backup);
  return false;
}

// A second name for the file at path (a hard link, or a copy where the file
// system has no links), so that it can be given back. Empty when none can be
// made.
std::string MakeBackup(const std::string& path, const std::string& directory) {
  for (int attempt = 0; attempt < kBackupNameAttempts; ++attempt) {
    std::string backup = NewTemporaryPath(directory);
    if (SysLink(WidePath(path).c_str(), WidePath(backup).c_str())) return backup;
    DWORD error = GetLastError();
    if (LinksUnsupported(error)) return CopyBackup(path, backup) ? backup : std::string();
    if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) break;
  }
  return {};
}

// Steps 2 and 3 of a pair replacement: the backup and the record.
bool PreparePair(const OutputFile* first, const OutputFile* second, PairIntent& intent) {
  intent.directory = DirectoryOf(first->finalPath);
  if (DirectoryOf(second->finalPath) != intent.directory) return false;
  intent.firstTemporary = BaseName(first->tempPath);
  intent.firstName = BaseName(first->finalPath);
  intent.secondTemporary = BaseName(second->tempPath);
  intent.secondName = BaseName(second->finalPath);
  std::string backup;
  WIN32_FILE_ATTRIBUTE_DATA info;
  if (SysGetAttributes(WidePath(first->finalPath).c_str(), &info)) {
    backup = MakeBackup(first->finalPath, intent.directory);
    if (backup.empty()) return false;
    intent.firstBackup = BaseName(backup);
  } else if (!FileIsMissing(GetLastError())) {
    return false;
  }
  if (WriteIntent(intent)) return true;
  if (!backup.empty() && SysDeleteFile(WidePath(backup).c_str())) NoteRemoved(backup);
  return false;
}

// Steps 2 to 6, with both temporary files complete. The console control
// handler waits meanwhile, so it never removes a temporary file that the
// record still counts on; a kill is settled by the next run.
bool ReplacePair(OutputFile* first, OutputFile* second) {
  FatalSignalsHeld held;
  PairIntent intent;
  if (!PreparePair(first, second, intent)) {
    Abandon(first);
    RemoveTemporary(second);
    return false;
  }
  bool firstPlaced = MoveIntoPlace(first);
  bool secondPlaced = firstPlaced && MoveIntoPlace(second);
  PairOutcome outcome = SettleIntent(intent);
  if (!firstPlaced) {
    ComplainUnwritable(first->finalPath);
  } else if (!secondPlaced) {
    ComplainUnwritable(second->finalPath);
  }
  if (outcome == PairOutcome::Unfinished) ComplainUnsettled(intent);
  return secondPlaced;
}

}  // namespace

bool CommitOutput(OutputFile* file) {
  if (file->nowhere) {
    CommitNowhere(file);
    return true;
  }
  bool ok = FinishWriting(file) && !NameCannotBeReplaced(file) && MoveIntoPlace(file);
  if (!ok) Abandon(file);
  delete file;
  return ok;
}

bool CommitOutputPair(OutputFile* first, OutputFile* second) {
  if (first->nowhere && second->nowhere) {
    CommitNowhere(first);
    CommitNowhere(second);
    return true;
  }
  bool firstReady = FinishWriting(first) && !NameCannotBeReplaced(first);
  bool secondReady = FinishWriting(second) && !NameCannotBeReplaced(second);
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

// Every rename into place is written through to disk by MoveFileExW itself,
// so no directory is left to flush.
void FlushRenamedDirectories() {}
