// What the directory index (DirectoryIndex.cpp) asks of a Windows host: a
// directory listed (FindFirstFileExW) with each entry's attributes, and
// names matched as the system's case-insensitive matching takes them.
#include "platform/HostFiles.h"
#include "platform/NameTable.h"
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
Listing ListHostDirectory(const std::string& directory, NameTable& names) {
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
      AddName(names, oem, Ordinary(found.dwFileAttributes) ? kNameOrdinary : 0);
  } while (Call<Sys::FindNextFileW>(directory, search, &found));
  DWORD error = GetLastError();
  CallLettingGo<Sys::FindClose>(search);
  SetLastError(error);
  if (error == ERROR_NO_MORE_FILES) return Listing::Listed;
  return FileIsMissing(error) ? Listing::Missing : Listing::Failed;
}

// The key is made for each hash and comparison (the index keeps none):
// FNV-1a of its UTF-16 units.
std::uint32_t HashOfNameKey(std::string_view name) {
  std::uint32_t hash = 2166136261u;
  for (const wchar_t unit : KeyOfWide(WideText(std::string(name)))) {
    hash = (hash ^ (static_cast<std::uint32_t>(unit) & 0xFF)) * 16777619u;
    hash = (hash ^ (static_cast<std::uint32_t>(unit) >> 8)) * 16777619u;
  }
  return hash;
}

bool KeysMatch(std::string_view a, std::string_view b) {
  return KeyOfWide(WideText(std::string(a))) == KeyOfWide(WideText(std::string(b)));
}

bool IndexOrderLess(std::string_view a, std::string_view b) {
  const int order = KeyOfWide(WideText(std::string(a))).compare(KeyOfWide(WideText(std::string(b))));
  return order != 0 ? order < 0 : a < b;
}

// The system's own letter-case rule, which covers more than a-z.
bool NamesMatch(std::string_view a, std::string_view b) {
  const std::wstring wideA = WideText(std::string(a)), wideB = WideText(std::string(b));
  return CompareStringOrdinal(wideA.data(), static_cast<int>(wideA.size()), wideB.data(),
                              static_cast<int>(wideB.size()), TRUE) == CSTR_EQUAL;
}

bool ListedAsOrdinaryHere(const std::string& hostPath) {
  WIN32_FILE_ATTRIBUTE_DATA info;
  return AttributesOf(hostPath, info) && Ordinary(info.dwFileAttributes);
}
