// Names on a Windows host: what stands at one (its attributes), the file at
// one opened as itself, who owns it (its security descriptor), its removal
// and its replacement by a move, and the names a directory holds. A move is
// made with write-through (MoveFileExW), so it is on disk when it returns:
// that is this system's flush of a directory.
#include <aclapi.h>

#include <string>
#include <vector>

#include "platform/HostFiles.h"
#include "platform/windows/WideNames.h"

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


FileChange ChangeMade(bool done) {
  if (done) return FileChange::Done;
  return FileIsMissing(GetLastError()) ? FileChange::Missing : FileChange::Failed;
}

EntryKind Failed() { return FileIsMissing(GetLastError()) ? EntryKind::Missing : EntryKind::Unknown; }

// A directory (a junction too), a link (any other reparse point, unless
// what it leads to is asked for) or a file.
EntryFacts FactsOf(DWORD attributes, DWORD sizeHigh, DWORD sizeLow, bool follow) {
  EntryFacts facts{EntryKind::Regular, (std::uint64_t{sizeHigh} << 32) | sizeLow,
                   (attributes & FILE_ATTRIBUTE_READONLY) != 0};
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    facts.kind = EntryKind::Directory;
  } else if (!follow && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    facts.kind = EntryKind::Link;
  }
  return facts;
}

}  // namespace

// The attributes never follow a link, which leads where a DOS program could
// not go anyway.
EntryFacts LookAtName(const std::string& hostPath, bool follow) {
  WIN32_FILE_ATTRIBUTE_DATA info;
  if (!AttributesOf(hostPath, info)) return {Failed()};
  return FactsOf(info.dwFileAttributes, info.nFileSizeHigh, info.nFileSizeLow, follow);
}

// Shared for reading only: a file that another program writes is not read.
HostFile OpenAsItself(const std::string& hostPath, EntryFacts& opened) {
  if (PrimitiveFails(Primitive::OpenForReading, hostPath)) return kNoHostFile;
  HANDLE file = OpenExisting(WidePath(hostPath), GENERIC_READ, FILE_SHARE_READ,
                             FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_OPEN_REPARSE_POINT);
  if (file == INVALID_HANDLE_VALUE) return kNoHostFile;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info)) {
    CloseHandle(file);
    return kNoHostFile;
  }
  opened = FactsOf(info.dwFileAttributes, info.nFileSizeHigh, info.nFileSizeLow, false);
  return file;
}

// A link (a reparse point) before a directory. The file is opened as itself
// to read its owner and links: its owner may always read that, so a file
// that denies it is another's. A file system without owners (FAT) has an
// unknown owner; "writable by its owner alone" is a matter of ACLs here and
// is not looked at (docs/windows.md).
OwnerFacts LookAtOwner(const std::string& hostPath) {
  WIN32_FILE_ATTRIBUTE_DATA info;
  if (!AttributesOf(hostPath, info)) return {Failed()};
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return {EntryKind::Link};
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return {EntryKind::Directory};
  HANDLE file = OpenExisting(WidePath(hostPath), READ_CONTROL | FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_FLAG_OPEN_REPARSE_POINT);
  if (file == INVALID_HANDLE_VALUE) {
    if (GetLastError() == ERROR_ACCESS_DENIED) return {EntryKind::Regular, Owner::Other};
    return {Failed()};
  }
  DWORD names = 0;
  int owned = -1;
  bool inspected = Inspect(file, names, owned);
  CloseHandle(file);
  if (!inspected) return {EntryKind::Unknown};
  return {EntryKind::Regular, owned < 0 ? Owner::Unknown : owned == 0 ? Owner::Other : Owner::Ours, 0, false, names};
}

// The volume and file index of the file a path leads to.
bool IdentityOf(const std::string& hostPath, FileIdentity& identity) {
  if (PrimitiveFails(Primitive::LookAt, hostPath)) return false;
  HANDLE handle = OpenExisting(WidePath(hostPath), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               FILE_FLAG_BACKUP_SEMANTICS);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  bool known = GetFileInformationByHandle(handle, &info) != 0;
  CloseHandle(handle);
  if (known) identity = {info.dwVolumeSerialNumber, (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
  return known;
}

bool TouchHostFile(const std::string& hostPath) {
  if (PrimitiveFails(Primitive::GiveRights, hostPath)) return false;
  HANDLE handle = OpenExisting(WidePath(hostPath), FILE_WRITE_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_FLAG_OPEN_REPARSE_POINT);
  if (handle == INVALID_HANDLE_VALUE) return false;
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  const bool set = SetFileTime(handle, nullptr, nullptr, &now) != 0;
  CloseHandle(handle);
  return set;
}

bool StandardOutputIdentity(FileIdentity& identity) {
  BY_HANDLE_FILE_INFORMATION info;
  if (PrimitiveFails(Primitive::LookAt) || !GetFileInformationByHandle(GetStdHandle(STD_OUTPUT_HANDLE), &info))
    return false;
  identity = {info.dwVolumeSerialNumber, (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
  return true;
}

FileChange RemoveEntry(const std::string& path) {
  return ChangeMade(!PrimitiveFails(Primitive::Remove, path) && DeleteFileW(WidePath(path).c_str()));
}

FileChange RenameReplacing(const std::string& from, const std::string& to) {
  return ChangeMade(!PrimitiveFails(Primitive::Rename, to) &&
                    MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(),
                                MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
}

// The moves were written through and a new file's entry goes to disk with
// the file's own flush (FlushFileBuffers): nothing is left to flush.
bool FlushDirectoryToDisk(const std::string& directory) { return !PrimitiveFails(Primitive::FlushDirectory, directory); }
