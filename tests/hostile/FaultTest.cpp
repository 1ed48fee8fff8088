// Faults of the host while Velquist runs: writes that fail part-way (a
// file-size limit), a home that is or turns read-only, sources that cannot be
// read, and the process killed in the middle of a large help compile. In
// every case each compiled file is either the previous one, byte for byte,
// or a complete new one, and a normal run leaves no temporary file behind.
// The unprivileged cases run as uid 65534, since root ignores permissions.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "FormatChecks.h"
#include "RunChecks.h"
#include "TestHome.h"
#include "chartables/CharTables.h"
#include "driver/Driver.h"
#include "help/HelpFile.h"
#include "keyboard/Keyboard.h"
#include "language/Language.h"
#include "platform/RunHost.h"
#include "random/RandomSystem.h"

namespace {

namespace fs = std::filesystem;

constexpr int kNobody = 65534;

using Files = std::map<std::string, std::string>;

Files ReadCompiled(const TempHome& home) {
  Files files;
  for (const std::string& name : EveryCompiledFile()) {
    if (home.Exists(name)) files[name] = home.Read(name);
  }
  return files;
}

ProgramResult RunOn(const TempHome& home, long fileSizeLimit = -1, int uid = -1) {
  ProgramOptions options;
  options.marlix = home.path;
  options.fileSizeLimit = fileSizeLimit;
  options.uid = uid;
  return RunProgram(options);
}

// Sources that give other compiled files than WriteEverySource's, some of
// them larger than limit 1000 bytes below: the tables always, the language
// file always, the help file and the random index by their contents.
void ChangeEverySource(const TempHome& home) {
  home.Write("EXAMPLE.CHS", "0\n0\n2\nLatin\nPC\nx y\n");
  home.Write("EXAMPLE.ESC", "German\nue \\d252\n");
  home.Write("MARLIX.LNG", "ST_ImportFile Another text\n");
  home.Write("MARLIX.KEY", "F1 Menu\n");
  std::string groups;
  for (int i = 0; i < 20; ++i) groups += "G" + std::to_string(i) + "\n- t\n";
  home.Write("EXAMPLE.RAN", groups);
  home.Write("MARLIX.HLP", "*B 1,Long\r\n" + Repeat("help text\r\n", 200) + "*E\r\n");
}

// The compiled files of a run on the changed sources, made in a home of their own.
Files NewFiles() {
  TempHome fresh;
  WriteEverySource(fresh.path);
  ChangeEverySource(fresh);
  EXPECT_EQ(RunOn(fresh).exitCode, 0);
  return ReadCompiled(fresh);
}

// Every compiled file is the old one or the new one; returns the names of
// those that are new.
std::vector<std::string> ExpectOldOrNew(const Files& now, const Files& old, const Files& fresh) {
  std::vector<std::string> renewed;
  for (const std::string& name : EveryCompiledFile()) {
    SCOPED_TRACE(name);
    auto found = now.find(name);
    if (found == now.end()) {
      ADD_FAILURE() << "gone";
    } else if (found->second == fresh.at(name)) {
      renewed.push_back(name);
    } else {
      EXPECT_TRUE(found->second == old.at(name)) << "neither the previous nor the new file";
    }
  }
  return renewed;
}

// Every compiled file is there and the previous one, byte for byte.
void ExpectPreviousFiles(const Files& now, const Files& old) {
  for (const auto& [name, bytes] : old) {
    auto found = now.find(name);
    if (found == now.end()) {
      ADD_FAILURE() << name << " is gone";
    } else {
      EXPECT_TRUE(found->second == bytes) << name << " is not the previous file";
    }
  }
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// A random text file and its index are one pair: both old or both new.
void ExpectRandomPair(const std::vector<std::string>& renewed) {
  EXPECT_EQ(Contains(renewed, "EXAMPLE.RLN"), Contains(renewed, "EXAMPLE.RDX"));
}

TEST(Faults, FileSizeLimitKeepsEveryPreviousFileWhole) {
  TempHome home;
  WriteEverySource(home.path);
  ASSERT_EQ(RunOn(home).exitCode, 0);
  Files old = ReadCompiled(home);
  ChangeEverySource(home);
  Files fresh = NewFiles();
  ProgramResult limited = RunOn(home, 1000);
  EXPECT_EQ(limited.exitCode, 1);
  RunConsole console = ParseConsole(limited.output);
  EXPECT_EQ(console.fault, "");
  std::vector<std::string> renewed = ExpectOldOrNew(ReadCompiled(home), old, fresh);
  auto tooLarge = [&](const std::string& name) { return fresh.at(name).size() > 1000; };
  for (const std::string& name : EveryCompiledFile()) {
    bool pairTooLarge = tooLarge(name);
    if (name == "EXAMPLE.RLN" || name == "EXAMPLE.RDX") pairTooLarge = tooLarge("EXAMPLE.RLN") || tooLarge("EXAMPLE.RDX");
    EXPECT_EQ(Contains(renewed, name), !pairTooLarge) << name;
    if (tooLarge(name)) {
      EXPECT_EQ(CountComplaints(console, "Cannot write " + home.File(name)), 1) << name;
    }
  }
  ExpectRandomPair(renewed);
  EXPECT_EQ(CheckHomeFiles(home.path), "");
}

TEST(Faults, ReadOnlyHomeLosesNothing) {
  if (!RunningAsRoot()) GTEST_SKIP() << "needs root to run as a second user (nobody), whom permission bits bind";
  TempHome home;
  WriteEverySource(home.path);
  ASSERT_EQ(RunOn(home).exitCode, 0);
  Files old = ReadCompiled(home);
  ChangeEverySource(home);
  fs::permissions(home.path, fs::perms::owner_all, fs::perm_options::remove);
  fs::permissions(home.path, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                 fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  ProgramResult result = RunOn(home, -1, kNobody);
  EXPECT_EQ(result.exitCode, 1);
  RunConsole console = ParseConsole(result.output);
  EXPECT_EQ(console.fault, "");
  ExpectPreviousFiles(ReadCompiled(home), old);
  for (const char* name : {"EXAMPLE.CHX", "EXAMPLE.ESX", "MARLIX.LNX", "MARLIX.KBD", "EXAMPLE.RLN", "MARLIX.HLX"})
    EXPECT_EQ(CountComplaints(console, "Cannot write " + home.File(name)), 1) << name;
  EXPECT_EQ(CheckHomeFiles(home.path), "");
}

// Runs the compiler steps in a child process as uid, with the home set up as
// the driver does it; returns the child's exit code (1 when the run failed)
// and its console.
struct ChildRun {
  int exitCode = -1;
  std::string console;
};
ChildRun RunStepsAs(const TempHome& home, int uid, void (*steps)(const TempHome&)) {
  int ends[2];
  if (pipe(ends) != 0) return {};
  pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    if (setgroups(0, nullptr) != 0 || setgid(uid) != 0 || setuid(uid) != 0) _exit(125);
    ResetRunStatus();
    ConsoleCaptureBegin();
    SetUpRun(home.path.c_str());
    steps(home);
    FlushRenamedDirectories();
    ReleaseRun();
    std::string console = ConsoleCaptureEnd();
    if (write(ends[1], console.data(), console.size()) != static_cast<ssize_t>(console.size())) _exit(124);
    _exit(RunFailed() ? 1 : 0);
  }
  close(ends[1]);
  ChildRun result;
  char chunk[4096];
  for (ssize_t got; (got = read(ends[0], chunk, sizeof chunk)) > 0;) result.console.append(chunk, static_cast<std::size_t>(got));
  close(ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}

TEST(Faults, HomeTurningReadOnlyDuringTheRunLosesNothing) {
  if (!RunningAsRoot()) GTEST_SKIP() << "needs root to run as a second user (nobody), whom permission bits bind";
  TempHome home;
  WriteEverySource(home.path);
  ASSERT_EQ(RunOn(home).exitCode, 0);
  Files old = ReadCompiled(home);
  ChangeEverySource(home);
  Files fresh = NewFiles();
  ASSERT_EQ(chown(home.path.c_str(), kNobody, kNobody), 0);
  ChildRun run = RunStepsAs(home, kNobody, [](const TempHome& home) {
    CompileCharsetTables(CurrentRun());
    CompileEscapeTables(CurrentRun());
    chmod(home.path.c_str(), 0555);  // the home turns read-only here
    CompileLanguage(CurrentRun());
    CompileKeyboard(CurrentRun());
    CompileRandomSystem(CurrentRun());
    CompileHelpFile(CurrentRun());
  });
  EXPECT_EQ(run.exitCode, 1);
  Files now = ReadCompiled(home);
  std::vector<std::string> renewed = ExpectOldOrNew(now, old, fresh);
  EXPECT_EQ(renewed, (std::vector<std::string>{"EXAMPLE.CHX", "EXAMPLE.ESX"}));
  for (const char* name : {"MARLIX.LNX", "MARLIX.KBD", "EXAMPLE.RLN", "MARLIX.HLX"})
    EXPECT_NE(run.console.find("Cannot write " + home.File(name)), std::string::npos) << name;
  EXPECT_EQ(CheckHomeFiles(home.path), "");
}

TEST(Faults, UnreadableSourcesKeepTheirCompiledFiles) {
  if (!RunningAsRoot()) GTEST_SKIP() << "needs root to run as a second user (nobody), whom permission bits bind";
  TempHome home;
  WriteEverySource(home.path);
  ASSERT_EQ(RunOn(home).exitCode, 0);
  Files old = ReadCompiled(home);
  ChangeEverySource(home);
  const char* sources[] = {"EXAMPLE.CHS", "EXAMPLE.ESC", "MARLIX.LNG", "MARLIX.KEY", "EXAMPLE.RAN", "MARLIX.HLP"};
  for (const char* name : sources) fs::permissions(home.File(name), fs::perms::none);
  ProgramResult result = RunOn(home, -1, kNobody);
  EXPECT_EQ(result.exitCode, 1);
  RunConsole console = ParseConsole(result.output);
  EXPECT_EQ(console.fault, "");
  for (const char* name : sources) EXPECT_EQ(CountComplaints(console, "Cannot read " + home.File(name)), 1) << name;
  ExpectPreviousFiles(ReadCompiled(home), old);
  EXPECT_EQ(CheckHomeFiles(home.path), "");
}

// Starts the program on home, its console thrown away; returns its pid.
pid_t StartProgram(const TempHome& home) {
  pid_t child = fork();
  if (child == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    setenv("MARLIX", home.path.c_str(), 1);
    execl(VELQUIST_BINARY, VELQUIST_BINARY, static_cast<char*>(nullptr));
    _exit(127);
  }
  return child;
}

std::vector<std::string> TemporaryFiles(const TempHome& home) {
  std::vector<std::string> names;
  for (const std::string& name : home.List()) {
    if (name.rfind(".velquist-", 0) == 0) names.push_back(name);
  }
  return names;
}

// Interrupted, terminated or hung up while it writes the keyboard file: the
// run removes its temporary file and dies by that signal; the previous
// keyboard file stays.
TEST(Faults, FatalSignalsRemoveTheTemporaryFile) {
  std::string complaints;
  for (int line = 0; line < 5000; ++line) complaints += "F1 NoSuchCommand\n";
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    TempHome home;
    home.Write("MARLIX.KBD", "old keyboard file");
    // A file that a replacement would change (its setuid bit goes), so that
    // the output is not compared with it first: its temporary file is made
    // at once.
    chmod(home.File("MARLIX.KBD").c_str(), 04644);
    home.Write("MARLIX.KEY", complaints);
    ProgramOptions options;
    options.marlix = home.path;
    // Its complaints fill the pipe: it blocks with the temporary file open.
    StartedProgram program = LaunchProgram(options);
    std::string output;
    ASSERT_TRUE(ReadUntil(program, output, "\nProcessing Keyboard Definitions.\n  Invalid command"));
    ASSERT_EQ(TemporaryFiles(home).size(), 1u);
    kill(program.pid, signal);
    ProgramResult result = FinishProgram(program);
    EXPECT_EQ(result.signal, signal);
    EXPECT_EQ(TemporaryFiles(home), std::vector<std::string>{});
    EXPECT_EQ(home.Read("MARLIX.KBD"), "old keyboard file");
  }
}

// The reader of the console goes away after the first bytes (velquist |
// head): the console ends there, the run does not. Every compiled file is
// written, as by a run whose console is read to the end, and the exit status
// is the same; standard error still says what failed.
TEST(Faults, AConsoleClosedEarlyNeverStopsTheRun) {
  std::string complaints;
  for (int line = 0; line < 5000; ++line) complaints += "F1 NoSuchCommand\n";
  auto fill = [&](const TempHome& home) {
    home.Write("MARLIX.KEY", complaints);
    home.Write("A.RAN", "Group\n- text\n");
    home.Write("MARLIX.HLP", "*B 1,One\r\nText\r\n*E\r\n");
    home.Write("MARLIX.LNG", "ST_Bogus x\n");
    std::filesystem::create_directory(home.File("MARLIX.LNX"));  // a failure after the console is gone
  };
  TempHome whole, closed;
  fill(whole);
  fill(closed);
  ProgramOptions options;
  options.marlix = whole.path;
  const ProgramResult readToTheEnd = RunProgram(options);
  options.marlix = closed.path;
  options.captureErrors = true;
  StartedProgram program = LaunchProgram(options);
  std::string output;
  ASSERT_TRUE(ReadUntil(program, output, "Velquist"));
  close(program.output);
  program.output = -1;
  std::string errors;
  char chunk[4096];
  for (ssize_t got; (got = read(program.errors, chunk, sizeof chunk)) > 0;) errors.append(chunk, static_cast<std::size_t>(got));
  close(program.errors);
  ProgramResult result = FinishProgram(program);
  result.errors = errors;
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.exitCode, readToTheEnd.exitCode);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.errors.find("velquist: Cannot write " + closed.File("MARLIX.LNX")), std::string::npos)
      << result.errors;
  for (const char* name : {"MARLIX.KBD", "A.RLN", "A.RDX", "MARLIX.HLX"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(closed.Exists(name));
    EXPECT_EQ(closed.Read(name), whole.Read(name));
  }
  EXPECT_EQ(TemporaryFiles(closed), std::vector<std::string>{});
}

// The process is killed at several moments of writing a help file of some
// 40 MB: the compiled file is always the previous one or the whole new one.
TEST(Faults, KilledDuringALargeHelpCompile) {
  std::string source;
  for (int block = 0; source.size() < (40u << 20); ++block)
    source += "*B " + std::to_string(block) + ",Block " + std::to_string(block) + "\r\n" + Repeat("Some help text.\r\n", 60) + "*E\r\n";
  int killedWhileWriting = 0;
  for (int delayMs : {0, 2, 10, 40, 150}) {
    SCOPED_TRACE(delayMs);
    TempHome home;
    home.Write("MARLIX.HLP", "*B 1,Old\r\nold\r\n*E\r\n");
    ASSERT_EQ(RunOn(home).exitCode, 0);
    std::string old = home.Read("MARLIX.HLX");
    home.Write("MARLIX.HLP", source);
    pid_t child = StartProgram(home);
    // Wait until the temporary file is there, then a little longer.
    auto start = std::chrono::steady_clock::now();
    while (TemporaryFiles(home).empty() && std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
      int status;
      if (waitpid(child, &status, WNOHANG) == child) break;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status) && !TemporaryFiles(home).empty()) ++killedWhileWriting;
    std::string now = home.Read("MARLIX.HLX");
    if (now != old) {
      EXPECT_EQ(CheckHelpFileAgainstSource(now, source), "") << "a broken help file";
    }
    // A normal run afterwards replaces it completely and leaves no temporary
    // file: neither its own nor the killed run's, which it removes first.
    ProgramResult again = RunOn(home);
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(CheckHelpFileAgainstSource(home.Read("MARLIX.HLX"), source), "");
    EXPECT_EQ(TemporaryFiles(home), std::vector<std::string>{});
  }
  EXPECT_GT(killedWhileWriting, 0) << "the program was never caught writing";
}

}  // namespace
