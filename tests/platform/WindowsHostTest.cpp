// The host layer on Windows: paths with drive letters as they are, names in
// the OEM code page, the system's own letter-case matching, the directory
// search with its attributes and common order, and what read-only and locked
// files do to reading, replacing and deleting.
#include <gtest/gtest.h>
#include <windows.h>
#undef DeleteFile  // the host layer's own, in Platform.h

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TestHome.h"
#include "WindowsRun.h"
#include "help/HelpFile.h"
#include "platform/RunHost.h"
#include "platform/windows/WideNames.h"

namespace {

using Names = std::vector<std::string>;

// The console of one host-layer call, with the run's status reset before it.
template <typename Body>
std::string Console(Body body) {
  ResetRunStatus();
  ConsoleCaptureBegin();
  body();
  return ConsoleCaptureEnd();
}

bool NoTemporaryFile(const TempHome& home) {
  for (const std::string& name : home.List()) {
    if (name.rfind(".velquist-", 0) == 0) return false;
  }
  return true;
}

DWORD Attributes(const std::string& path) { return GetFileAttributesW(WidePath(path).c_str()); }

bool Commit(const TempHome& home, const std::string& name, const std::string& bytes) {
  OutputFile* file = CreateOutput(home.File(name).c_str(), OutputMode::Binary);
  if (file == nullptr) return false;
  WriteBytes(file, bytes.data(), bytes.size());
  return CommitOutput(file);
}

TEST(WindowsHost, DriveLettersAreTheSystemsOwn) {
  TempHome home;
  ASSERT_TRUE(NamesDrive(home.path.c_str())) << home.path;  // C:\users\...
  EXPECT_EQ(HomeDriveState(home.path.c_str()), DriveState::Usable);
  EXPECT_EQ(HomeDriveState("\\\\server\\share\\"), DriveState::Usable);  // no drive letter
  EXPECT_EQ(HomeDriveState((AbsentDrive() + "\\").c_str()), DriveState::Absent);
  home.Write("MARLIX.HLP", "x");
  EXPECT_EQ(HostPath(home.File("marlix.hlp").c_str()), home.File("MARLIX.HLP"));
  EXPECT_EQ(HostPath(home.File("NEW.HLX").c_str()), home.File("NEW.HLX"));
  EXPECT_EQ(HostPath("NAME.EXT"), "NAME.EXT");
}

TEST(WindowsHost, NamesAreInTheOemCodePage) {
  // 0x84 is a-umlaut and 0x8E A-umlaut in the code pages of DOS in Western
  // Europe (437, 850); the system stores the name in Unicode.
  if (GetOEMCP() != 437 && GetOEMCP() != 850) GTEST_SKIP() << "OEM code page " << GetOEMCP();
  TempHome home;
  home.Write("K\x84SE.CHS", "0\n0\n0\nA\nB\n");
  EXPECT_TRUE(std::filesystem::exists(HostFsPath(home.path) / L"K\u00e4SE.CHS"));
  EXPECT_EQ(FindFiles(home.File("*.CHS").c_str()), Names{"K\x84SE.CHS"});
  // The system's own letter case reaches beyond a-z: A-umlaut finds a-umlaut.
  EXPECT_EQ(HostPath(home.File("K\x8ESE.chs").c_str()), home.File("K\x84SE.CHS"));
  // A name the code page cannot spell is passed over by the search.
  std::ofstream(HostFsPath(home.path) / L"\u4e2d.CHS") << "0\n0\n0\nA\nB\n";
  EXPECT_EQ(FindFiles(home.File("*.chs").c_str()), Names{"K\x84SE.CHS"});
  // A compile writes its output under the name in the code page.
  EXPECT_TRUE(Commit(home, "K\x84SE.CHX", "table"));
  EXPECT_EQ(home.Read("K\x84SE.CHX"), "table");
  EXPECT_TRUE(std::filesystem::exists(HostFsPath(home.path) / L"K\u00e4SE.CHX"));
}

TEST(WindowsHost, TheSearchSkipsWhatDosHidesAndKeepsTheCommonOrder) {
  TempHome home;
  for (const char* name : {"b.chs", "A.CHS", "C.Chs", "_x.chs", "Z.chs", ".dot.chs", "x.chsx", "chs", "y.ch",
                           "hidden.chs", "system.chs", "readonly.chs"})
    home.Write(name, name);
  std::filesystem::create_directory(HostFsPath(home.File("dir.chs")));
  SetFileAttributesW(WidePath(home.File("hidden.chs")).c_str(), FILE_ATTRIBUTE_HIDDEN);
  SetFileAttributesW(WidePath(home.File("system.chs")).c_str(), FILE_ATTRIBUTE_SYSTEM);
  SetReadOnly(home.File("readonly.chs"), true);
  const Names found = {"A.CHS", "b.chs", "C.Chs", "readonly.chs", "Z.chs", "_x.chs"};
  for (const char* pattern : {"*.CHS", "*.chs"}) EXPECT_EQ(FindFiles(home.File(pattern).c_str()), found) << pattern;
  EXPECT_EQ(FindFiles(home.File("*.CH").c_str()), Names{"y.ch"});
  EXPECT_EQ(FindFiles(home.File("nodir\\*.CHS").c_str()), Names{});
  // Deleting what the search finds: the read-only file stays, as on DOS, and
  // is named.
  std::string console = Console([&] { EXPECT_EQ(DeleteMatching(home.File("*.chs").c_str()), 5); });
  EXPECT_EQ(WithoutReasons(console), "\n  Cannot delete " + home.File("readonly.chs"));
  EXPECT_TRUE(HasFailureReasons(console)) << console;
  EXPECT_TRUE(RunFailed());
  EXPECT_EQ(FindFiles(home.File("*.CHS").c_str()), Names{"readonly.chs"});
  EXPECT_TRUE(home.Exists("hidden.chs"));
  EXPECT_TRUE(home.Exists("system.chs"));
  ResetRunStatus();
}

TEST(WindowsHost, AReplacedFileKeepsItsAttributesAndTheTemporaryFileIsHidden) {
  TempHome home;
  home.Write("HIDDEN.CHX", "old");
  SetFileAttributesW(WidePath(home.File("HIDDEN.CHX")).c_str(), FILE_ATTRIBUTE_HIDDEN);
  OutputFile* file = CreateOutput(home.File("HIDDEN.CHX").c_str(), OutputMode::Binary);
  ASSERT_NE(file, nullptr);
  // More than a buffer, which differs from the old file: its temporary file
  // is made as the first buffer is written out.
  const std::string bytes(100 * 1024, 'n');
  WriteText(file, bytes.c_str());
  std::string temporary;
  for (const std::string& name : home.List()) {
    if (name.rfind(".velquist-", 0) == 0) temporary = name;
  }
  ASSERT_NE(temporary, "");
  EXPECT_NE(Attributes(home.File(temporary)) & FILE_ATTRIBUTE_HIDDEN, 0u);
  EXPECT_TRUE(CommitOutput(file));
  EXPECT_EQ(home.Read("HIDDEN.CHX"), bytes);
  EXPECT_NE(Attributes(home.File("HIDDEN.CHX")) & FILE_ATTRIBUTE_HIDDEN, 0u);
  EXPECT_TRUE(Commit(home, "NEW.CHX", "new"));
  EXPECT_EQ(Attributes(home.File("NEW.CHX")) & FILE_ATTRIBUTE_HIDDEN, 0u);
  EXPECT_TRUE(NoTemporaryFile(home));
}

TEST(WindowsHost, AReadOnlyOrLockedOutputIsNotReplaced) {
  TempHome home;
  home.Write("READONLY.HLX", "old");
  home.Write("LOCKED.HLX", "old");
  SetReadOnly(home.File("READONLY.HLX"), true);
  // Held open as a program holds a file it reads: others may read and write
  // it, but not delete or replace it.
  HeldFile held(home.File("LOCKED.HLX"), FILE_SHARE_READ | FILE_SHARE_WRITE);
  ASSERT_TRUE(held.ok);
  for (const char* name : {"READONLY.HLX", "LOCKED.HLX"}) {
    SCOPED_TRACE(name);
    std::string console = Console([&] { EXPECT_FALSE(Commit(home, name, "new")); });
    EXPECT_EQ(WithoutReasons(console), "\n  Cannot write " + home.File(name));
    EXPECT_TRUE(HasFailureReasons(console)) << console;
    EXPECT_TRUE(RunFailed());
    EXPECT_EQ(home.Read(name), "old");
    EXPECT_TRUE(NoTemporaryFile(home));
  }
  ResetRunStatus();
}

TEST(WindowsHost, AnUnchangedHeldOutputStaysAndAnUnchangedReadOnlyOneIsNotWritten) {
  TempHome home;
  home.Write("READONLY.HLX", "same");
  home.Write("LOCKED.HLX", "same");
  SetReadOnly(home.File("READONLY.HLX"), true);
  // Held only for reading, as the editor holds a file it has loaded: it
  // could not be replaced, but there is nothing to replace, so it stays
  // without a complaint.
  HeldFile held(home.File("LOCKED.HLX"), FILE_SHARE_READ, false);
  ASSERT_TRUE(held.ok);
  EXPECT_EQ(Console([&] { EXPECT_TRUE(Commit(home, "LOCKED.HLX", "same")); }), "");
  EXPECT_TRUE(LastCommitUnchanged());
  EXPECT_FALSE(RunFailed());
  // A read-only file is never taken as unchanged: it stays "Cannot write".
  std::string console = Console([&] { EXPECT_FALSE(Commit(home, "READONLY.HLX", "same")); });
  EXPECT_EQ(WithoutReasons(console), "\n  Cannot write " + home.File("READONLY.HLX"));
  EXPECT_TRUE(HasFailureReasons(console)) << console;
  EXPECT_EQ(home.Read("LOCKED.HLX"), "same");
  EXPECT_EQ(home.Read("READONLY.HLX"), "same");
  EXPECT_TRUE(NoTemporaryFile(home));
  ResetRunStatus();
}

TEST(WindowsHost, APairIsNotPartedByALockedSecondFile) {
  TempHome home;
  home.Write("PAIR.RLN", "old texts");
  home.Write("PAIR.RDX", "old index");
  HeldFile held(home.File("PAIR.RDX"), FILE_SHARE_READ);
  ASSERT_TRUE(held.ok);
  std::string console = Console([&] {
    OutputFile* texts = CreateOutput(home.File("PAIR.RLN").c_str(), OutputMode::Text);
    OutputFile* index = CreateOutput(home.File("PAIR.RDX").c_str(), OutputMode::Binary);
    ASSERT_NE(texts, nullptr);
    ASSERT_NE(index, nullptr);
    WriteText(texts, "new texts\n");
    WriteText(index, "new index");
    EXPECT_FALSE(CommitOutputPair(texts, index));
  });
  EXPECT_EQ(WithoutReasons(console), "\n  Cannot write " + home.File("PAIR.RDX"));
  EXPECT_TRUE(HasFailureReasons(console)) << console;
  EXPECT_EQ(home.Read("PAIR.RLN"), "old texts");
  EXPECT_EQ(home.Read("PAIR.RDX"), "old index");
  EXPECT_TRUE(NoTemporaryFile(home));
  ResetRunStatus();
}

TEST(WindowsHost, ALockedSourceCannotBeRead) {
  TempHome home;
  home.Write("MARLIX.HLP", "*B 1,One\r\nText\r\n*E\r\n");
  home.Write("MARLIX.HLX", "old compiled file");
  // Locked without sharing, or open for writing by another program (it may be
  // half written): not read.
  for (DWORD share : {DWORD{0}, DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE}}) {
    SCOPED_TRACE(share);
    HeldFile held(home.File("MARLIX.HLP"), share);
    ASSERT_TRUE(held.ok);
    std::string console = RunInHome(home, CompileHelpFile);
    EXPECT_EQ(WithoutReasons(console), "\nProcessing Help File.\n  Cannot read " + home.File("MARLIX.HLP"));
    EXPECT_TRUE(HasFailureReasons(console)) << console;
    EXPECT_TRUE(RunFailed());
    EXPECT_EQ(home.Read("MARLIX.HLX"), "old compiled file");
  }
  // Held only for reading, as a viewer holds it: read as always.
  HeldFile viewer(home.File("MARLIX.HLP"), FILE_SHARE_READ, false);
  EXPECT_EQ(RunInHome(home, CompileHelpFile), "\nProcessing Help File.");
  EXPECT_FALSE(RunFailed());
  EXPECT_NE(home.Read("MARLIX.HLX"), "old compiled file");
}

TEST(WindowsHost, LongPathsAreReached) {
  TempHome home;
  std::string directory = home.path;
  while (directory.size() < 600) directory += "\\" + std::string(100, 'd');
  std::filesystem::create_directories(HostFsPath(directory));
  std::string name = directory + "\\" + std::string(200, 'N') + ".CHX";
  OutputFile* file = CreateOutput(name.c_str(), OutputMode::Binary);
  ASSERT_NE(file, nullptr);
  WriteText(file, "long");
  EXPECT_TRUE(CommitOutput(file));
  EXPECT_EQ(FindFiles((directory + "\\*.chx").c_str()), Names{std::string(200, 'N') + ".CHX"});
  InputFile* input = OpenInput(name.c_str(), InputMode::Binary);
  ASSERT_NE(input, nullptr);
  char bytes[8];
  EXPECT_EQ(ReadBytes(input, bytes, sizeof bytes), 4u);
  CloseInput(input);
  EXPECT_TRUE(DeleteFile(name.c_str()));
  EXPECT_EQ(FindFiles((directory + "\\*.chx").c_str()), Names{});
}

}  // namespace
