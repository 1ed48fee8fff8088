// The commit of outputs on a Windows host: the temporary file flushed to
// disk, given the attributes of the file it replaces and moved over its name
// (MoveFileExW, replacing and writing through), alone or as a pair that only
// makes sense together. A read-only or locked old file cannot be replaced: it
// stays as it was.
#include "platform/HostFiles.h"
#include "platform/windows/OutputFile.h"
#include "platform/windows/SystemCalls.h"
#include "platform/windows/WideNames.h"

namespace {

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

}  // namespace

// Everything of a commit but the move: the rest written, the data on disk,
// the file closed and given its attributes (the temporary file is hidden
// until then). False on any failure.
static bool FinishWriting(OutputFile* file) {
  FlushOutput(file);
  bool ok = !file->failed && SysFlush(file->handle);
  ok = SysCloseHandle(file->handle) && ok;
  return ok && SysSetAttributes(WidePath(file->tempPath).c_str(), AttributesForNewFile(file->finalPath));
}

static bool MoveIntoPlace(OutputFile* file) {
  if (!SysMoveReplacing(WidePath(file->tempPath).c_str(), WidePath(file->finalPath).c_str())) return false;
  NoteWrittenThisRun(file->finalPath);
  return true;
}

// Removes the temporary file of an output that failed, with its complaint.
static void Abandon(OutputFile* file) {
  SysDeleteFile(WidePath(file->tempPath).c_str());
  ComplainUnwritable(file->finalPath);
}

// A directory of the output's name, a read-only file, or a file that another
// program holds open without letting it go (the editor, say): the move could
// only fail. Asked of both outputs of a pair before either is moved.
static bool NameCannotBeReplaced(const OutputFile* file) {
  std::wstring wide = WidePath(file->finalPath);
  WIN32_FILE_ATTRIBUTE_DATA info;
  if (!SysGetAttributes(wide.c_str(), &info)) return false;  // a new file
  if ((info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) return true;
  HANDLE old = SysOpenFile(wide.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0);
  if (old == INVALID_HANDLE_VALUE) return !FileIsMissing(GetLastError());
  SysCloseHandle(old);
  return false;
}

bool CommitOutput(OutputFile* file) {
  bool ok = FinishWriting(file) && !NameCannotBeReplaced(file) && MoveIntoPlace(file);
  if (!ok) Abandon(file);
  delete file;
  return ok;
}

bool CommitOutputPair(OutputFile* first, OutputFile* second) {
  bool firstReady = FinishWriting(first) && !NameCannotBeReplaced(first);
  bool secondReady = FinishWriting(second) && !NameCannotBeReplaced(second);
  bool firstPlaced = firstReady && secondReady && MoveIntoPlace(first);
  bool secondPlaced = firstPlaced && MoveIntoPlace(second);
  if (!firstPlaced) {
    // Neither replaced its old file. Each that failed is named (the first
    // also when both were ready and its move failed); a good one goes quietly.
    bool firstFailed = !firstReady || secondReady;
    if (firstFailed) {
      Abandon(first);
    } else {
      SysDeleteFile(WidePath(first->tempPath).c_str());
    }
    if (secondReady) {
      SysDeleteFile(WidePath(second->tempPath).c_str());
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
