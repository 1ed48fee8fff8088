// DOS names resolved to host names and the "*.EXT" directory search, the
// same on every host: through the run's directory index (NameTable.h),
// whose names a DOS name matches by the host's rule (NamesMatch), and in
// the search order (SearchOrderLess). Deletion is shared too (Deletion.cpp).

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "report/Complaints.h"
#include "platform/NameTable.h"
#include "platform/HostFiles.h"
#include "platform/Platform.h"

namespace {

// A drive letter on a host without drives names nothing that can be reached.
bool NamesNoHostDrive(const char* dosPath) { return !HostCapabilitiesOf().hasDrives && NamesDrive(dosPath); }

// The name's extension, from its last dot (dot included); empty without one.
std::string_view ExtensionOf(std::string_view name) {
  std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

// The bases of the sources of the step under way (SetStepSources), sorted
// and each once: their bytes one after another in one arena, each ended by
// a NUL (which no name holds), and where each begins.
std::string stepBaseBytes;
std::vector<std::uint32_t> stepBaseStarts;

std::string_view BaseOf(std::string_view name) { return name.substr(0, name.rfind('.')); }

std::string_view StepBaseAt(std::uint32_t start) { return std::string_view(stepBaseBytes.data() + start); }

// An entry of another spelling than the wanted name that belongs to another
// source of the step: its base is that source's, spelt exactly.
bool OtherSourcesOwn(const std::string& entry, const std::string& wanted) {
  const std::string_view base = BaseOf(entry);
  return base != BaseOf(wanted) &&
         std::binary_search(stepBaseStarts.begin(), stepBaseStarts.end(), base, [](const auto& a, const auto& b) {
           if constexpr (std::is_same_v<std::decay_t<decltype(a)>, std::uint32_t>) {
             return StepBaseAt(a) < b;
           } else {
             return a < StepBaseAt(b);
           }
         });
}

// Whether an entry that matches a name may be taken for it. Where the file
// system tells names of another case apart, an output this run wrote and
// another source's own file are files of their own; where it does not, the
// system opens the entry it matches, whatever its spelling.
bool MayBeTakenFor(const std::string& directory, const std::string& entry, const std::string& name) {
  if (HostCapabilitiesOf().foldsCase) return true;
  return !WrittenThisRun(JoinHost(directory, entry)) && !OtherSourcesOwn(entry, name);
}

// The first entry of the directory, in the index's order, that matches name
// and may be taken for it; empty if none.
std::string FirstOfOtherCase(const std::string& directory, const std::string& name) {
  NameTable* names = IndexedDirectory(directory);
  if (names == nullptr) return {};
  static std::vector<NameId> matching;
  MatchingNames(*names, name, matching);
  for (const NameId id : matching) {
    const std::string entry(NameAt(*names, id));
    if (MayBeTakenFor(directory, entry, name)) return entry;
  }
  return {};
}

// Whether the name stands in its directory spelt exactly so. A name the
// directory's index holds exactly is taken as it is; one that it knows to
// be free is not looked for on the disk. Where the system ignores case a
// look at the name cannot tell its spelling: the index's entries are asked.
bool ExactNameThere(std::string_view directory, std::string_view name, const std::string& exact) {
  switch (IndexedPresence(exact)) {
    case Presence::Present: return true;
    case Presence::Absent: return false;
    case Presence::Unknown: break;
  }
  if (!HostCapabilitiesOf().foldsCase) return PresenceOf(exact) == Presence::Present;
  NameTable* names = IndexedDirectory(directory);
  return names != nullptr && FindExactName(*names, name) != kNoName;
}

// Whether a search yields the entry: as its listing says where the listing
// tells, else by what it leads to. Gone since the listing, or a link to
// nothing: no file. Anything else (a link into a directory this user may
// not enter, a loop, an I/O error) is a file that is there but cannot be
// looked at: named, and put into unreadable. Where the listing tells only
// of some entries (POSIX: a regular file, not what a link leads to), an
// entry it calls a regular file is taken so; its opening says any failure.
bool SearchYields(const std::string& directory, std::string_view name, bool ordinary,
                  std::vector<std::string>* unreadable) {
  if (HostCapabilitiesOf().listingTellsKinds || ordinary) return ordinary;
  const std::string host = JoinHost(directory, std::string(name));
  const EntryKind kind = LookAtName(host, true).kind;
  if (kind == EntryKind::Unknown) {
    ReportFailure("Cannot read %s: %s", VisibleName(host).c_str(), SystemFailureReason().c_str());
    if (unreadable != nullptr) unreadable->emplace_back(name);
  }
  return kind == EntryKind::Regular;
}

// The entries of the table a search for "*<extension>" looks at, in the
// search order: none hidden (a leading dot) and none with a backslash,
// which no DOS path can spell.
void EntriesOfExtension(const NameTable& names, std::string_view extension, std::vector<NameId>& found) {
  found.clear();
  for (NameId id = 0; id < names.records.size(); ++id) {
    if (!NamePresent(names, id)) continue;
    const std::string_view name = NameAt(names, id);
    if (name[0] == '.' || name.find('\\') != std::string_view::npos) continue;
    if (NamesMatch(ExtensionOf(name), extension)) found.push_back(id);
  }
  std::sort(found.begin(), found.end(),
            [&](NameId a, NameId b) { return CompareSearchOrder(NameAt(names, a), NameAt(names, b), false) < 0; });
}

}  // namespace

// The path as spelt is the exact name; its directory and name are views of
// it, so that a name found as spelt costs the one string returned.
std::string HostPath(const char* dosPath) {
  if (FilesUnreachable() || NamesNoHostDrive(dosPath)) return {};
  std::string exact = HostSpelling(dosPath);
  const std::string_view directory = DirectoryPart(exact), name = NamePart(exact);
  if (name.empty() || NameTakenLiterally(exact) || ExactNameThere(directory, name, exact)) return exact;
  // The first match in search order, from the directory's index. A name
  // the index holds but another program removed during the run (the exact
  // one included, which is gone) is forgotten, and the next one taken.
  const HostLocation where{std::string(directory), std::string(name)};
  for (;;) {
    std::string other = FirstOfOtherCase(where.directory, where.name);
    if (other.empty()) return exact;
    std::string host = JoinHost(where.directory, other);
    if (other != where.name && PresenceOf(host) == Presence::Present) return host;
    ForgetIndexedName(where.directory, other);
  }
}

void SetStepSources(const std::vector<std::string>& names, const std::vector<std::string>& more) {
  std::string().swap(stepBaseBytes);
  std::vector<std::uint32_t>().swap(stepBaseStarts);
  stepBaseStarts.reserve(names.size() + more.size());
  for (const auto* list : {&names, &more}) {
    for (const std::string& name : *list) {
      if (stepBaseBytes.size() + name.size() >= UINT32_MAX) FailAllocation();
      stepBaseStarts.push_back(static_cast<std::uint32_t>(stepBaseBytes.size()));
      stepBaseBytes.append(BaseOf(name));
      stepBaseBytes.push_back('\0');
    }
  }
  auto less = [](std::uint32_t a, std::uint32_t b) { return StepBaseAt(a) < StepBaseAt(b); };
  auto same = [](std::uint32_t a, std::uint32_t b) { return StepBaseAt(a) == StepBaseAt(b); };
  std::sort(stepBaseStarts.begin(), stepBaseStarts.end(), less);
  stepBaseStarts.erase(std::unique(stepBaseStarts.begin(), stepBaseStarts.end(), same), stepBaseStarts.end());
}

// Names beginning with a dot are hidden, and a name with a backslash is
// none a DOS path can spell. The names are taken in the search order; the
// look at each that the listing does not tell of (SearchYields) goes in that
// order too, so that what it says comes in the order of the names.
std::vector<std::string> FindFiles(const char* dosPattern, std::vector<std::string>* unreadable) {
  std::vector<std::string> found;
  if (FilesUnreachable() || NamesNoHostDrive(dosPattern)) return found;
  HostLocation where = LocateHost(dosPattern);
  if (where.name.rfind("*.", 0) != 0) return found;
  NameTable* names = IndexedDirectory(where.directory);
  if (names == nullptr) return found;
  std::vector<NameId> candidates;
  EntriesOfExtension(*names, std::string_view(where.name).substr(1), candidates);
  found.reserve(candidates.size());
  for (const NameId id : candidates) {
    const NameRecord record = names->records[id];
    if (SearchYields(where.directory, NameAt(*names, id), (record.flags & kNameOrdinary) != 0, unreadable))
      found.emplace_back(NameAt(*names, id));
  }
  return found;
}
