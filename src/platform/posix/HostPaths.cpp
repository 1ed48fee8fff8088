// DOS paths on a POSIX host: separators, names resolved without regard to
// case, the "*.EXT" directory search and deletion by name and by pattern.

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/Complaints.h"
#include "platform/HostFiles.h"
#include "platform/Platform.h"
#include "platform/posix/SystemCalls.h"

namespace {

std::vector<std::string> DirectoryEntries(const std::string& directory) {
  std::vector<std::string> names;
  DIR* handle = SysOpenDirectory(directory.c_str());
  if (handle == nullptr) return names;
  while (dirent* entry = SysReadDirectory(handle)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  SysCloseDirectory(handle);
  std::sort(names.begin(), names.end(), SearchOrderLess);
  return names;
}

std::string ExtensionOf(const std::string& name) {
  std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

}  // namespace

DirectoryState StateOfDirectory(const char* dosPath) {
  std::string host = dosPath;
  std::replace(host.begin(), host.end(), '\\', '/');
  // Without its last slash, so that a file of that name is seen as a file.
  if (host.size() > 1 && host.back() == '/') host.pop_back();
  struct stat info;
  if (SysStat(host.c_str(), &info) == 0) return S_ISDIR(info.st_mode) ? DirectoryState::Directory : DirectoryState::NotDirectory;
  return errno == ENOENT || errno == ENOTDIR ? DirectoryState::Missing : DirectoryState::Unreachable;
}

std::string JoinHost(const std::string& directory, const std::string& name) {
  if (directory == ".") return name;
  if (!directory.empty() && directory.back() == '/') return directory + name;
  return directory + "/" + name;
}

HostLocation LocateHost(const char* dosPath) {
  std::string path = dosPath;
  std::replace(path.begin(), path.end(), '\\', '/');
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash + 1), path.substr(slash + 1)};
}

std::string HostPath(const char* dosPath) {
  if (FilesUnreachable() || NamesDrive(dosPath)) return {};
  HostLocation where = LocateHost(dosPath);
  std::string exact = JoinHost(where.directory, where.name);
  struct stat info;
  if (where.name.empty() || SysLstat(exact.c_str(), &info) == 0) return exact;
  // The first match in search order, found in one pass over the directory
  // (no sort: a home with thousands of sources is looked up once per output).
  std::string best;
  DIR* handle = SysOpenDirectory(where.directory.c_str());
  if (handle == nullptr) return exact;
  while (dirent* entry = SysReadDirectory(handle)) {
    std::string name = entry->d_name;
    if (!EqualIgnoringCase(name, where.name) || WrittenThisRun(JoinHost(where.directory, name))) continue;
    if (best.empty() || SearchOrderLess(name, best)) best = name;
  }
  SysCloseDirectory(handle);
  return best.empty() ? exact : JoinHost(where.directory, best);
}

std::vector<std::string> FindFiles(const char* dosPattern) {
  std::vector<std::string> found;
  if (FilesUnreachable() || NamesDrive(dosPattern)) return found;
  HostLocation where = LocateHost(dosPattern);
  if (where.name.rfind("*.", 0) != 0) return found;
  std::string wanted = FoldedName(where.name.substr(1));
  for (const std::string& entry : DirectoryEntries(where.directory)) {
    if (entry[0] == '.' || entry.find('\\') != std::string::npos) continue;
    if (FoldedName(ExtensionOf(entry)) != wanted) continue;
    struct stat info;
    if (SysStat(JoinHost(where.directory, entry).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    found.push_back(entry);
  }
  return found;
}

// Removes one host file (a link as a link); a file already gone is no fault.
static bool RemoveHostFile(const std::string& host) {
  if (CheckMode()) return true;
  if (SysUnlink(host.c_str()) == 0 || errno == ENOENT) {
    NoteRemoved(host);
    return true;
  }
  ReportFailure("Cannot delete %s", VisibleName(host).c_str());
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
