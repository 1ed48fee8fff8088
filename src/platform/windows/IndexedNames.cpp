// What the directory index knows of a name on a Windows host: the system
// matches names itself (case, short names), so the index tells nothing of
// a name, and the name is looked at.
#include "platform/DirectoryIndex.h"

Presence IndexHoldsName(const DirectoryEntries&, const std::string&) { return Presence::Unknown; }
