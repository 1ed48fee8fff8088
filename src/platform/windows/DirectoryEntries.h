// Internal to the Windows host layer: what the directory index
// (DirectoryIndex.h) keeps of one directory here: its entries under the
// system's case-insensitive key, with their attributes.
#pragma once

#include <map>
#include <string>

#include "platform/windows/WideNames.h"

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
