// DOS paths on a Windows host: the paths are the system's own (drive letters,
// backslashes, names in the OEM code page); names are resolved by the
// system's own case-insensitive matching, and the "*.EXT" directory search
// yields its files in the same order as on every host.

#include <algorithm>

#include "platform/HostFiles.h"
#include "platform/Platform.h"
#include "platform/windows/SystemCalls.h"
#include "platform/windows/WideNames.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool HasWildcard(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

// One entry of a directory as the search sees it.
struct DirectoryEntry {
  std::wstring name;
  DWORD attributes;
};

std::vector<DirectoryEntry> DirectoryEntries(const std::string& directory) {
  std::vector<DirectoryEntry> entries;
  WIN32_FIND_DATAW entry;
  HANDLE search = SysFindFirst(WidePath(JoinHost(directory, "*")).c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return entries;
  do {
    std::wstring name = entry.cFileName;
    if (name != L"." && name != L"..") entries.push_back({name, entry.dwFileAttributes});
  } while (SysFindNext(search, &entry));
  SysFindClose(search);
  return entries;
}

std::wstring ExtensionOf(const std::wstring& name) {
  std::size_t dot = name.rfind(L'.');
  return dot == std::wstring::npos ? std::wstring() : name.substr(dot);
}

// Entries that a search never yields: directories and devices, and what DOS
// hides from a search for ordinary files (the hidden and system attributes).
constexpr DWORD kNotOrdinary =
    FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

}  // namespace

std::string JoinHost(const std::string& directory, const std::string& name) {
  if (directory == ".") return name;
  if (!directory.empty() && (IsSeparator(directory.back()) || directory.back() == ':')) return directory + name;
  return directory + "\\" + name;
}

HostLocation LocateHost(const char* dosPath) {
  std::string path = dosPath;
  std::size_t cut = path.find_last_of("\\/");
  if (cut != std::string::npos) return {path.substr(0, cut + 1), path.substr(cut + 1)};
  if (NamesDrive(dosPath)) return {path.substr(0, 2), path.substr(2)};  // "C:NAME": on drive C, its current directory
  return {".", path};
}

std::string HostPath(const char* dosPath) {
  if (FilesUnreachable()) return {};
  HostLocation where = LocateHost(dosPath);
  if (where.name.empty() || HasWildcard(where.name)) return dosPath;
  WIN32_FIND_DATAW entry;
  HANDLE search = SysFindFirst(WidePath(dosPath).c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return dosPath;  // a new file: the name as given
  SysFindClose(search);
  // The stored spelling, when the system matched the name itself (and not,
  // say, the short name of another file) and the code page can spell it.
  std::string stored;
  if (!SameNameToSystem(entry.cFileName, WideText(where.name)) || !OemText(entry.cFileName, stored)) return dosPath;
  return JoinHost(where.directory, stored);
}

std::vector<std::string> FindFiles(const char* dosPattern) {
  std::vector<std::string> found;
  if (FilesUnreachable()) return found;
  HostLocation where = LocateHost(dosPattern);
  if (where.name.rfind("*.", 0) != 0) return found;
  std::wstring wanted = WideText(where.name.substr(1));
  for (const DirectoryEntry& entry : DirectoryEntries(where.directory)) {
    if (entry.name[0] == L'.' || (entry.attributes & kNotOrdinary) != 0) continue;
    if (!SameNameToSystem(ExtensionOf(entry.name), wanted)) continue;
    std::string name;
    if (!OemText(entry.name, name)) continue;
    found.push_back(name);
  }
  std::sort(found.begin(), found.end(), SearchOrderLess);
  return found;
}

// Removes one file (a link as a link); a file already gone is no fault. A
// read-only file stays, as on DOS.
static bool RemoveHostFile(const std::string& host) {
  if (SysDeleteFile(WidePath(host).c_str()) || FileIsMissing(GetLastError())) {
    NoteRemoved(host);
    return true;
  }
  ConsolePrint("\n  Cannot delete %s", host.c_str());
  MarkRunFailed();
  return false;
}

int DeleteMatching(const char* dosPattern) {
  HostLocation where = LocateHost(dosPattern);
  int deleted = 0;
  for (const std::string& name : FindFiles(dosPattern)) {
    if (RemoveHostFile(JoinHost(where.directory, name))) ++deleted;
  }
  return deleted;
}

bool DeleteFile(const char* dosPath) {
  std::string host = HostPath(dosPath);
  return !host.empty() && RemoveHostFile(host);
}
