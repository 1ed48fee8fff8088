// The directories a run holds on a Windows host: each opened once as a
// directory handle that shares reading and writing but not deletion, so
// that while the run holds it the directory can be neither renamed nor
// removed, nor replaced by a link (a junction) of its name. Names in it are
// still given to the system as paths: the handle keeps the path true.
#include <string>
#include <vector>

#include "platform/HostContract.h"
#include "platform/windows/WideNames.h"

namespace {

struct HeldDirectory {
  std::string directory;
  HANDLE handle = INVALID_HANDLE_VALUE;
  int holders = 0;
};
std::vector<HeldDirectory> held;

void ReleaseDirectory(const std::string& directory) {
  for (auto entry = held.begin(); entry != held.end(); ++entry) {
    if (entry->directory != directory || --entry->holders > 0) continue;
    CloseFile(entry->handle);
    held.erase(entry);
    return;
  }
}

}  // namespace

bool HoldDirectory(const std::string& directory, bool hold) {
  if (!hold) {
    ReleaseDirectory(directory);
    return true;
  }
  for (HeldDirectory& entry : held) {
    if (entry.directory == directory) {
      ++entry.holders;
      return true;
    }
  }
  const std::string named = directory == "." || directory.empty() ? std::string(".") : directory;
  HANDLE handle = OpenExisting(named, FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               FILE_FLAG_BACKUP_SEMANTICS);
  if (handle == INVALID_HANDLE_VALUE) return false;
  held.push_back({directory, handle, 1});
  return true;
}
