// The second name of a pair's first file, the same on every host: a hard
// link, or where the file system has no links a copy, which serves as well
// once it is on disk, before the record counts on it.
#include <string>

#include "platform/OutputFile.h"

bool MakeBackupName(const std::string& path, const std::string& backup, bool& nameTaken) {
  const LinkMade link = MakeHardLink(path, backup);
  nameTaken = link == LinkMade::Taken;
  if (link != LinkMade::Unsupported) return link == LinkMade::Made;
  switch (CopyToNewName(path, backup)) {
    case CopyMade::Flushed: return true;
    case CopyMade::NotFlushed: RemoveNoted(backup); return false;
    case CopyMade::Failed: return false;
  }
  return false;
}
