// The directory index of a run: a directory is read once however many names
// are resolved in it, what the run writes and deletes is found (or no longer
// found) at once, sources differing only in case keep their own outputs, and
// a new run sees what others changed since the last one.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "HostSeam.h"
#include "TestHome.h"
#include "chartables/CharTables.h"
#include "driver/Driver.h"
#include "help/HelpFile.h"
#include "keyboard/Keyboard.h"
#include "language/Language.h"
#include "platform/RunHost.h"
#include "random/RandomSystem.h"

namespace fs = std::filesystem;

namespace {

using Names = std::vector<std::string>;

// Counts the directories listed while it is installed.
int directoriesOpened = 0;
int CountDirectoryOpens(std::string_view call, const std::string&) {
  if (KindOfCall(call) == CallKind::List) ++directoriesOpened;
  return 0;
}

void EveryStep(const RunContext& run) {
  CompileCharsetTables(run);
  CompileEscapeTables(run);
  CompileLanguage(run);
  CompileKeyboard(run);
  CompileRandomSystem(run);
  CompileHelpFile(run);
}

// Every kind of source, with many random and table sources, and stale outputs.
void WriteManySources(const TempHome& home) {
  for (int i = 0; i < 40; ++i) {
    std::string base = "S" + std::to_string(i);
    home.Write(base + ".RAN", "Group\n- text " + std::to_string(i) + "\n");
    home.Write(base + ".chs", "65 66\n");
    home.Write(base + ".Esc", "ae a e\n");
  }
  home.Write("GONE.RLN", "stale");
  home.Write("gone.rdx", "stale");
  home.Write("MARLIX.LNG", "; nothing\n");
  home.Write("MARLIX.KEY", "; nothing\n");
  home.Write("marlix.hlp", "*B 1,One\r\n*E\r\n");
}

TEST(DirectoryIndex, AWholeRunReadsTheHomeOnceFirstRunAndRepeat) {
  TempHome home;
  WriteManySources(home);
  for (const char* round : {"first run", "outputs present"}) {
    SCOPED_TRACE(round);
    directoriesOpened = 0;
    SetSystemCallFault(CountDirectoryOpens);
    std::string console = RunInHome(home, EveryStep);
    SetSystemCallFault(nullptr);
    EXPECT_EQ(directoriesOpened, 1);
    EXPECT_EQ(console.find("Cannot"), std::string::npos) << console;
    EXPECT_FALSE(RunFailed());
    EXPECT_TRUE(home.Exists("S39.RLN"));
    EXPECT_TRUE(home.Exists("S39.CHX"));
    EXPECT_TRUE(home.Exists("S39.ESX"));
    EXPECT_TRUE(home.Exists("MARLIX.HLX"));
    EXPECT_FALSE(home.Exists("GONE.RLN"));
    EXPECT_FALSE(home.Exists("gone.rdx"));
  }
  EXPECT_EQ(home.List().size(), 40u * 7 + 6);  // 120 sources, 160 outputs, no second spelling of any
}

TEST(DirectoryIndex, WhatTheRunWritesAndDeletesIsFoundOrGoneAtOnce) {
  TempHome home;
  home.Write("b.rln", "old");
  ResetRunStatus();
  ConsoleCaptureBegin();
  EXPECT_EQ(FindFiles(home.DosFile("*.RLN").c_str()), Names{"b.rln"});  // the directory is read now
  for (const char* name : {"C.RLN", "a.rln", "B.RLN"}) {
    OutputFile* file = CreateOutput(home.DosFile(name).c_str(), OutputMode::Text);
    ASSERT_NE(file, nullptr);
    WriteText(file, name);
    EXPECT_TRUE(CommitOutput(file));
  }
  // B.RLN replaced b.rln (written before this run); the others are new.
  EXPECT_EQ(FindFiles(home.DosFile("*.rln").c_str()), (Names{"a.rln", "b.rln", "C.RLN"}));
  EXPECT_EQ(home.Read("b.rln"), "B.RLN");
  // Written in this run, b.rln is no other file's output any more (on
  // Windows, where case makes no other name, it is the name's own file).
  EXPECT_EQ(HostPath(home.DosFile("b.RLN").c_str()), home.File(kWindowsHost ? "b.rln" : "b.RLN"));
  EXPECT_TRUE(DeleteFile(home.DosFile("c.rln").c_str()));  // not C.RLN, which this run wrote (on Windows C.RLN)
  EXPECT_EQ(home.Exists("C.RLN"), !kWindowsHost);
  EXPECT_EQ(DeleteMatching(home.DosFile("*.RLN").c_str()), kWindowsHost ? 2 : 3);
  EXPECT_EQ(FindFiles(home.DosFile("*.RLN").c_str()), Names{});
  EXPECT_EQ(HostPath(home.DosFile("A.RLN").c_str()), home.File("A.RLN"));
  EXPECT_EQ(home.List(), Names{});
  OutputFile* again = CreateOutput(home.DosFile("a.rln").c_str(), OutputMode::Binary);
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(CommitOutput(again));
  EXPECT_EQ(FindFiles(home.DosFile("*.RLN").c_str()), Names{"a.rln"});
  EXPECT_EQ(ConsoleCaptureEnd(), "");
  EXPECT_FALSE(RunFailed());
}

TEST(DirectoryIndex, SourcesDifferingOnlyInCaseKeepTheirOwnOutputs) {
  POSIX_ONLY("names that differ only in case (one name to Windows)");
  const struct {
    Names before;  // besides the two sources X.RAN and x.ran
    Names after;   // every file of the home after the run
    std::string upperText;  // the file that holds X.RAN's texts
  } cases[] = {
      {{}, {"X.RAN", "X.RDX", "X.RLN", "x.RDX", "x.RLN", "x.ran"}, "X.RLN"},
      // An output of other case from an earlier run is the source's whose base
      // it spells exactly (x.ran), never X.RAN's although X.RAN comes first...
      {{"x.rln", "x.rdx"}, {"X.RAN", "X.RDX", "X.RLN", "x.ran", "x.rdx", "x.rln"}, "X.RLN"},
      // ...and one of exactly the name stays its own.
      {{"X.RLN", "X.RDX"}, {"X.RAN", "X.RDX", "X.RLN", "x.RDX", "x.RLN", "x.ran"}, "X.RLN"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.upperText + " " + std::to_string(c.before.size()));
    TempHome home;
    home.Write("X.RAN", "Upper\n- upper\n");
    home.Write("x.ran", "Lower\n- lower\n");
    for (const std::string& name : c.before) home.Write(name, "old");
    for (int run = 0; run < 2; ++run) {  // the second run finds every output present
      RunInHome(home, CompileRandomSystem);
      EXPECT_FALSE(RunFailed());
      EXPECT_EQ(home.List(), c.after);
      EXPECT_EQ(home.Read(c.upperText), "upper\r\n");
    }
  }
}

TEST(DirectoryIndex, ANewRunSeesWhatOthersChangedSinceTheLastOne) {
  TempHome home;
  home.Write("A.CHS", "65 66\n");
  RunInHome(home, CompileCharsetTables);
  EXPECT_EQ(home.List(), (Names{"A.CHS", "A.CHX"}));
  // Between the runs another program adds sources and renames an output.
  home.Write("b.chs", "65 67\n");
  if (kWindowsHost) {  // Wine renames no name to another case of itself
    fs::remove(HostFsPath(home.File("A.CHX")));
    home.Write("a.chx", "renamed");
  } else {
    fs::rename(home.File("A.CHX"), home.File("a.chx"));
  }
  home.Write("marlix.hlp", "*B 1,One\r\n*E\r\n");
  RunInHome(home, [](const RunContext& run) {
    CompileCharsetTables(run);
    CompileHelpFile(run);
  });
  EXPECT_FALSE(RunFailed());
  EXPECT_EQ(home.List(), (Names{"A.CHS", "MARLIX.HLX", "a.chx", "b.CHX", "b.chs", "marlix.hlp"}));
}

TEST(DirectoryIndex, ANameRemovedByAnotherProgramDuringTheRunIsNotResolvedTo) {
  TempHome home;
  home.Write("marlix.hlx", "old");
  // Names that differ only in case are one name to Windows: no twin there.
  if (!kWindowsHost) home.Write("Marlix.Hlx", "old");
  ResetRunStatus();
  if (!kWindowsHost) {
    EXPECT_EQ(HostPath(home.DosFile("MARLIX.HLX").c_str()), home.File("Marlix.Hlx"));  // first in search order
    fs::remove(HostFsPath(home.File("Marlix.Hlx")));
  }
  EXPECT_EQ(HostPath(home.DosFile("MARLIX.HLX").c_str()), home.File("marlix.hlx"));
  fs::remove(HostFsPath(home.File("marlix.hlx")));
  EXPECT_EQ(HostPath(home.DosFile("MARLIX.HLX").c_str()), home.File("MARLIX.HLX"));  // the name as given
  ResetRunStatus();
}

TEST(DirectoryIndex, ADirectoryThatCannotBeReadFailsTheRunAndIsReadByTheNext) {
  TempHome home;
  home.Write("marlix.hlp", "x");
  ResetRunStatus();
  ConsoleCaptureBegin();
  SetSystemCallFault([](std::string_view call, const std::string&) { return KindOfCall(call) == CallKind::List ? IoError() : 0; });
  EXPECT_EQ(HostPath(home.DosFile("MARLIX.HLP").c_str()), home.File("MARLIX.HLP"));
  EXPECT_EQ(FindFiles(home.DosFile("*.HLP").c_str()), Names{});
  SetSystemCallFault(nullptr);
  // Not read again in this run: a search that saw nothing must not be
  // followed by one that sees everything (a stale output would then be any).
  EXPECT_EQ(HostPath(home.DosFile("MARLIX.HLP").c_str()), home.File("MARLIX.HLP"));
  EXPECT_EQ(FindFiles(home.DosFile("*.HLP").c_str()), Names{});
  const std::string console = ConsoleCaptureEnd();
  EXPECT_EQ(console.rfind("\n  Cannot read " + home.path, 0), 0u) << console;
  EXPECT_EQ(console.find("\n", 1), std::string::npos) << "said once: " << console;
  EXPECT_TRUE(RunFailed());
  ResetRunStatus();
  EXPECT_EQ(HostPath(home.DosFile("MARLIX.HLP").c_str()), home.File("marlix.hlp"));
  EXPECT_EQ(FindFiles(home.DosFile("*.HLP").c_str()), Names{"marlix.hlp"});
  ResetRunStatus();
}

}  // namespace
