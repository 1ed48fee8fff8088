// One run at a time in a home directory: a second run of the program waits
// for the first, saying so once, and gives up after its limit; a run that
// only checks shares the lock with others like it; and a run holding the
// lock removes what runs that died left in the home.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "TestHome.h"
#include "driver/Driver.h"
#include "platform/Complaints.h"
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

// Reads what the program has written so far until text appears (or 20 s pass).
bool ReadUntil(int fd, std::string& output, const std::string& text) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (output.find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, 100) <= 0) continue;
    char chunk[4096];
    ssize_t got = read(fd, chunk, sizeof chunk);
    if (got <= 0) return false;
    output.append(chunk, static_cast<std::size_t>(got));
  }
  return true;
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
  ASSERT_TRUE(ReadUntil(first.output, firstOutput, "\nProcessing Keyboard Definitions.")) << firstOutput;
  StartedProgram second = LaunchProgram(options);
  std::string secondOutput;
  ASSERT_TRUE(ReadUntil(second.output, secondOutput, kWaiting)) << secondOutput;
  EXPECT_FALSE(home.Exists("MARLIX.HLX")) << "the second run must not work meanwhile";
  ProgramResult firstResult = FinishProgram(first);  // reading lets the first run go on
  ProgramResult secondResult = FinishProgram(second);
  firstResult.output = firstOutput + firstResult.output;
  secondResult.output = secondOutput + secondResult.output;
  EXPECT_EQ(firstResult.exitCode, 0);
  EXPECT_EQ(Occurrences(firstResult.output, kWaiting), 0u);
  EXPECT_EQ(secondResult.exitCode, 0);
  EXPECT_EQ(Occurrences(secondResult.output, kWaiting), 1u);
  EXPECT_NE(secondResult.output.find(kWaiting + home.path + "/; waiting up to 60 seconds for it to end\n"),
            std::string::npos)
      << secondResult.output.substr(0, 300);
  EXPECT_EQ(secondResult.output.substr(secondResult.output.size() - 12), "\n\nFinished!\n");
  EXPECT_EQ(home.Read("MARLIX.HLX").size(), 103u);
  EXPECT_EQ(home.List(), (Names{"MARLIX.HLP", "MARLIX.HLX", "MARLIX.KBD", "MARLIX.KEY"}));
}

// A process that holds a lock on the directory (shared or exclusive) until
// the object goes.
struct LockHolder {
  pid_t pid = -1;
  int release = -1;
  LockHolder(const std::string& directory, int operation) {
    int ready[2], hold[2];
    if (pipe(ready) != 0 || pipe(hold) != 0) return;
    pid = fork();
    if (pid == 0) {
      close(ready[0]);
      close(hold[1]);
      int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY);
      if (flock(fd, operation) != 0) _exit(1);
      char byte = 1;
      if (write(ready[1], &byte, 1) != 1) _exit(1);
      while (read(hold[0], &byte, 1) > 0) {
      }
      _exit(0);
    }
    close(ready[1]);
    close(hold[0]);
    release = hold[1];
    char byte;
    EXPECT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
  }
  ~LockHolder() {
    close(release);
    waitpid(pid, nullptr, 0);
  }
};

// A quiet run has no console for the notice that it waits, so it says so on
// standard error: it must not look hung.
TEST(HomeLock, AQuietRunThatWaitsSaysSoOnStandardError) {
  TempHome home;
  LockHolder writer(home.path, LOCK_EX);
  RunOptions quiet;
  quiet.quiet = true;
  ResetRunStatus();
  ConsoleCaptureBegin();
  SetUpRun(home.path.c_str(), quiet);
  EXPECT_FALSE(BeginHomeRun(CurrentRun().homeDirectory, false, 1));
  EndHomeRun();
  ReleaseRun();
  const std::string console = ConsoleCaptureEnd();
  EXPECT_EQ(ConsoleCapturedErrors(),
            kWaiting.substr(3).insert(0, "velquist: ") + home.path + "/; waiting up to 1 seconds for it to end\n");
  EXPECT_EQ(console, "  The other run still uses " + home.path + "/ after 1 seconds: nothing is compiled");
  SetUpReports({});
  SetFilesUnreachable(false);
  ResetRunStatus();
}

TEST(HomeRecovery, ARunRemovesWhatDeadRunsLeftAndNothingElse) {
  TempHome home;
  home.Write("MARLIX.HLP", "*B 1,Intro\r\nHello\r\n*E\r\n");
  home.Write("NOTES.TXT", "the user's own file");
  home.Write(".velquist-AbC123", "a temporary file of a run that died");
  fs::create_hard_link(home.File("NOTES.TXT"), home.File(".velquist-Zz9999"));  // a backup link
  // Never one of ours: a run makes no symbolic links.
  fs::create_symlink(home.File("NOTES.TXT"), home.File(".velquist-Ln0000"));
  home.Write(".velquist-journal", std::string("velquist pair 1\n.velquist-Ab", 28));  // cut short
  home.Write(".velquist-notes", "not of that form: not ours");
  fs::create_directory(home.File(".velquist-Dir123"));
  const Names everything = {".velquist-AbC123", ".velquist-Dir123", ".velquist-Ln0000", ".velquist-Zz9999",
                            ".velquist-journal", ".velquist-notes", "MARLIX.HLP",       "NOTES.TXT"};
  // A run that only checks (shared lock) may run beside another: it removes nothing.
  Begun check = BeginIn(home, true, 1);
  EXPECT_EQ(check.console, "");
  EXPECT_EQ(home.List(), everything);
  ProgramOptions options;
  options.marlix = home.path;
  ProgramResult result = RunProgram(options);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(home.List(),
            (Names{".velquist-Dir123", ".velquist-Ln0000", ".velquist-notes", "MARLIX.HLP", "MARLIX.HLX", "NOTES.TXT"}));
  EXPECT_EQ(home.Read("NOTES.TXT"), "the user's own file");
}

}  // namespace
