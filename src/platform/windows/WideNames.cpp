// DOS names in the OEM code page and the UTF-16 names of the system's wide
// API; the looks, opens and listings of the system that take them; no
// dialog box of the system ever stops the run.
#include "platform/windows/WideNames.h"

#include "platform/HostFiles.h"


namespace {

// A batch program must never stop for a system dialog box ("There is no disk
// in the drive"): such errors are returned to the caller instead.
const UINT kNoErrorDialogs = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);

// Paths from this length on get the "\\?\" prefix: a directory path must
// leave room for an 8.3 name within the classic limit.
constexpr std::size_t kLongPathFrom = MAX_PATH - 12;

}  // namespace

std::wstring WideText(const std::string& oem) {
  if (oem.empty()) return {};
  int length = MultiByteToWideChar(CP_OEMCP, 0, oem.data(), static_cast<int>(oem.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_OEMCP, 0, oem.data(), static_cast<int>(oem.size()), wide.data(), length);
  return wide;
}

std::wstring WidePath(const std::string& dosPath) {
  std::wstring wide = WideText(dosPath);
  if (wide.size() < kLongPathFrom || wide.rfind(L"\\\\?\\", 0) == 0) return wide;
  DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return wide;
  std::wstring full(needed, L'\0');
  DWORD length = GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return wide;
  full.resize(length);
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);  // \\server\share\...
  return L"\\\\?\\" + full;
}

bool OemText(const std::wstring& wide, std::string& oem) {
  oem.clear();
  if (wide.empty()) return true;
  int size = static_cast<int>(wide.size());
  int length = WideCharToMultiByte(CP_OEMCP, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return false;
  oem.assign(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_OEMCP, 0, wide.data(), size, oem.data(), length, nullptr, nullptr);
  // Spelt right only if the bytes give the same name back (no '?' for a
  // character the code page lacks, no best-fit letter in its place).
  return WideText(oem) == wide;
}

bool FileIsMissing(unsigned long error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME ||
         error == ERROR_BAD_PATHNAME || error == ERROR_DIRECTORY;
}

bool AttributesOf(const std::string& hostPath, WIN32_FILE_ATTRIBUTE_DATA& info) {
  if (PrimitiveFails(Primitive::LookAt, hostPath)) return false;
  return GetFileAttributesExW(WidePath(hostPath).c_str(), GetFileExInfoStandard, &info) != FALSE;
}

HANDLE OpenExisting(const std::wstring& wide, DWORD access, DWORD share, DWORD flags) {
  return CreateFileW(wide.c_str(), access, share, nullptr, OPEN_EXISTING, flags, nullptr);
}

HANDLE FindFirstEntry(const std::string& directory, WIN32_FIND_DATAW& entry) {
  std::wstring pattern = WidePath(JoinHost(directory, "*"));
  return FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr,
                          FIND_FIRST_EX_LARGE_FETCH);
}
