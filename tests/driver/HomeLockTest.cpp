// One run at a time in a home directory, on both hosts: a second run of the
// program waits for the first, saying so once (on standard error when it is
// quiet), and then compiles; a run holding the lock removes what runs that
// died left in the home. On Windows, which locks no directory, the lock is
// on the home's hidden ".velquist-lock": a check creates nothing and the
// last run out removes it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "TestHome.h"
#include "driver/Driver.h"
#include "report/Complaints.h"
#include "platform/RunHost.h"

namespace fs = std::filesystem;

namespace {

using Names = std::vector<std::string>;

const std::string kWaiting = "\n  Another run of Velquist is using ";

std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// A keyboard source of invalid lines: its complaints fill a pipe that nobody
// reads many times over, so the program blocks in the middle of its run.
std::string ManyComplaints() {
  std::string source;
  for (int line = 0; line < 5000; ++line) source += "F1 NoSuchCommand\n";
  return source;
}

TEST(HomeLock, ASecondRunWaitsForTheFirstAndThenCompiles) {
  TempHome home;
  home.Write("MARLIX.KEY", ManyComplaints());
  home.Write("MARLIX.HLP", "*B 1,Intro\r\nHello\r\n*E\r\n");
  ProgramOptions options;
  options.marlix = home.path;
  // The first run holds the lock once it compiles, and soon blocks on its
  // full console.
  StartedProgram first = LaunchProgram(options);
  std::string firstOutput;
  ASSERT_TRUE(ReadUntil(first, firstOutput, "\nProcessing Keyboard Definitions.")) << firstOutput;
  StartedProgram second = LaunchProgram(options);
  std::string secondOutput;
  ASSERT_TRUE(ReadUntil(second, secondOutput, kWaiting)) << secondOutput;
  EXPECT_FALSE(home.Exists("MARLIX.HLX")) << "the second run must not work meanwhile";
  ProgramResult firstResult = FinishProgram(first);  // reading lets the first run go on
  ProgramResult secondResult = FinishProgram(second);
  firstResult.output = firstOutput + firstResult.output;
  secondResult.output = secondOutput + secondResult.output;
  EXPECT_EQ(firstResult.exitCode, 0);
  EXPECT_EQ(Occurrences(firstResult.output, kWaiting), 0u);
  EXPECT_EQ(secondResult.exitCode, 0);
  EXPECT_EQ(Occurrences(secondResult.output, kWaiting), 1u);
  EXPECT_NE(secondResult.output.find(kWaiting + home.File("") + "; waiting up to 60 seconds for it to end\n"),
            std::string::npos)
      << secondResult.output.substr(0, 300);
  EXPECT_EQ(secondResult.output.substr(secondResult.output.size() - 12), "\n\nFinished!\n");
  EXPECT_EQ(home.Read("MARLIX.HLX").size(), 103u);
  EXPECT_EQ(home.List(), (Names{"MARLIX.HLP", "MARLIX.HLX", "MARLIX.KBD", "MARLIX.KEY"}));
}

// A quiet run has no console for the notice that it waits, so it says so on
// standard error: it must not look hung.
TEST(HomeLock, AQuietRunThatWaitsSaysSoOnStandardError) {
  TempHome home;
  HeldLock writer(home, true);
  RunOptions quiet;
  quiet.quiet = true;
  ResetRunStatus();
  ConsoleCaptureBegin();
  SetUpRun(home.path.c_str(), quiet);
  EXPECT_FALSE(BeginHomeRun(CurrentRun().homeDirectory, false, 2));
  EndHomeRun();
  ReleaseRun();
  const std::string console = ConsoleCaptureEnd();
  EXPECT_EQ(ConsoleCapturedErrors(),
            kWaiting.substr(3).insert(0, "velquist: ") + home.File("") + "; waiting up to 2 seconds for it to end\n");
  EXPECT_EQ(console, "  The other run still uses " + home.File("") + " after 2 seconds: nothing is compiled");
  SetUpReports({});
  SetFilesUnreachable(false);
  ResetRunStatus();
}

TEST(HomeRecovery, ARunRemovesWhatDeadRunsLeftAndNothingElse) {
  TempHome home;
  home.Write("MARLIX.HLP", "*B 1,Intro\r\nHello\r\n*E\r\n");
  home.Write("NOTES.TXT", "the user's own file");
  home.Write(".velquist-AbC123", "a temporary file of a run that died");
  fs::create_hard_link(HostFsPath(home.File("NOTES.TXT")), HostFsPath(home.File(".velquist-Zz9999")));  // a backup link
  home.Write(".velquist-journal", std::string("velquist pair 1\n.velquist-Ab", 28));  // cut short
  home.Write(".velquist-notes", "not of that form: not ours");
  fs::create_directory(HostFsPath(home.File(".velquist-Dir123")));
  Names everything = {".velquist-AbC123", ".velquist-Dir123", ".velquist-Zz9999", ".velquist-journal",
                      ".velquist-notes",  "MARLIX.HLP",       "NOTES.TXT"};
  Names left = {".velquist-Dir123", ".velquist-notes", "MARLIX.HLP", "MARLIX.HLX", "NOTES.TXT"};
  if (!kWindowsHost) {
    // Never one of ours: a run makes no symbolic links.
    fs::create_symlink(home.File("NOTES.TXT"), home.File(".velquist-Ln0000"));
    everything.insert(everything.begin() + 2, ".velquist-Ln0000");
    left.insert(left.begin() + 1, ".velquist-Ln0000");
  }
  // A run that only checks (shared lock) may run beside another: it removes nothing.
  Begun check = BeginIn(home, true, 1);
  EXPECT_EQ(check.console, "");
  EXPECT_EQ(home.List(), everything);
  ProgramOptions options;
  options.marlix = home.path;
  ProgramResult result = RunProgram(options);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(home.List(), left);
  EXPECT_EQ(home.Read("NOTES.TXT"), "the user's own file");
}

#ifdef _WIN32
TEST(HomeLock, ACheckCreatesNothingAndTheLastRunOutRemovesTheLockFile) {
  TempHome home;
  home.Write("MARLIX.HLP", "*B 1,Intro\r\nHello\r\n*E\r\n");
  home.Write("GOOD.RAN", "Greeting\n- Hello\n");
  ProgramOptions check;
  check.setMarlix = false;
  check.arguments = {"--check", home.path};
  ProgramOptions write = check;
  write.arguments = {home.path};
  const auto before = home.Snapshot();
  EXPECT_EQ(RunProgram(check).exitCode, 0);
  EXPECT_EQ(home.Snapshot(), before) << "a check in a home without a lock file";
  EXPECT_EQ(RunProgram(write).exitCode, 0);
  EXPECT_EQ(home.List(), (Names{"GOOD.RAN", "GOOD.RDX", "GOOD.RLN", "MARLIX.HLP", "MARLIX.HLX"}))
      << "the lock file goes with the last run";
  // A lock file that a killed run left: a check shares it and changes
  // nothing, the next run that writes removes it.
  home.Write(".velquist-lock", "");
  const auto killed = home.Snapshot();
  EXPECT_EQ(RunProgram(check).exitCode, 0);
  EXPECT_EQ(home.Snapshot(), killed);
  EXPECT_EQ(RunProgram(write).exitCode, 0);
  EXPECT_FALSE(home.Exists(".velquist-lock"));
  // While another run has it open, it stays for that run.
  HeldLock checker(home, false);
  Begun run = BeginIn(home, false, 0);
  EXPECT_FALSE(run.begun);
  EXPECT_TRUE(home.Exists(".velquist-lock"));
}
#endif

}  // namespace
