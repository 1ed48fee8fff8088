// Internal to the host layer: the names of each directory a run touches,
// read from the disk once and then kept true by the run's own renames and
// removals, so that resolving a name or searching a directory never reads
// the directory again. The index is the same on every host; each host lists
// a directory and says which names match (HostContract.h).
#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/HostContract.h"

// The index's order (IndexOrderLess), and look-ups by a probe, so that no
// look-up builds an entry of its own.
struct IndexOrder {
  using is_transparent = void;
  bool operator()(const IndexedName& a, const IndexedName& b) const { return IndexOrderLess(a, b); }
  bool operator()(const IndexedName& a, const IndexProbe& b) const { return CompareWithProbe(a, b) < 0; }
  bool operator()(const IndexProbe& a, const IndexedName& b) const { return CompareWithProbe(b, a) > 0; }
};
using DirectoryEntries = std::set<IndexedName, IndexOrder>;

// The entries of a host directory (as LocateHost spells it), "." and ".."
// left out; read on first use in the run. Null when the directory is not
// there (nothing is kept then, so a later call tries again) or cannot be
// listed: "\n  Cannot read <directory>: <reason>", the run marked as failed,
// and null for it for the rest of the run.
const DirectoryEntries* IndexedDirectory(const std::string& directory);

// A name that turned out to be gone although the index held it (another
// program removed it during the run): the index forgets it.
void ForgetIndexedName(const std::string& directory, const std::string& name);

