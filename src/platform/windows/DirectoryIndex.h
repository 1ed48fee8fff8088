// Internal to the Windows host layer: the names of each directory a run
// touches, listed once (FindFirstFileExW) and then kept true by the run's own
// moves and removals, so that resolving a name or searching a directory
// never lists the directory again.
#pragma once

#include <map>
#include <string>

#include "platform/windows/SystemCalls.h"

// One entry, under the key of its name: the name as the system stores it,
// its OEM spelling (empty when the code page cannot spell it) and its
// attributes.
struct IndexedEntry {
  std::wstring name;
  std::string oem;
  DWORD attributes = 0;
};
// By the name's key (NameKey); names that the system takes for one share it.
using DirectoryEntries = std::multimap<std::wstring, IndexedEntry>;

// The key of a name: its letters as the system's case-insensitive matching
// takes them (upper case by the invariant rule, which covers more than a-z).
std::wstring NameKey(const std::wstring& name);

// The entries of a host directory (as LocateHost spells it), "." and ".."
// left out; listed on first use in the run. Null when the directory cannot
// be listed; nothing is kept then, so a later call tries again.
const DirectoryEntries* IndexedDirectory(const std::string& directory);
