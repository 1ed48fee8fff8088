// The steps of a commit on a Windows host (the commit itself is shared,
// OutputCommit.cpp): the temporary file flushed to disk, given the
// attributes of the file it replaces and moved over its name (MoveFileExW,
// replacing and writing through, so the move is on disk when it returns);
// a backup's link, or its copy where the file system has no links; whether
// another program holds the old file (a read-only or locked old file cannot
// be replaced: it stays as it was).
#include "platform/HostFiles.h"
#include "platform/OutputFile.h"
#include "platform/windows/WideNames.h"

namespace {

// The attributes a replaced file keeps; read-only is not among them, since a
// read-only file is never replaced.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

}  // namespace

// After the file is closed (the temporary file is hidden until then,
// HostCapabilities): the attributes of the file it replaces that pass on,
// and the archive attribute of a file changed since the last backup. No
// file has an owner or a group here.
bool GiveRights(OutputFile* file, const RightsChange& change) {
  if (change.what == RightsChange::What::OwnerAndGroup || change.what == RightsChange::What::Group) {
    RestoreSystemError(ERROR_NOT_SUPPORTED);
    return false;
  }
  const DWORD kept = change.what == RightsChange::What::Rights ? change.rights & kKeptAttributes : 0;
  return Call<Sys::SetFileAttributesW>(file->tempPath, WidePath(file->tempPath).c_str(),
                                       static_cast<DWORD>(kept | FILE_ATTRIBUTE_ARCHIVE)) != FALSE;
}

// Not a file that another program holds open without letting it go (the
// editor, say): the move could only fail then.
bool NameCanBeTakenAwayHere(const std::string& hostPath) {
  HANDLE old = OpenExisting(hostPath, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0);
  if (old == INVALID_HANDLE_VALUE) return FileIsMissing(GetLastError());
  CloseFile(old);
  return true;
}

namespace {

// A file system without links (FAT, exFAT) answers a link so.
bool LinksUnsupported(DWORD error) {
  return error == ERROR_INVALID_FUNCTION || error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_PARAMETER;
}

}  // namespace

LinkMade MakeHardLink(const std::string& path, const std::string& backup) {
  if (Call<Sys::CreateHardLinkW>(backup, WidePath(backup).c_str(), WidePath(path).c_str(),
                                 static_cast<LPSECURITY_ATTRIBUTES>(nullptr)))
    return LinkMade::Made;
  DWORD error = GetLastError();
  if (LinksUnsupported(error)) return LinkMade::Unsupported;
  return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? LinkMade::Taken : LinkMade::Failed;
}

CopyMade CopyToNewNameHere(const std::string& path, const std::string& backup) {
  if (!Call<Sys::CopyFileW>(backup, WidePath(path).c_str(), WidePath(backup).c_str(), TRUE)) return CopyMade::Failed;
  HANDLE copy = OpenExisting(backup, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, 0);
  // Its flush is given the copy's name (a file's own flush is given none).
  bool flushed = copy != INVALID_HANDLE_VALUE && Call<Sys::FlushFileBuffers>(backup, copy);
  if (copy != INVALID_HANDLE_VALUE) flushed = CloseFile(copy) && flushed;
  return flushed ? CopyMade::Flushed : CopyMade::NotFlushed;
}
