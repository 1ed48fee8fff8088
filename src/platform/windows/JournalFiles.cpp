// The file operations of the pair journal and of the recovery at start
// (JournalFiles.h) on a Windows host, each through the Win32 seam. A rename
// is made with write-through (MoveFileExW), so it is on disk when it
// returns: that is this system's flush of a directory.
#include "platform/JournalFiles.h"

#include <vector>

#include "platform/HiddenFiles.h"
#include "platform/HostFiles.h"
#include "platform/windows/SystemCalls.h"
#include "platform/windows/WideNames.h"

namespace {

FileChange ChangeMade(BOOL done) {
  if (done) return FileChange::Done;
  return FileIsMissing(GetLastError()) ? FileChange::Missing : FileChange::Failed;
}

}  // namespace

Presence PresenceOf(const std::string& path) {
  if (PrimitiveFails(Primitive::Presence, path)) return Presence::Unknown;
  WIN32_FILE_ATTRIBUTE_DATA info;
  if (SysGetAttributes(WidePath(path).c_str(), &info)) return Presence::Present;
  return FileIsMissing(GetLastError()) ? Presence::Absent : Presence::Unknown;
}

FileChange RemoveEntry(const std::string& path) {
  if (PrimitiveFails(Primitive::Remove, path)) return FileChange::Failed;
  return ChangeMade(SysDeleteFile(WidePath(path).c_str()));
}

FileChange RenameReplacing(const std::string& from, const std::string& to) {
  if (PrimitiveFails(Primitive::Rename, to)) return FileChange::Failed;
  return ChangeMade(SysMoveReplacing(WidePath(from).c_str(), WidePath(to).c_str()));
}

// The renames were written through and a new file's entry goes to disk with
// the file's own flush (FlushFileBuffers): nothing is left to flush.
bool FlushDirectoryToDisk(const std::string&) { return true; }

// A link (a reparse point) and a directory are never ours. The file is
// opened as itself to read its owner and links: its owner may always read
// that, so a file that denies it is another's. A file system without owners
// (FAT) has its owner rule unchecked; "writable by its owner alone" is a
// matter of ACLs here and is not looked at (docs/windows.md).
Trust TrustOf(const std::string& path, unsigned links, bool, const std::string&) {
  std::wstring wide = WidePath(path);
  WIN32_FILE_ATTRIBUTE_DATA info;
  if (!SysGetAttributes(wide.c_str(), &info)) {
    return FileIsMissing(GetLastError()) ? Trust::Missing : Trust::Unknown;
  }
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return Trust::Link;
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return Trust::NotRegular;
  HANDLE file = SysOpenFile(wide.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_FLAG_OPEN_REPARSE_POINT);
  if (file == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    if (FileIsMissing(error)) return Trust::Missing;
    return error == ERROR_ACCESS_DENIED ? Trust::OtherOwner : Trust::Unknown;
  }
  DWORD names = 0;
  int owned = -1;
  bool inspected = SysInspect(file, &names, &owned);
  SysCloseHandle(file);
  if (!inspected) return Trust::Unknown;
  if (owned == 0) return Trust::OtherOwner;
  if (links != 0 && names != links) return Trust::OtherLinks;
  return Trust::Ours;
}

// The names of a directory that the code page can spell, but for
// directories and links (reparse points); false when it cannot be listed.
bool ListDirectoryNames(const std::string& directory, std::vector<std::string>& names) {
  if (PrimitiveFails(Primitive::ListNames, directory)) return false;
  WIN32_FIND_DATAW entry;
  HANDLE search = SysFindFirst(WidePath(JoinHost(directory, "*")).c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return false;
  do {
    std::string name;
    if ((entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
        OemText(entry.cFileName, name))
      names.push_back(name);
  } while (SysFindNext(search, &entry));
  SysFindClose(search);
  return true;
}
