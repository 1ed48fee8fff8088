// The commit of outputs on a POSIX host: the temporary file given its mode
// (and, for root, its owner), flushed to disk and renamed over its name, then
// the directory flushed; alone, or as a pair that only makes sense together,
// replaced under an intent record (PairJournal.h) so that whatever happens,
// a kill included, both old files stay or both new ones replace them.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "platform/Complaints.h"
#include "platform/HostFiles.h"
#include "platform/OutputFile.h"
#include "platform/PairJournal.h"
#include "platform/posix/SystemCalls.h"
#include "platform/posix/Temporaries.h"

namespace {

constexpr int kBackupNameAttempts = 100;

std::string BaseName(const std::string& hostPath) { return hostPath.substr(hostPath.rfind('/') + 1); }

// A regular file that is replaced passes on its permission bits alone (never
// setuid, setgid or sticky) and, when root runs, its owner and group, so an
// editor's files stay their user's. A symbolic link, or no file at all, gives
// a new file of the usual mode: 0666 less the umask. lstat, not stat: nothing
// is ever taken from what a link points to.
bool SetModeAndOwner(OutputFile* file) {
  struct stat info;
  bool replacesRegular = SysLstat(file->finalPath.c_str(), &info) == 0 && S_ISREG(info.st_mode);
  if (replacesRegular && geteuid() == 0 && SysChangeOwner(file->host, info.st_uid, info.st_gid) != 0) return false;
  mode_t mode = 0;
  if (replacesRegular) {
    mode = info.st_mode & 0777;
  } else {
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  return SysChangeMode(file->host, mode) == 0;
}

// Everything of a commit but the rename: the rest written, mode and owner
// set, the data on disk and the file closed. False on any failure.
bool FinishWriting(OutputFile* file) {
  FlushOutput(file);
  bool ok = !file->failed && SetModeAndOwner(file) && SysSync(file->host) == 0;
  return (SysClose(file->host) == 0) && ok;
}

bool RenameIntoPlace(OutputFile* file) {
  if (SysRename(file->tempPath.c_str(), file->finalPath.c_str()) != 0) return false;
  ForgetTemporary(file->tempPath);
  NoteWrittenThisRun(file->finalPath);
  return true;
}

void RemoveTemporary(OutputFile* file) {
  if (SysUnlink(file->tempPath.c_str()) == 0) NoteRemoved(file->tempPath);
  ForgetTemporary(file->tempPath);
}

// Removes the temporary file of an output that failed, with its complaint.
void Abandon(OutputFile* file) {
  RemoveTemporary(file);
  ComplainUnwritable(file->finalPath);
}

// The outputs renamed into place whose directory has not been flushed since,
// by directory. One flush of a directory makes all their names durable, so
// a step's renames share it (FlushRenamedDirectories).
std::map<std::string, std::vector<std::string>> unflushedRenames;

void FlushDirectoryOf(const OutputFile* file) {
  unflushedRenames[DirectoryOf(file->finalPath)].push_back(file->finalPath);
}

// A directory of the output's name: the rename could only fail.
bool NameIsDirectory(const OutputFile* file) {
  struct stat info;
  return SysLstat(file->finalPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A second name for the file at path, so that it can be given back. Empty
// when none can be made.
std::string LinkBackup(const std::string& path, const std::string& directory) {
  for (int attempt = 0; attempt < kBackupNameAttempts; ++attempt) {
    std::string backup = NewTemporaryPath(directory);
    if (SysLink(path.c_str(), backup.c_str()) == 0) return backup;
    if (errno != EEXIST) break;
  }
  return {};
}

// Steps 2 and 3 of a pair replacement: the backup link and the record.
bool PreparePair(const OutputFile* first, const OutputFile* second, PairIntent& intent) {
  intent.directory = DirectoryOf(first->finalPath);
  if (DirectoryOf(second->finalPath) != intent.directory) return false;
  intent.firstTemporary = BaseName(first->tempPath);
  intent.firstName = BaseName(first->finalPath);
  intent.secondTemporary = BaseName(second->tempPath);
  intent.secondName = BaseName(second->finalPath);
  struct stat info;
  std::string backup;
  if (SysLstat(first->finalPath.c_str(), &info) == 0) {
    backup = LinkBackup(first->finalPath, intent.directory);
    if (backup.empty()) return false;
    intent.firstBackup = BaseName(backup);
  } else if (errno != ENOENT) {
    return false;
  }
  if (WriteIntent(intent)) return true;
  if (!backup.empty() && SysUnlink(backup.c_str()) == 0) NoteRemoved(backup);
  return false;
}

// Steps 2 to 6, with both temporary files complete. The fatal signals wait
// meanwhile, so their handler never removes a temporary file that the record
// still counts on; a kill is settled by the next run.
bool ReplacePair(OutputFile* first, OutputFile* second) {
  FatalSignalsHeld held;
  PairIntent intent;
  if (!PreparePair(first, second, intent)) {
    Abandon(first);
    RemoveTemporary(second);
    return false;
  }
  bool firstPlaced = RenameIntoPlace(first);
  bool secondPlaced = firstPlaced && RenameIntoPlace(second);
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
  bool ok = FinishWriting(file) && RenameIntoPlace(file);
  if (ok) {
    FlushDirectoryOf(file);
  } else {
    Abandon(file);
  }
  delete file;
  return ok;
}

bool CommitOutputPair(OutputFile* first, OutputFile* second) {
  if (first->nowhere && second->nowhere) {
    CommitNowhere(first);
    CommitNowhere(second);
    return true;
  }
  bool firstReady = FinishWriting(first) && !NameIsDirectory(first);
  bool secondReady = FinishWriting(second) && !NameIsDirectory(second);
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

// A file system that cannot flush a directory (EINVAL) keeps nothing back.
void FlushRenamedDirectories() {
  for (const auto& [directory, names] : unflushedRenames) {
    if (SysSyncDirectory(directory.c_str()) == 0 || errno == EINVAL) continue;
    for (const std::string& name : names) ReportFailure("Cannot flush %s to disk", VisibleName(name).c_str());
  }
  unflushedRenames.clear();
}
