// Internal to the host layer: the names of each directory a run touches,
// read from the disk once and then kept true by the run's own renames and
// removals, so that resolving a name or searching a directory never reads
// the directory again. The index is the same on every host; each host lists
// a directory and says which names match (HostContract.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/HostContract.h"
#include "platform/NameTable.h"

// The names of a host directory (as LocateHost spells it), "." and ".."
// left out; read on first use in the run. Null when the directory is not
// there (nothing is kept then, so a later call tries again) or cannot be
// listed: "\n  Cannot read <directory>: <reason>", the run marked as failed,
// and null for it for the rest of the run. The table is the index's own:
// a caller only looks names up in it (which may hash it) and walks it.
NameTable* IndexedDirectory(std::string_view directory);

// A name that turned out to be gone although the index held it (another
// program removed it during the run): the index forgets it.
void ForgetIndexedName(std::string_view directory, std::string_view name);

// The places of the names of the table that match name (NamesMatch), in the
// index's order (IndexOrderLess), put into found.
void MatchingNames(NameTable& names, std::string_view name, std::vector<NameId>& found);
