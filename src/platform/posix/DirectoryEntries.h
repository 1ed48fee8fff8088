// Internal to the POSIX host layer: what the directory index (DirectoryIndex.h)
// keeps of one directory here: its names folded and in search order.
#pragma once

#include <set>
#include <string>

// One entry: its name with a-z folded to A-Z, and the name as the host
// spells it. Ordered by the folded name, then the raw name: the search order.
struct IndexedName {
  std::string folded;
  std::string name;
  bool operator<(const IndexedName& other) const {
    int order = folded.compare(other.folded);
    return order != 0 ? order < 0 : name < other.name;
  }
};
using DirectoryEntries = std::set<IndexedName>;
