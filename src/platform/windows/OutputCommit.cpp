// The steps of a commit on a Windows host (the commit itself is shared,
// OutputCommit.cpp): the temporary file flushed to disk, given the
// attributes of the file it replaces and moved over its name (MoveFileExW,
// replacing and writing through, so the move is on disk when it returns);
// backups for pairs. A read-only or locked old file cannot be replaced: it
// stays as it was.
#include "platform/HostFiles.h"
#include "platform/OutputFile.h"
#include "platform/windows/SystemCalls.h"
#include "platform/windows/Temporaries.h"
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

// The data on disk, the file closed and given its attributes (the temporary
// file is hidden until then).
bool FinishWriting(OutputFile* file) {
  FlushOutput(file);
  bool ok = !file->failed && FlushHostFile(file->host);
  ok = CloseHostFile(file->host) && ok;
  return ok && SysSetAttributes(WidePath(file->tempPath).c_str(), AttributesForNewFile(file->finalPath));
}

// Not a directory of the output's name, a read-only file, or a file that
// another program holds open without letting it go (the editor, say): the
// move could only fail then.
bool NameCanBeReplaced(OutputFile* file) {
  std::wstring wide = WidePath(file->finalPath);
  WIN32_FILE_ATTRIBUTE_DATA info;
  if (!SysGetAttributes(wide.c_str(), &info)) return true;  // a new file
  if ((info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
    file->reason = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? "Is a directory" : "Read-only file";
    return false;
  }
  HANDLE old = SysOpenFile(wide.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0);
  if (old == INVALID_HANDLE_VALUE) return FileIsMissing(GetLastError());
  SysCloseHandle(old);
  return true;
}

// Every move into place is written through to disk by MoveFileExW itself.
void MakeDurableLater(const OutputFile*) {}

namespace {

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
  RemoveBackup(backup);
  return false;
}

}  // namespace

// A hard link, or a copy where the file system has no links.
bool MakeBackupName(const std::string& path, const std::string& backup, bool& nameTaken) {
  if (PrimitiveFails(Primitive::MakeBackup, backup)) {
    nameTaken = false;
    return false;
  }
  nameTaken = false;
  if (SysLink(WidePath(path).c_str(), WidePath(backup).c_str())) return true;
  DWORD error = GetLastError();
  if (LinksUnsupported(error)) return CopyBackup(path, backup);
  nameTaken = error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS;
  return false;
}

// Every rename into place is written through to disk by MoveFileExW itself,
// so no directory is left to flush.
void FlushRenamedDirectories() { SettleHeldOutputs(); }
