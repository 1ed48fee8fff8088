// The commit of outputs on a POSIX host: the temporary file flushed to disk,
// given its permission bits and renamed over its name, alone or as a pair
// that only makes sense together.
#include <sys/stat.h>

#include "platform/HostFiles.h"
#include "platform/posix/SystemCalls.h"
#include "platform/posix/OutputFile.h"

static mode_t ModeForNewFile(const std::string& finalPath) {
  struct stat info;
  if (SysStat(finalPath.c_str(), &info) == 0) return info.st_mode & 07777;
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// Everything of a commit but the rename: the rest written, the permission
// bits set, the data on disk and the file closed. False on any failure.
static bool FinishWriting(OutputFile* file) {
  FlushOutput(file);
  bool ok = !file->failed && SysChangeMode(file->fd, ModeForNewFile(file->finalPath)) == 0 && SysSync(file->fd) == 0;
  return (SysClose(file->fd) == 0) && ok;
}

static bool RenameIntoPlace(OutputFile* file) {
  if (SysRename(file->tempPath.c_str(), file->finalPath.c_str()) != 0) return false;
  NoteWrittenThisRun(file->finalPath);
  return true;
}

// Removes the temporary file of an output that failed, with its complaint.
static void Abandon(OutputFile* file) {
  SysUnlink(file->tempPath.c_str());
  ComplainUnwritable(file->finalPath);
}

// A directory of the output's name: the rename could only fail.
static bool NameIsDirectory(const OutputFile* file) {
  struct stat info;
  return SysStat(file->finalPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// An output compiled into nowhere: its name counts as written in this run,
// so later names resolve as they would after a real commit.
static void CommitNowhere(OutputFile* file) {
  NoteWrittenThisRun(file->finalPath);
  delete file;
}

bool CommitOutput(OutputFile* file) {
  if (file->nowhere) {
    CommitNowhere(file);
    return true;
  }
  bool ok = FinishWriting(file) && RenameIntoPlace(file);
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
  bool firstReady = FinishWriting(first) && !NameIsDirectory(first);
  bool secondReady = FinishWriting(second) && !NameIsDirectory(second);
  bool firstPlaced = firstReady && secondReady && RenameIntoPlace(first);
  bool secondPlaced = firstPlaced && RenameIntoPlace(second);
  if (!firstPlaced) {
    // Neither replaced its old file. Each that failed is named (the first
    // also when both were ready and its rename failed); a good one goes quietly.
    bool firstFailed = !firstReady || secondReady;
    if (firstFailed) {
      Abandon(first);
    } else {
      SysUnlink(first->tempPath.c_str());
    }
    if (secondReady) {
      SysUnlink(second->tempPath.c_str());
    } else {
      Abandon(second);
    }
  } else if (!secondPlaced) {
    Abandon(second);
  }
  delete first;
  delete second;
  return secondPlaced;
}
