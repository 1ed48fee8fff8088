// The directory index of a run on a Windows host: every directory is listed
// once, its entries kept under the system's case-insensitive key with their
// attributes, and the run's own moves onto output names and removals change
// the index as they change the directory. A home of thousands of sources
// thus costs one listing, not one search per output name.
#include "platform/windows/DirectoryIndex.h"

#include <set>

#include "platform/Complaints.h"
#include "platform/HostFiles.h"
#include "platform/windows/WideNames.h"

namespace {

// Indexed directories, by their host spelling (as LocateHost gives it).
std::map<std::string, DirectoryEntries> indexes;
// Directories whose listing failed in this run: said once, and never taken
// as empty by a later search (which could delete what it does not see).
std::set<std::string> unlisted;

// The system's text for an error, without its line end.
std::string ErrorText(DWORD error) {
  char text[512] = {};
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                                sizeof text, nullptr);
  while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r' || text[length - 1] == '.')) --length;
  return length > 0 ? std::string(text, length) : "error " + std::to_string(error);
}

// Lists the directory; false when it cannot be listed or the listing fails
// before its end. An empty directory still has "." (a drive's root none):
// no entry at all is no failure.
bool ListDirectory(const std::string& directory, DirectoryEntries& entries) {
  WIN32_FIND_DATAW found;
  HANDLE search = SysFindFirst(WidePath(JoinHost(directory, "*")).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  do {
    std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    IndexedEntry entry{name, {}, found.dwFileAttributes};
    if (!OemText(name, entry.oem)) entry.oem.clear();
    entries.emplace(NameKey(name), std::move(entry));
  } while (SysFindNext(search, &found));
  bool complete = GetLastError() == ERROR_NO_MORE_FILES;
  SysFindClose(search);
  return complete;
}

DirectoryEntries* KnownDirectory(const std::string& directory) {
  auto found = indexes.find(directory);
  return found == indexes.end() ? nullptr : &found->second;
}

// The entry of exactly that name under its key, else the first under it.
DirectoryEntries::iterator EntryOf(DirectoryEntries& entries, const std::wstring& name) {
  auto [first, last] = entries.equal_range(NameKey(name));
  for (auto entry = first; entry != last; ++entry) {
    if (entry->second.name == name) return entry;
  }
  return first != last ? first : entries.end();
}

}  // namespace

std::wstring NameKey(const std::wstring& name) {
  if (name.empty()) return name;
  int size = static_cast<int>(name.size());
  int length = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, name.data(), size, nullptr, 0, nullptr, nullptr, 0);
  if (length <= 0) return name;
  std::wstring key(static_cast<std::size_t>(length), L'\0');
  LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, name.data(), size, key.data(), length, nullptr, nullptr, 0);
  return key;
}

const DirectoryEntries* IndexedDirectory(const std::string& directory) {
  if (const DirectoryEntries* known = KnownDirectory(directory)) return known;
  if (unlisted.count(directory) != 0) return nullptr;
  DirectoryEntries entries;
  if (!ListDirectory(directory, entries)) {
    // A directory that is not there holds nothing; one that is there but
    // cannot be listed is a failure.
    DWORD error = GetLastError();
    if (!FileIsMissing(error)) {
      ReportFailure("Cannot read %s: %s", ShownDirectory(directory).c_str(), ErrorText(error).c_str());
      unlisted.insert(directory);
    }
    return nullptr;
  }
  return &(indexes[directory] = std::move(entries));
}

// A directory not listed yet needs no note: when it is listed, the disk has
// it. The name replaces any that the system takes for the same name.
void IndexNameAdded(const std::string& hostPath) {
  HostLocation where{DirectoryOf(hostPath), BaseName(hostPath)};
  DirectoryEntries* entries = KnownDirectory(where.directory);
  if (entries == nullptr) return;
  std::wstring name = WideText(where.name);
  WIN32_FILE_ATTRIBUTE_DATA info;
  // A name committed into nowhere (check mode) has no file: no search finds it.
  DWORD attributes = SysGetAttributes(WidePath(hostPath).c_str(), &info) ? info.dwFileAttributes : INVALID_FILE_ATTRIBUTES;
  auto existing = EntryOf(*entries, name);
  if (existing != entries->end()) entries->erase(existing);
  entries->emplace(NameKey(name), IndexedEntry{name, where.name, attributes});
}

void IndexNameRemoved(const std::string& hostPath) {
  HostLocation where{DirectoryOf(hostPath), BaseName(hostPath)};
  DirectoryEntries* entries = KnownDirectory(where.directory);
  if (entries == nullptr) return;
  auto existing = EntryOf(*entries, WideText(where.name));
  if (existing != entries->end()) entries->erase(existing);
}

void DropDirectoryIndex() {
  indexes.clear();
  unlisted.clear();
}
