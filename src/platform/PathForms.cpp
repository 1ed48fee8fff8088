// Host paths from DOS paths, the same on every host above its facts (its
// separator, whether paths begin with drives): where a path's last component
// begins, the directory and the name of a path, a directory and a name
// joined, and what stands at a home directory and its drive.
#include <algorithm>

#include "platform/HostFiles.h"

namespace {

bool IsHostSeparator(char c) { return c == '/' || c == HostCapabilitiesOf().separator; }

// A path that names a root: a lone separator and, where paths have drives, a
// drive's (C:\) or a network share's (\\server\share\). Its last separator
// is part of its name.
bool IsRootPath(const std::string& path) {
  if (path.size() == 1) return true;
  if (!HostCapabilitiesOf().hasDrives) return false;
  if (path.size() == 3 && path[1] == ':') return true;
  if (path.rfind("\\\\", 0) != 0 && path.rfind("//", 0) != 0) return false;
  int separators = 0;
  for (std::size_t i = 2; i + 1 < path.size(); ++i) separators += IsHostSeparator(path[i]) ? 1 : 0;
  return separators <= 1;
}

// Where the last component of a host path begins: after its last separator
// (and after the drive of "C:NAME" on Windows), 0 for a bare name.
std::size_t LastComponentStart(std::string_view hostPath) {
  std::size_t at = hostPath.size();
  while (at > 0 && !IsHostSeparator(hostPath[at - 1])) --at;
  return at == 0 && HostCapabilitiesOf().hasDrives && hostPath.size() >= 2 && NamesDrive(hostPath.data()) ? 2 : at;
}

}  // namespace

// DOS's backslash is a separator on Windows already.
std::string HostSpelling(const char* dosPath) {
  std::string path = dosPath;
  if (HostCapabilitiesOf().separator != '\\') std::replace(path.begin(), path.end(), '\\', HostCapabilitiesOf().separator);
  return path;
}

std::string DirectoryOf(const std::string& hostPath) { return std::string(DirectoryPart(hostPath)); }

std::string BaseName(const std::string& hostPath) { return std::string(NamePart(hostPath)); }

std::string_view DirectoryPart(std::string_view hostPath) {
  std::size_t start = LastComponentStart(hostPath);
  return start == 0 ? std::string_view(".") : hostPath.substr(0, start);
}

std::string_view NamePart(std::string_view hostPath) { return hostPath.substr(LastComponentStart(hostPath)); }

std::string JoinHost(const std::string& directory, const std::string& name) {
  if (directory == ".") return name;
  if (!directory.empty() && LastComponentStart(directory) == directory.size()) return directory + name;
  return directory + HostCapabilitiesOf().separator + name;
}

HostLocation LocateHost(const char* dosPath) {
  const std::string path = HostSpelling(dosPath);
  return {DirectoryOf(path), BaseName(path)};
}

// A name that cannot be looked at because a component of its path is no
// directory (POSIX) is missing, as it is on DOS.
DirectoryState StateOfDirectory(const char* dosPath) {
  std::string path = HostSpelling(dosPath);
  // Without its last separator, so that a file of that name is seen as a file.
  if (path.size() > 1 && IsHostSeparator(path.back()) && !IsRootPath(path)) path.pop_back();
  switch (LookAtName(path, true).kind) {
    case EntryKind::Directory: return DirectoryState::Directory;
    case EntryKind::Missing: return DirectoryState::Missing;
    case EntryKind::Unknown:
      return IsMissingNameError(SystemErrorCode()) ? DirectoryState::Missing : DirectoryState::Unreachable;
    default: return DirectoryState::NotDirectory;
  }
}

DriveState HomeDriveState(const char* homeDirectory) {
  return NamesDrive(homeDirectory) ? StateOfDrive(homeDirectory) : DriveState::Usable;
}
