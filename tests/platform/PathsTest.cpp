// DOS paths on the host: names resolved without regard to case, the "*.EXT"
// directory search and its order, deletion by pattern, drive letters, and
// the splitting and merging of paths.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "TestHome.h"
#include "chartables/CharTables.h"
#include "platform/HostFiles.h"
#include "platform/RunHost.h"
#include "random/RandomSystem.h"

namespace fs = std::filesystem;

// The allocations of operator new while counting (not below 0), made as
// the library's own: from malloc (which the library's delete frees), the
// new handler asked while there is none. Not under the address sanitizer,
// whose own operator new is what it checks.
int allocationsCounted = -1;
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAllocationsCounted = false;
#else
constexpr bool kAllocationsCounted = true;

void* operator new(std::size_t size) {
  if (allocationsCounted >= 0) ++allocationsCounted;
  for (;;) {
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}
#endif

namespace {

using Names = std::vector<std::string>;

bool EqualFolded(std::string a, std::string b) {
  for (std::string* name : {&a, &b}) {
    for (char& c : *name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return a == b;
}

TEST(HostPath, ResolvesTheLastComponentWithoutRegardToCase) {
  const struct {
    Names entries;
    std::string asked;
    std::string expected;
  } cases[] = {
      {{"MARLIX.HLP", "marlix.hlp"}, "marlix.hlp", "marlix.hlp"},  // the exact name first
      {{"MARLIX.HLP", "marlix.hlp"}, "Marlix.Hlp", "MARLIX.HLP"},  // else the first in search order
      {{"marlix.hlp", "Marlix.hlp"}, "MARLIX.HLP", "Marlix.hlp"},
      {{"marlix.hlp"}, "MARLIX.HLP", "marlix.hlp"},
      {{"other.hlp"}, "MARLIX.HLP", "MARLIX.HLP"},  // else the name as given
      {{"MARLIX.HLP.OLD", "XMARLIX.HLP"}, "marlix.hlp", "marlix.hlp"},
      {{"\xC4.HLP"}, "\xC4.hlp", "\xC4.HLP"},
      {{"\xE4.HLP"}, "\xC4.HLP", "\xC4.HLP"},  // only a-z are folded
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    // Names that differ only in case are one name to Windows: one file.
    if (kWindowsHost && c.entries.size() > 1 && EqualFolded(c.entries[0], c.entries[1])) continue;
    TempHome home;
    for (const std::string& entry : c.entries) home.Write(entry, "x");
    EXPECT_EQ(HostPath(home.DosFile(c.asked).c_str()), home.File(c.expected));
  }
}

TEST(HostPath, BackslashesAreSeparatorsAndDrivesAreNotReached) {
  POSIX_ONLY("drive letters name no drive (on Windows they do: WindowsHost tests)");
  EXPECT_EQ(HostPath("\\no-such-velquist-dir\\a\\B.TXT"), "/no-such-velquist-dir/a/B.TXT");
  EXPECT_EQ(HostPath("NAME.EXT"), "NAME.EXT");
  for (const char* path : {"C:\\MAIL\\MARLIX.HLP", "c:MARLIX.HLP", "D:", "z:\\"}) {
    SCOPED_TRACE(path);
    EXPECT_TRUE(NamesDrive(path));
    EXPECT_EQ(HostPath(path), "");
  }
  for (const char* path : {"\\MAIL", "MAIL:", "1:\\X", ":"}) EXPECT_FALSE(NamesDrive(path)) << path;
}

// A directory with every kind of entry the search must sort out.
struct SearchFixture {
  SearchFixture() {
    for (const char* name : {"b.chs", "A.CHS", "a.chs", "C.Chs", "_x.chs", "Z.chs", ".hidden.chs",
                             "x.chsx", "chs", "y.ch", "target.txt", "back\\slash.chs"}) {
      home.Write(name, name);
    }
    fs::create_directory(home.File("dir.chs"));
    fs::create_symlink(home.File("target.txt"), home.File("link.chs"));    // to a file: found
    fs::create_symlink(home.File("dir.chs"), home.File("dirlink.chs"));    // to a directory: not
    fs::create_symlink(home.File("missing.txt"), home.File("dangling.chs"));  // to nothing: not
  }
  TempHome home;
  const Names found = {"A.CHS", "a.chs", "b.chs", "C.Chs", "link.chs", "Z.chs", "_x.chs"};
};

// A look-up in a directory's index makes no string and allocates nothing,
// and resolving a name that stands as spelt costs the one path it gives.
TEST(HostPath, ALookUpInTheIndexAllocatesNothing) {
  POSIX_ONLY("Windows makes the key of a name for each look-up");
  if (!kAllocationsCounted) GTEST_SKIP() << "the sanitizer's operator new is its own";
  TempHome home;
  for (int source = 0; source < 100; ++source) home.Write("S" + std::to_string(source) + ".CHS", "x");
  const std::string there = home.DosFile("S7.CHS"), free = home.DosFile("S7.CHX");
  ASSERT_EQ(FindFiles(home.DosFile("*.CHS").c_str()).size(), 100u);  // the directory read into the index
  const std::string host = HostPath(there.c_str()), absent = HostPath(free.c_str());
  ASSERT_GT(host.size(), 15u);  // longer than a string holds in itself
  allocationsCounted = 0;
  const Presence found = IndexedPresence(host);
  const bool known = NameKnownAbsent(absent);
  const bool written = WrittenThisRun(host);
  const int lookUps = allocationsCounted;
  allocationsCounted = 0;
  const std::string resolved = HostPath(there.c_str());
  const int resolving = allocationsCounted;
  allocationsCounted = -1;
  EXPECT_EQ(found, Presence::Present);
  EXPECT_TRUE(known);
  EXPECT_FALSE(written);
  EXPECT_EQ(lookUps, 0);
  EXPECT_EQ(resolved, host);
  EXPECT_EQ(resolving, 1);
}

TEST(FindFiles, RegularFilesOnlyInFoldedThenRawOrder) {
  POSIX_ONLY("symbolic links, names with a backslash and names differing only in case");
  SearchFixture fixture;
  for (const char* pattern : {"*.CHS", "*.chs", "*.cHs"}) {
    SCOPED_TRACE(pattern);
    EXPECT_EQ(FindFiles(fixture.home.DosFile(pattern).c_str()), fixture.found);
  }
  EXPECT_EQ(FindFiles(fixture.home.DosFile("*.CH").c_str()), Names{"y.ch"});
  EXPECT_EQ(FindFiles(fixture.home.DosFile("*.ESC").c_str()), Names{});
  EXPECT_EQ(FindFiles(fixture.home.DosFile("nodir\\*.CHS").c_str()), Names{});
}

TEST(FindFiles, DeleteMatchingRemovesExactlyWhatTheSearchFinds) {
  POSIX_ONLY("symbolic links, names with a backslash and names differing only in case");
  SearchFixture fixture;
  Names before = fixture.home.List();
  EXPECT_EQ(DeleteMatching(fixture.home.DosFile("*.chs").c_str()), static_cast<int>(fixture.found.size()));
  Names expected;
  for (const std::string& name : before) {
    if (std::find(fixture.found.begin(), fixture.found.end(), name) == fixture.found.end()) expected.push_back(name);
  }
  EXPECT_EQ(fixture.home.List(), expected);
  EXPECT_EQ(fixture.home.Read("target.txt"), "target.txt");  // the link went, not its target
  EXPECT_TRUE(fs::is_directory(fixture.home.File("dir.chs")));
}

// Runs body with the working directory set to home (restored afterwards).
template <typename Body>
void InDirectory(const TempHome& home, Body body) {
  std::string previous = fs::current_path().string();
  ASSERT_EQ(chdir(home.path.c_str()), 0);
  body();
  ASSERT_EQ(chdir(previous.c_str()), 0);
}

TEST(FindFiles, DriveLetterPathsFindNothing) {
  POSIX_ONLY("a directory named C: and drive letters that name no drive");
  // Files under a directory named "C:" must not be taken for drive C.
  TempHome home;
  fs::create_directory(home.File("C:"));
  home.Write("C:/X.CHS", "x");
  home.Write("C:X.CHS", "x");
  InDirectory(home, [&] {
    ResetRunStatus();
    ConsoleCaptureBegin();
    EXPECT_EQ(FindFiles("C:\\*.CHS"), Names{});
    EXPECT_EQ(FindFiles("C:*.CHS"), Names{});
    EXPECT_EQ(OpenInput("C:\\X.CHS", InputMode::Binary), nullptr);
    EXPECT_EQ(DeleteMatching("C:\\*.CHS"), 0);
    EXPECT_EQ(ConsoleCaptureEnd(), "");
    EXPECT_FALSE(RunFailed());
  });
  EXPECT_TRUE(home.Exists("C:/X.CHS"));
  EXPECT_TRUE(home.Exists("C:X.CHS"));
}

TEST(PathParts, SplitAndMerge) {
  const struct {
    std::string path;
    PathParts parts;
  } cases[] = {
      {"C:\\MAIL\\KOI8.CHS", {"C:", "\\MAIL\\", "KOI8", ".CHS"}},
      {"KOI8.CHS", {"", "", "KOI8", ".CHS"}},
      {"\\tmp\\home\\koi8.chs", {"", "\\tmp\\home\\", "koi8", ".chs"}},
      {"\\dir.d\\NAME", {"", "\\dir.d\\", "NAME", ""}},  // a dot in the directory is no extension
      {"a.b.c", {"", "", "a.b", ".c"}},
      {"D:NAME.X", {"D:", "", "NAME", ".X"}},
      {"", {"", "", "", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    PathParts parts = SplitPath(c.path.c_str());
    EXPECT_EQ(parts.drive, c.parts.drive);
    EXPECT_EQ(parts.directory, c.parts.directory);
    EXPECT_EQ(parts.name, c.parts.name);
    EXPECT_EQ(parts.extension, c.parts.extension);
    EXPECT_EQ(MergePath(parts), c.path);
  }
}

// A DOS path split into its host directory and last component, and joined
// again into the host path: DOS's backslash becomes the host's separator,
// and on Windows a drive ("C:NAME") or a root is part of the directory.
TEST(HostPathForms, SplitAndJoinAsTheHostSpellsPaths) {
  const struct {
    const char* dos;
    const char* directory;  // POSIX; on Windows with backslashes
    const char* name;
    const char* windowsDirectory;  // where Windows differs
    const char* windowsName;
  } cases[] = {
      {"NAME.EXT", ".", "NAME.EXT", nullptr, nullptr},
      {"\\MAIL\\MARLIX.HLP", "/MAIL/", "MARLIX.HLP", nullptr, nullptr},
      {"\\MARLIX.HLP", "/", "MARLIX.HLP", nullptr, nullptr},
      {"HOME\\", "HOME/", "", nullptr, nullptr},
      {"a/b\\c", "a/b/", "c", "a/b\\", "c"},
      {"C:NAME", ".", "C:NAME", "C:", "NAME"},
      {"C:\\NAME", "C:/", "NAME", nullptr, nullptr},
      {"1:NAME", ".", "1:NAME", nullptr, nullptr},  // no drive letter
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dos);
    std::string directory = kWindowsHost && c.windowsDirectory != nullptr ? c.windowsDirectory : c.directory;
    std::string name = kWindowsHost && c.windowsName != nullptr ? c.windowsName : c.name;
    if (kWindowsHost && c.windowsDirectory == nullptr) std::replace(directory.begin(), directory.end(), '/', '\\');
    HostLocation where = LocateHost(c.dos);
    EXPECT_EQ(where.directory, directory);
    EXPECT_EQ(where.name, name);
    std::string host = JoinHost(where.directory, where.name);
    std::string expected = c.dos;
    if (!kWindowsHost) std::replace(expected.begin(), expected.end(), '\\', '/');
    EXPECT_EQ(host, expected);
    EXPECT_EQ(DirectoryOf(host), directory);
    EXPECT_EQ(BaseName(host), name);
  }
  EXPECT_EQ(JoinHost("dir", "NAME"), kWindowsHost ? "dir\\NAME" : "dir/NAME");
}

TEST(PathParts, ReplaceExtensionKeepsTheBaseAsWritten) {
  const struct {
    const char* path;
    const char* extension;
    const char* expected;
  } cases[] = {
      {"\\home\\koi8.chs", ".CHX", "\\home\\koi8.CHX"},
      {"\\home\\KOI8.CHS", ".CHX", "\\home\\KOI8.CHX"},
      {"\\home\\Mixed.Ran", ".RLN", "\\home\\Mixed.RLN"},
      {"\\h.d\\NOEXT", ".CHX", "\\h.d\\NOEXT.CHX"},
  };
  for (const auto& c : cases) EXPECT_EQ(ReplaceExtension(c.path, c.extension), c.expected) << c.path;
}

// Case twins: sources whose names differ only in letter case, with an output
// spelt like one of them already there. Each source gets outputs of its own
// base: the first one compiled never takes its twin's output by the
// case-insensitive rule (which the twin would then replace by its exact
// name), so no output is lost and no pair is parted.
TEST(HostPath, CaseTwinsNeverTakeEachOthersOutputs) {
  POSIX_ONLY("names that differ only in case");
  const struct {
    const char* what;
    void (*step)(const RunContext&);
    Names sources;         // twins, the first compiled first (search order)
    std::string source;    // their text, told apart by a line naming the file
    Names present;         // outputs there before the run
    Names outputsOfFirst;  // what the first twin's base gets
    Names outputsOfOther;
  } cases[] = {
      {"random pairs", CompileRandomSystem, {"Z9.ran", "z9.RAN"}, "Group\n- from ", {"z9.RLN", "z9.RDX"},
       {"Z9.RLN", "Z9.RDX"}, {"z9.RLN", "z9.RDX"}},
      {"random pairs, the text file alone there", CompileRandomSystem, {"Z9.ran", "z9.RAN"}, "Group\n- from ",
       {"z9.RLN"}, {"Z9.RLN", "Z9.RDX"}, {"z9.RLN", "z9.RDX"}},
      {"charset tables", CompileCharsetTables, {"Z9.chs", "z9.CHS"}, "Name ", {"z9.CHX"}, {"Z9.CHX"}, {"z9.CHX"}},
      {"escape tables", CompileEscapeTables, {"Z9.esc", "z9.ESC"}, "Name ", {"z9.ESX"}, {"Z9.ESX"}, {"z9.ESX"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempHome home;
    for (const std::string& name : c.sources) home.Write(name, c.source + name + "\n");
    for (const std::string& name : c.present) home.Write(name, "an old output");
    RunInHome(home, c.step);
    EXPECT_FALSE(RunFailed());
    for (std::size_t twin = 0; twin < 2; ++twin) {
      // What the twin compiles to in a home of its own.
      TempHome alone;
      alone.Write(c.sources[twin], c.source + c.sources[twin] + "\n");
      RunInHome(alone, c.step);
      const Names& outputs = twin == 0 ? c.outputsOfFirst : c.outputsOfOther;
      for (const std::string& output : outputs) {
        SCOPED_TRACE(output);
        std::string own;
        for (const std::string& name : alone.List()) {
          if (EqualFolded(name, output)) own = alone.Read(name);
        }
        EXPECT_FALSE(own.empty());
        EXPECT_EQ(home.Read(output), own);
      }
    }
    Names expected = c.sources;
    for (const Names* outputs : {&c.outputsOfFirst, &c.outputsOfOther}) expected.insert(expected.end(), outputs->begin(), outputs->end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(home.List(), expected);
  }
}

}  // namespace
