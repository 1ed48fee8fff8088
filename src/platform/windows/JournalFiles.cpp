// The file operations of the pair journal and of the recovery at start
// (JournalFiles.h) on a Windows host. A rename
// is made with write-through (MoveFileExW), so it is on disk when it
// returns: that is this system's flush of a directory.
#include "platform/JournalFiles.h"

#include <aclapi.h>

#include <vector>

#include "platform/HiddenFiles.h"
#include "platform/HostFiles.h"
#include "platform/windows/WideNames.h"

namespace {

FileChange ChangeMade(bool done) {
  if (done) return FileChange::Done;
  return FileIsMissing(GetLastError()) ? FileChange::Missing : FileChange::Failed;
}

}  // namespace

Presence PresenceOf(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA info;
  if (AttributesOf(path, info)) return Presence::Present;
  return FileIsMissing(GetLastError()) ? Presence::Absent : Presence::Unknown;
}

FileChange RemoveEntry(const std::string& path) {
  return ChangeMade(!PrimitiveFails(Primitive::Remove, path) && DeleteFileW(WidePath(path).c_str()));
}

FileChange RenameReplacing(const std::string& from, const std::string& to) {
  return ChangeMade(!PrimitiveFails(Primitive::Rename, to) &&
                    MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(),
                                MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
}

// The renames were written through and a new file's entry goes to disk with
// the file's own flush (FlushFileBuffers): nothing is left to flush.
bool FlushDirectoryToDisk(const std::string& directory) { return !PrimitiveFails(Primitive::FlushDirectory, directory); }

namespace {

// The token's information of one class, in a buffer of its size; empty on a fault.
std::vector<unsigned char> TokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS kind) {
  DWORD size = 0;
  GetTokenInformation(token, kind, nullptr, 0, &size);
  std::vector<unsigned char> buffer(size);
  if (size == 0 || !GetTokenInformation(token, kind, buffer.data(), size, &size)) buffer.clear();
  return buffer;
}

// Whether owner is the owner of this process's new files or its user.
bool OwnerOfThisProcess(PSID owner) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  std::vector<unsigned char> defaultOwner = TokenInformation(token, TokenOwner);
  std::vector<unsigned char> user = TokenInformation(token, TokenUser);
  CloseHandle(token);
  bool owned = !defaultOwner.empty() && EqualSid(owner, reinterpret_cast<TOKEN_OWNER*>(defaultOwner.data())->Owner);
  return owned || (!user.empty() && EqualSid(owner, reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid));
}

// The number of names (hard links) of an open file, and whether its owner is
// the owner this process gives its new files (or its user): 1 yes, 0 no, -1
// where the file system keeps no owner or it cannot be read.
bool Inspect(HANDLE file, DWORD& links, int& ownedByThisProcess) {
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(file, &information)) return false;
  links = information.nNumberOfLinks;
  ownedByThisProcess = -1;
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                      &descriptor) == ERROR_SUCCESS) {
    if (owner != nullptr) ownedByThisProcess = OwnerOfThisProcess(owner) ? 1 : 0;
    LocalFree(descriptor);
  }
  return true;
}

}  // namespace

// A link (a reparse point) and a directory are never ours. The file is
// opened as itself to read its owner and links: its owner may always read
// that, so a file that denies it is another's. A file system without owners
// (FAT) has its owner rule unchecked; "writable by its owner alone" is a
// matter of ACLs here and is not looked at (docs/windows.md).
Trust TrustOf(const std::string& path, unsigned links, bool, const std::string&) {
  WIN32_FILE_ATTRIBUTE_DATA info;
  if (!AttributesOf(path, info)) {
    return FileIsMissing(GetLastError()) ? Trust::Missing : Trust::Unknown;
  }
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return Trust::Link;
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return Trust::NotRegular;
  HANDLE file = OpenExisting(WidePath(path), READ_CONTROL | FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_FLAG_OPEN_REPARSE_POINT);
  if (file == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    if (FileIsMissing(error)) return Trust::Missing;
    return error == ERROR_ACCESS_DENIED ? Trust::OtherOwner : Trust::Unknown;
  }
  DWORD names = 0;
  int owned = -1;
  bool inspected = Inspect(file, names, owned);
  CloseHandle(file);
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
  HANDLE search = FindFirstEntry(directory, entry);
  if (search == INVALID_HANDLE_VALUE) return false;
  do {
    std::string name;
    if ((entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
        OemText(entry.cFileName, name))
      names.push_back(name);
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  return true;
}
