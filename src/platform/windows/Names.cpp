// Names on a Windows host: what stands at one (its attributes), the file at
// one opened as itself, who owns it (its security descriptor), its removal
// and its replacement by a move, and the names a directory holds. A move is
// made with write-through (MoveFileExW), so it is on disk when it returns:
// that is this system's flush of a directory.
#include <string>
#include <vector>

#include "platform/HostFiles.h"
#include "platform/windows/WideNames.h"

namespace {

// The token's information of one class, in a buffer of its size; empty on a fault.
std::vector<unsigned char> TokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS kind) {
  DWORD size = 0;
  Call<Sys::GetTokenInformation>({}, token, kind, static_cast<LPVOID>(nullptr), DWORD{0}, &size);
  std::vector<unsigned char> buffer(size);
  if (size == 0 || !Call<Sys::GetTokenInformation>({}, token, kind, static_cast<LPVOID>(buffer.data()), size, &size))
    buffer.clear();
  return buffer;
}

// Whether owner is the owner of this process's new files or its user.
bool OwnerOfThisProcess(PSID owner) {
  HANDLE token = nullptr;
  if (!Call<Sys::OpenProcessToken>({}, Call<Sys::GetCurrentProcess>({}), static_cast<DWORD>(TOKEN_QUERY), &token))
    return false;
  std::vector<unsigned char> defaultOwner = TokenInformation(token, TokenOwner);
  std::vector<unsigned char> user = TokenInformation(token, TokenUser);
  CloseFile(token);
  bool owned = !defaultOwner.empty() &&
               Call<Sys::EqualSid>({}, owner, reinterpret_cast<TOKEN_OWNER*>(defaultOwner.data())->Owner);
  return owned || (!user.empty() && Call<Sys::EqualSid>({}, owner, reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid));
}

// The number of names (hard links) of an open file, and whether its owner is
// the owner this process gives its new files (or its user): 1 yes, 0 no, -1
// where the file system keeps no owner or it cannot be read.
bool Inspect(HANDLE file, DWORD& links, int& ownedByThisProcess) {
  BY_HANDLE_FILE_INFORMATION information;
  if (!Call<Sys::GetFileInformationByHandle>({}, file, &information)) return false;
  links = information.nNumberOfLinks;
  ownedByThisProcess = -1;
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (Call<Sys::GetSecurityInfo>({}, file, SE_FILE_OBJECT, static_cast<SECURITY_INFORMATION>(OWNER_SECURITY_INFORMATION),
                                  &owner, static_cast<PSID*>(nullptr), static_cast<PACL*>(nullptr),
                                  static_cast<PACL*>(nullptr), &descriptor) == ERROR_SUCCESS) {
    if (owner != nullptr) ownedByThisProcess = OwnerOfThisProcess(owner) ? 1 : 0;
    Call<Sys::LocalFree>({}, static_cast<HLOCAL>(descriptor));
  }
  return true;
}


FileChange ChangeMade(bool done) {
  if (done) return FileChange::Done;
  return FileIsMissing(GetLastError()) ? FileChange::Missing : FileChange::Failed;
}

EntryKind Failed() { return FileIsMissing(GetLastError()) ? EntryKind::Missing : EntryKind::Unknown; }

// The owner and the names of the file at a name, a link (a reparse point)
// before a directory. The file is opened as itself to read them: its owner
// may always read that, so a file that denies it is another's. A file
// system without owners (FAT) has an unknown owner; "writable by its owner
// alone" is a matter of ACLs here and is not looked at (docs/windows.md).
void LookAtOwner(const std::string& hostPath, EntryFacts& facts) {
  if (facts.kind != EntryKind::Regular) return;
  HANDLE file = OpenExisting(hostPath, READ_CONTROL | FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_FLAG_OPEN_REPARSE_POINT);
  if (file == INVALID_HANDLE_VALUE) {
    if (GetLastError() == ERROR_ACCESS_DENIED) facts.owner = Owner::Other;
    else facts.kind = Failed();
    return;
  }
  DWORD names = 0;
  int owned = -1;
  const bool inspected = Inspect(file, names, owned);
  CloseFile(file);
  if (!inspected) {
    facts.kind = EntryKind::Unknown;
    return;
  }
  facts.owner = owned < 0 ? Owner::Unknown : owned == 0 ? Owner::Other : Owner::Ours;
  facts.links = names;
}

// The volume and file index of the file a path leads to.
void LookAtIdentity(const std::string& hostPath, EntryFacts& facts) {
  HANDLE handle = OpenExisting(hostPath, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               FILE_FLAG_BACKUP_SEMANTICS);
  if (handle == INVALID_HANDLE_VALUE) return;
  BY_HANDLE_FILE_INFORMATION info;
  facts.identityKnown = Call<Sys::GetFileInformationByHandle>({}, handle, &info) != 0;
  CloseFile(handle);
  if (facts.identityKnown) facts.identity = IdentityOfInformation(info);
}

}  // namespace

// The attributes never follow a link, which leads where a DOS program could
// not go anyway.
EntryFacts LookAtName(const std::string& hostPath, bool follow, NameDetail detail) {
  WIN32_FILE_ATTRIBUTE_DATA info;
  EntryFacts facts;
  if (!AttributesOf(hostPath, info)) {
    facts.kind = Failed();
    return facts;
  }
  facts = FactsOfAttributes(info.dwFileAttributes, (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow,
                            follow && detail != NameDetail::Owner);
  if (detail == NameDetail::Owner) LookAtOwner(hostPath, facts);
  if (detail == NameDetail::Identity) LookAtIdentity(hostPath, facts);
  return facts;
}

bool TouchHostFile(const std::string& hostPath) {
  HANDLE handle = OpenExisting(hostPath, FILE_WRITE_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_FLAG_OPEN_REPARSE_POINT);
  if (handle == INVALID_HANDLE_VALUE) return false;
  FILETIME now;
  Call<Sys::GetSystemTimeAsFileTime>({}, &now);
  const bool set = Call<Sys::SetFileTime>(hostPath, handle, static_cast<const FILETIME*>(nullptr),
                                          static_cast<const FILETIME*>(nullptr), static_cast<const FILETIME*>(&now)) != 0;
  CloseFile(handle);
  return set;
}

FileChange RemoveEntry(const std::string& path) {
  return ChangeMade(Call<Sys::DeleteFileW>(path, WidePath(path).c_str()));
}

FileChange RenameReplacing(const std::string& from, const std::string& to) {
  return ChangeMade(Call<Sys::MoveFileExW>(to, WidePath(from).c_str(), WidePath(to).c_str(),
                                           static_cast<DWORD>(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)));
}

