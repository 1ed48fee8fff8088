// What the directory index knows of a name on a Windows host: the system
// matches names itself (case, short names), so the index never tells that
// a name is free, and the name is looked at.
#include "platform/DirectoryIndex.h"

bool IndexMayHoldName(const DirectoryEntries&, const std::string&) { return true; }
