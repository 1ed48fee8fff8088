// What the directory index (DirectoryIndex.cpp) asks of a Windows host: a
// directory listed (FindFirstFileExW) with each entry's attributes, and
// names matched as the system's case-insensitive matching takes them.
#include "platform/DirectoryIndex.h"

#include "platform/HostFiles.h"
#include "platform/windows/WideNames.h"

namespace {

// Entries that a search never yields: directories and devices, and what DOS
// hides from a search for ordinary files (the hidden and system attributes).
bool Ordinary(DWORD attributes) {
  return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_HIDDEN |
                        FILE_ATTRIBUTE_SYSTEM)) == 0;
}

// The key of a wide name: its letters upper-cased by the invariant rule,
// which covers more than a-z, as the system's matching does.
std::wstring KeyOfWide(const std::wstring& name) {
  if (name.empty()) return name;
  int size = static_cast<int>(name.size());
  const auto map = [&](LPWSTR into, int room) {
    return LCMapStringEx(LOCALE_NAME_INVARIANT, static_cast<DWORD>(LCMAP_UPPERCASE), name.data(), size, into,
                                    room, static_cast<LPNLSVERSIONINFO>(nullptr), static_cast<LPVOID>(nullptr),
                                    LPARAM{0});
  };
  int length = map(nullptr, 0);
  if (length <= 0) return name;
  std::wstring key(static_cast<std::size_t>(length), L'\0');
  if (map(key.data(), length) != length) return name;
  return key;
}

}  // namespace

// An empty directory still has "." (a drive's root none): no entry at all is
// no failure. A listing that fails before its end is.
Listing ListHostDirectory(const std::string& directory, std::vector<IndexedName>& entries) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstEntry(directory, found);
  if (search == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return Listing::Listed;
    return FileIsMissing(error) ? Listing::Missing : Listing::Failed;
  }
  do {
    std::wstring name = found.cFileName;
    std::string oem;
    if (name != L"." && name != L".." && OemText(name, oem))
      entries.push_back({KeyOfWide(name), std::move(oem), Ordinary(found.dwFileAttributes)});
  } while (Call<Sys::FindNextFileW>(directory, search, &found));
  DWORD error = GetLastError();
  Call<Sys::FindClose>({}, search);
  SetLastError(error);
  if (error == ERROR_NO_MORE_FILES) return Listing::Listed;
  return FileIsMissing(error) ? Listing::Missing : Listing::Failed;
}

IndexProbe ProbeOfName(std::string_view name, bool anySpelling) {
  return {KeyOfWide(WideText(std::string(name))), name, anySpelling};
}

IndexedName IndexEntryOf(const std::string& name, bool ordinary) { return {KeyOfWide(WideText(name)), name, ordinary}; }

int CompareWithProbe(const IndexedName& entry, const IndexProbe& probe) {
  const int order = entry.key.compare(probe.key);
  if (order != 0 || probe.anySpelling) return order;
  return std::string_view(entry.name).compare(probe.name);
}

bool IndexOrderLess(const IndexedName& a, const IndexedName& b) {
  const int order = a.key.compare(b.key);
  return order != 0 ? order < 0 : a.name < b.name;
}

// The system's own letter-case rule, which covers more than a-z.
bool NamesMatch(const std::string& a, const std::string& b) {
  const std::wstring wideA = WideText(a), wideB = WideText(b);
  return CompareStringOrdinal(wideA.data(), static_cast<int>(wideA.size()), wideB.data(),
                                         static_cast<int>(wideB.size()), TRUE) == CSTR_EQUAL;
}

bool ListedAsOrdinaryHere(const std::string& hostPath) {
  WIN32_FILE_ATTRIBUTE_DATA info;
  return AttributesOf(hostPath, info) && Ordinary(info.dwFileAttributes);
}
