// What the directory index (DirectoryIndex.cpp) asks of a Windows host: a
// directory listed (FindFirstFileExW) into its entries, kept under the
// system's case-insensitive key with their attributes.
#include "platform/DirectoryIndex.h"

#include "platform/HostFiles.h"
#include "platform/windows/WideNames.h"

namespace {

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

// An empty directory still has "." (a drive's root none): no entry at all is
// no failure. A listing that fails before its end is.
Listing ListHostDirectory(const std::string& directory, DirectoryEntries& entries) {
  WIN32_FIND_DATAW found;
  HANDLE search = PrimitiveFails(Primitive::ListDirectory, directory) ? INVALID_HANDLE_VALUE
                                                                       : FindFirstEntry(directory, found);
  if (search == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return Listing::Listed;
    return FileIsMissing(error) ? Listing::Missing : Listing::Failed;
  }
  do {
    std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    IndexedEntry entry{name, {}, found.dwFileAttributes};
    if (!OemText(name, entry.oem)) entry.oem.clear();
    entries.emplace(NameKey(name), std::move(entry));
  } while (FindNextFileW(search, &found));
  DWORD error = GetLastError();
  FindClose(search);
  SetLastError(error);
  if (error == ERROR_NO_MORE_FILES) return Listing::Listed;
  return FileIsMissing(error) ? Listing::Missing : Listing::Failed;
}

// A name committed into nowhere (check mode) has no file: no search finds it.
void AddIndexedName(DirectoryEntries& entries, const std::string& hostPath, const std::string& oem) {
  std::wstring name = WideText(oem);
  WIN32_FILE_ATTRIBUTE_DATA info;
  DWORD attributes = AttributesOf(hostPath, info) ? info.dwFileAttributes : INVALID_FILE_ATTRIBUTES;
  auto existing = EntryOf(entries, name);
  if (existing != entries.end()) entries.erase(existing);
  entries.emplace(NameKey(name), IndexedEntry{name, oem, attributes});
}

void RemoveIndexedName(DirectoryEntries& entries, const std::string& oem) {
  auto existing = EntryOf(entries, WideText(oem));
  if (existing != entries.end()) entries.erase(existing);
}
