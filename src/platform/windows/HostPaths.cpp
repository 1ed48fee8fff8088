// DOS paths on a Windows host: the paths are the system's own (drive letters,
// backslashes, names in the OEM code page); names are resolved by the
// system's own case-insensitive matching, and the "*.EXT" directory search
// yields its files in the same order as on every host. Directories are read
// through the run's directory index (DirectoryIndex.h).

#include <algorithm>

#include "platform/Complaints.h"
#include "platform/HostFiles.h"
#include "platform/RunHost.h"
#include "platform/DirectoryIndex.h"
#include "platform/windows/WideNames.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool HasWildcard(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

std::wstring ExtensionOf(const std::wstring& name) {
  std::size_t dot = name.rfind(L'.');
  return dot == std::wstring::npos ? std::wstring() : name.substr(dot);
}

// Entries that a search never yields: directories and devices, and what DOS
// hides from a search for ordinary files (the hidden and system attributes).
constexpr DWORD kNotOrdinary =
    FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

// A path that names the root of a drive or of a network share (C:\, a lone
// backslash, \\server\share\): its last separator is part of its name.
bool IsRootPath(const std::string& path) {
  if (path.size() == 1 || (path.size() == 3 && path[1] == ':')) return true;
  if (path.rfind("\\\\", 0) != 0 && path.rfind("//", 0) != 0) return false;
  int separators = 0;
  for (std::size_t i = 2; i + 1 < path.size(); ++i) separators += IsSeparator(path[i]) ? 1 : 0;
  return separators <= 1;
}

}  // namespace

DirectoryState StateOfDirectory(const char* dosPath) {
  std::string path = dosPath;
  // Without its last separator, so that a file of that name is seen as a file.
  if (path.size() > 1 && IsSeparator(path.back()) && !IsRootPath(path)) path.pop_back();
  switch (LookAtName(path, true).kind) {
    case EntryKind::Directory: return DirectoryState::Directory;
    case EntryKind::Missing: return DirectoryState::Missing;
    case EntryKind::Unknown: return DirectoryState::Unreachable;
    default: return DirectoryState::NotDirectory;
  }
}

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
  const DirectoryEntries* entries = IndexedDirectory(where.directory);
  if (entries == nullptr) return dosPath;
  // The stored spelling of the entry the system takes for this name, when
  // the code page can spell it; else the name as given (a new file).
  std::wstring name = WideText(where.name);
  auto [first, last] = entries->equal_range(NameKey(name));
  for (auto entry = first; entry != last; ++entry) {
    if (!entry->second.oem.empty() && SameNameToSystem(entry->second.name, name))
      return JoinHost(where.directory, entry->second.oem);
  }
  return dosPath;
}

// The system's matching finds the one file a name can mean here.
void SetStepSources(const std::vector<std::string>&) {}

std::vector<std::string> FindFiles(const char* dosPattern, std::vector<std::string>*) {
  std::vector<std::string> found;
  if (FilesUnreachable()) return found;
  HostLocation where = LocateHost(dosPattern);
  if (where.name.rfind("*.", 0) != 0) return found;
  const DirectoryEntries* entries = IndexedDirectory(where.directory);
  if (entries == nullptr) return found;
  std::wstring wanted = WideText(where.name.substr(1));
  for (const auto& [key, entry] : *entries) {
    if (entry.name[0] == L'.' || (entry.attributes & kNotOrdinary) != 0 || entry.oem.empty()) continue;
    if (!SameNameToSystem(ExtensionOf(entry.name), wanted)) continue;
    found.push_back(entry.oem);
  }
  std::sort(found.begin(), found.end(), SearchOrderLess);
  return found;
}
