// Internal to the host layer: the names of each directory a run touches,
// read from the disk once and then kept true by the run's own renames and
// removals, so that resolving a name or searching a directory never reads
// the directory again. The index is the same on every host; each host lists
// a directory and says which names match (the "Per host" part below).
#pragma once

#include <set>
#include <string>
#include <vector>

// The key of a name: the same for names that match (NamesMatch), so that
// the names a DOS name may resolve to stand together in the index.
#if defined(_WIN32)
using NameKey = std::wstring;  // its letters as the system's case-insensitive matching takes them
#else
using NameKey = std::string;  // a-z folded to A-Z (FoldedName)
#endif

// One entry: its key, the name as the run spells it (on Windows in the OEM
// code page), and whether the listing calls it an ordinary file, which a
// search yields (listingTellsKinds: told of every entry; POSIX: true only
// for an entry listed as a regular file itself, never for a link). Ordered by the key, then
// the name's bytes: where the key is the folded name, the search order.
struct IndexedName {
  NameKey key;
  std::string name;
  bool ordinary = false;
  bool operator<(const IndexedName& other) const {
    int order = key.compare(other.key);
    return order != 0 ? order < 0 : name < other.name;
  }
};
using DirectoryEntries = std::set<IndexedName>;

// The entries of a host directory (as LocateHost spells it), "." and ".."
// left out; read on first use in the run. Null when the directory is not
// there (nothing is kept then, so a later call tries again) or cannot be
// listed: "\n  Cannot read <directory>: <reason>", the run marked as failed,
// and null for it for the rest of the run.
const DirectoryEntries* IndexedDirectory(const std::string& directory);

// A name that turned out to be gone although the index held it (another
// program removed it during the run): the index forgets it.
void ForgetIndexedName(const std::string& directory, const std::string& name);

// ---------------------------------------------------------------------------
// Per host.

// Lists the directory's entries, but "." and ".." and (Windows) names the
// code page cannot spell, which no DOS name can reach; Missing when it is not
// there, Failed (with the system's reason) when it cannot be listed.
enum class Listing { Listed, Missing, Failed };
Listing ListHostDirectory(const std::string& directory, std::vector<IndexedName>& entries);
// The key of a name, and whether two names match: on POSIX when equal with
// a-z folded, on Windows when the system takes them for one name.
NameKey KeyOfName(const std::string& name);
bool NamesMatch(const std::string& a, const std::string& b);
// Where the listing tells kinds: whether the file at hostPath would be
// listed as an ordinary file (a name added by the run; one committed into
// nowhere in check mode is none).
bool ListedAsOrdinary(const std::string& hostPath);
