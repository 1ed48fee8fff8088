// DOS names in the OEM code page and the UTF-16 names of the system's wide
// API; the looks, opens and listings of the system that take them; no
// dialog box of the system ever stops the run.
#include "platform/windows/WideNames.h"

#include "platform/HostFiles.h"


namespace {

// A batch program must never stop for a system dialog box ("There is no disk
// in the drive"): such errors are returned to the caller instead.
const UINT kNoErrorDialogs = CallUnasked<Sys::SetErrorMode>(static_cast<UINT>(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX));

// Paths from this length on get the "\\?\" prefix: a directory path must
// leave room for an 8.3 name within the classic limit.
constexpr std::size_t kLongPathFrom = MAX_PATH - 12;

}  // namespace

std::wstring WideText(const std::string& oem) {
  if (oem.empty()) return {};
  int length = MultiByteToWideChar(static_cast<UINT>(CP_OEMCP), DWORD{0}, oem.data(),
                                               static_cast<int>(oem.size()), static_cast<LPWSTR>(nullptr), 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(static_cast<UINT>(CP_OEMCP), DWORD{0}, oem.data(), static_cast<int>(oem.size()),
                                 wide.data(), length);
  return wide;
}

std::wstring WidePath(const std::string& dosPath) {
  std::wstring wide = WideText(dosPath);
  if (wide.size() < kLongPathFrom || wide.rfind(L"\\\\?\\", 0) == 0) return wide;
  DWORD needed = Call<Sys::GetFullPathNameW>(dosPath, wide.c_str(), DWORD{0}, static_cast<LPWSTR>(nullptr),
                                             static_cast<LPWSTR*>(nullptr));
  if (needed == 0) return wide;
  std::wstring full(needed, L'\0');
  DWORD length = Call<Sys::GetFullPathNameW>(dosPath, wide.c_str(), needed, full.data(), static_cast<LPWSTR*>(nullptr));
  if (length == 0 || length >= needed) return wide;
  full.resize(length);
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);  // \\server\share\...
  return L"\\\\?\\" + full;
}

bool OemText(const std::wstring& wide, std::string& oem) {
  oem.clear();
  if (wide.empty()) return true;
  int size = static_cast<int>(wide.size());
  int length = WideCharToMultiByte(static_cast<UINT>(CP_OEMCP), DWORD{0}, wide.data(), size,
                                               static_cast<LPSTR>(nullptr), 0, static_cast<LPCCH>(nullptr),
                                               static_cast<LPBOOL>(nullptr));
  if (length <= 0) return false;
  oem.assign(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(static_cast<UINT>(CP_OEMCP), DWORD{0}, wide.data(), size, oem.data(), length,
                                 static_cast<LPCCH>(nullptr), static_cast<LPBOOL>(nullptr));
  // Spelt right only if the bytes give the same name back (no '?' for a
  // character the code page lacks, no best-fit letter in its place).
  return WideText(oem) == wide;
}

bool FileIsMissing(unsigned long error) { return IsMissingNameError(static_cast<int>(error)); }

bool AttributesOf(const std::string& hostPath, WIN32_FILE_ATTRIBUTE_DATA& info) {
  return Call<Sys::GetFileAttributesExW>(hostPath, WidePath(hostPath).c_str(), GetFileExInfoStandard,
                                         static_cast<LPVOID>(&info)) != FALSE;
}

HANDLE OpenExisting(const std::string& path, DWORD access, DWORD share, DWORD flags) {
  return Call<Sys::CreateFileW>(path, WidePath(path).c_str(), access, share, static_cast<LPSECURITY_ATTRIBUTES>(nullptr),
                                static_cast<DWORD>(OPEN_EXISTING), flags, static_cast<HANDLE>(nullptr));
}

HANDLE FindFirstEntry(const std::string& directory, WIN32_FIND_DATAW& entry) {
  std::wstring pattern = WidePath(JoinHost(directory, "*"));
  return Call<Sys::FindFirstFileExW>(directory, pattern.c_str(), FindExInfoBasic, static_cast<LPVOID>(&entry),
                                     FindExSearchNameMatch, static_cast<LPVOID>(nullptr),
                                     static_cast<DWORD>(FIND_FIRST_EX_LARGE_FETCH));
}

EntryFacts FactsOfAttributes(DWORD attributes, std::uint64_t size, bool follow) {
  EntryFacts facts;
  facts.kind = EntryKind::Regular;
  facts.size = size;
  facts.readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  facts.rights = attributes;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    facts.kind = EntryKind::Directory;
  } else if (!follow && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    facts.kind = EntryKind::Link;
  }
  return facts;
}

FileIdentity IdentityOfInformation(const BY_HANDLE_FILE_INFORMATION& info) {
  return {info.dwVolumeSerialNumber, (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}
