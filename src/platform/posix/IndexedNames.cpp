// What the directory index knows of a name on a POSIX host: an entry of
// exactly that name, or none.
#include "platform/DirectoryIndex.h"
#include "platform/HostFiles.h"

Presence IndexHoldsName(const DirectoryEntries& entries, const std::string& name) {
  return entries.count({FoldedName(name), name}) != 0 ? Presence::Present : Presence::Absent;
}
