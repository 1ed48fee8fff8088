// Faults of a Windows host while Velquist runs, end to end through the built
// program: compiled files that are read-only or held open by another program,
// sources locked by another program, a full drive, and the process ended in
// the middle of a large help compile. In every case each compiled file is
// either the previous one, byte for byte, or a complete new one, and no
// temporary file is left behind by a run that ends normally.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "FormatChecks.h"
#include "RunChecks.h"
#include "TestHome.h"
#include "WindowsRun.h"

namespace {

using Files = std::map<std::string, std::string>;

const char* const kSources[] = {"EXAMPLE.CHS", "EXAMPLE.ESC", "MARLIX.LNG", "MARLIX.KEY", "EXAMPLE.RAN", "MARLIX.HLP"};

Files ReadCompiled(const std::string& directory) {
  Files files;
  for (const std::string& name : EveryCompiledFile()) {
    std::string path = directory + "\\" + name;
    if (std::filesystem::exists(HostFsPath(path))) files[name] = ReadFile(path);
  }
  return files;
}

ProgramResult RunOn(const std::string& directory) {
  ProgramOptions options;
  options.marlix = directory;
  return RunProgram(options);
}

// Sources that give other compiled files than WriteEverySource's.
void ChangeEverySource(const std::string& directory) {
  WriteFile(directory + "\\EXAMPLE.CHS", "0\n0\n2\nLatin\nPC\nx y\n");
  WriteFile(directory + "\\EXAMPLE.ESC", "German\nue \\d252\n");
  WriteFile(directory + "\\MARLIX.LNG", "ST_ImportFile Another text\n");
  WriteFile(directory + "\\MARLIX.KEY", "F1 Menu\n");
  WriteFile(directory + "\\EXAMPLE.RAN", "Other\n- t\n");
  WriteFile(directory + "\\MARLIX.HLP", "*B 1,Long\r\n" + Repeat("help text\r\n", 200) + "*E\r\n");
}

// A home compiled once, then given changed sources: what a second run finds.
struct CompiledHome {
  TempHome home;
  Files old;
  CompiledHome() {
    WriteEverySource(home.path);
    EXPECT_EQ(RunOn(home.path).exitCode, 0);
    old = ReadCompiled(home.path);
    ChangeEverySource(home.path);
  }
};

void ExpectPreviousFiles(const Files& now, const Files& old) {
  EXPECT_EQ(now.size(), old.size());
  for (const auto& [name, bytes] : old) {
    auto found = now.find(name);
    if (found == now.end()) {
      ADD_FAILURE() << name << " is gone";
    } else {
      EXPECT_TRUE(found->second == bytes) << name << " is not the previous file";
    }
  }
}

TEST(WindowsFaults, ReadOnlyCompiledFilesAreKept) {
  CompiledHome compiled;
  const TempHome& home = compiled.home;
  for (const std::string& name : EveryCompiledFile()) ASSERT_TRUE(SetReadOnly(home.File(name), true)) << name;
  ProgramResult result = RunOn(home.path);
  EXPECT_EQ(result.exitCode, 1);
  RunConsole console = ParseConsole(result.output);
  EXPECT_EQ(console.fault, "");
  ExpectPreviousFiles(ReadCompiled(home.path), compiled.old);
  for (const std::string& name : EveryCompiledFile())
    EXPECT_EQ(CountComplaints(console, "Cannot write " + home.File(name)), 1) << name;
  EXPECT_EQ(CheckHomeFiles(HostFsPath(home.path)), "");
}

TEST(WindowsFaults, CompiledFilesHeldOpenByAnotherProgramAreKept) {
  CompiledHome compiled;
  const TempHome& home = compiled.home;
  std::vector<std::unique_ptr<HeldFile>> held;
  // As the editor holds the files it has loaded: shared for reading and
  // writing, but not to be deleted or replaced. Of the random pair only the
  // index is held: the text file must stay with it.
  for (const std::string& name : EveryCompiledFile()) {
    if (name == "EXAMPLE.RLN") continue;
    held.push_back(std::make_unique<HeldFile>(home.File(name), FILE_SHARE_READ | FILE_SHARE_WRITE));
    ASSERT_TRUE(held.back()->ok) << name;
  }
  ProgramResult result = RunOn(home.path);
  held.clear();
  EXPECT_EQ(result.exitCode, 1);
  RunConsole console = ParseConsole(result.output);
  EXPECT_EQ(console.fault, "");
  ExpectPreviousFiles(ReadCompiled(home.path), compiled.old);
  for (const char* name : {"EXAMPLE.CHX", "EXAMPLE.ESX", "MARLIX.LNX", "MARLIX.KBD", "EXAMPLE.RDX", "MARLIX.HLX"})
    EXPECT_EQ(CountComplaints(console, "Cannot write " + home.File(name)), 1) << name;
  EXPECT_EQ(CountComplaints(console, "EXAMPLE.RLN"), 0);
  EXPECT_EQ(CheckHomeFiles(HostFsPath(home.path)), "");
}

TEST(WindowsFaults, SourcesLockedByAnotherProgramKeepTheirCompiledFiles) {
  CompiledHome compiled;
  const TempHome& home = compiled.home;
  std::vector<std::unique_ptr<HeldFile>> held;
  for (const char* name : kSources) {
    held.push_back(std::make_unique<HeldFile>(home.File(name), 0));
    ASSERT_TRUE(held.back()->ok) << name;
  }
  ProgramResult result = RunOn(home.path);
  held.clear();
  EXPECT_EQ(result.exitCode, 1);
  RunConsole console = ParseConsole(result.output);
  EXPECT_EQ(console.fault, "");
  for (const char* name : kSources) EXPECT_EQ(CountComplaints(console, "Cannot read " + home.File(name)), 1) << name;
  ExpectPreviousFiles(ReadCompiled(home.path), compiled.old);
  EXPECT_EQ(CheckHomeFiles(HostFsPath(home.path)), "");
}

// A drive with little room, which scripts/test-windows.sh makes (a small
// file system given to Wine as a drive letter) and names in
// VELQUIST_FULL_DRIVE. The drive is filled up to a little room, then a large
// help file must not fit.
TEST(WindowsFaults, AFullDriveKeepsEveryPreviousFileWhole) {
  const char* drive = std::getenv("VELQUIST_FULL_DRIVE");
  if (drive == nullptr || *drive == '\0') GTEST_SKIP() << "no small drive (VELQUIST_FULL_DRIVE) to fill";
  std::string home = std::string(drive) + "velquist-full";
  std::filesystem::remove_all(HostFsPath(home));
  ASSERT_TRUE(std::filesystem::create_directory(HostFsPath(home)));
  WriteEverySource(home);
  ASSERT_EQ(RunOn(home).exitCode, 0);
  Files old = ReadCompiled(home);
  WriteFile(home + "\\MARLIX.HLP", "*B 1,Long\r\n" + Repeat("help text\r\n", 100000) + "*E\r\n");
  // Fill what is left but a few kilobytes.
  ULARGE_INTEGER free{};
  ASSERT_TRUE(GetDiskFreeSpaceExW(HostFsPath(home).c_str(), &free, nullptr, nullptr));
  if (free.QuadPart > 16384) WriteFile(home + "\\FILLER.DAT", std::string(free.QuadPart - 16384, 'f'));
  ProgramResult result = RunOn(home);
  EXPECT_EQ(result.exitCode, 1);
  RunConsole console = ParseConsole(result.output);
  EXPECT_EQ(console.fault, "");
  EXPECT_EQ(CountComplaints(console, "Cannot write " + home + "\\MARLIX.HLX"), 1) << result.output;
  Files now = ReadCompiled(home);
  EXPECT_TRUE(now["MARLIX.HLX"] == old["MARLIX.HLX"]) << "the previous help file is not whole";
  EXPECT_EQ(CheckHomeFiles(HostFsPath(home)), "");
  std::error_code error;
  std::filesystem::remove_all(HostFsPath(home), error);
}

// The temporary files in the home (".velquist-" and six letters; not the
// lock file of a run).
std::vector<std::string> TemporaryFiles(const TempHome& home) {
  std::vector<std::string> names;
  for (const std::string& name : home.List()) {
    if (name.rfind(".velquist-", 0) == 0 && name.size() == 16) names.push_back(name);
  }
  return names;
}

// The process is ended at several moments of writing a help file of some
// 40 MB: the compiled file is always the previous one or the whole new one,
// and the next run removes the temporary file and the lock file it left.
TEST(WindowsFaults, EndedDuringALargeHelpCompile) {
  std::string source;
  for (int block = 0; source.size() < (40u << 20); ++block)
    source += "*B " + std::to_string(block) + ",Block " + std::to_string(block) + "\r\n" +
              Repeat("Some help text.\r\n", 60) + "*E\r\n";
  int endedWhileWriting = 0;
  for (int delayMs : {0, 2, 10, 40, 150}) {
    SCOPED_TRACE(delayMs);
    TempHome home;
    home.Write("MARLIX.HLP", "*B 1,Old\r\nold\r\n*E\r\n");
    ASSERT_EQ(RunOn(home.path).exitCode, 0);
    std::string old = home.Read("MARLIX.HLX");
    home.Write("MARLIX.HLP", source);
    ProgramOptions options;
    options.marlix = home.path;
    std::unique_ptr<BackgroundProgram> program(StartProgram(options));
    ASSERT_NE(program, nullptr);
    auto start = std::chrono::steady_clock::now();
    while (TemporaryFiles(home).empty() && program->Running() &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(60))
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    bool wasRunning = program->Running();
    program->Kill();
    if (wasRunning && !TemporaryFiles(home).empty()) ++endedWhileWriting;
    std::string now = home.Read("MARLIX.HLX");
    if (now != old) {
      EXPECT_EQ(CheckHelpFileAgainstSource(now, source), "") << "a broken help file";
    }
    ProgramResult again = RunOn(home.path);
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(CheckHelpFileAgainstSource(home.Read("MARLIX.HLX"), source), "");
    EXPECT_EQ(home.List(), (std::vector<std::string>{"MARLIX.HLP", "MARLIX.HLX"}));
  }
  EXPECT_GT(endedWhileWriting, 0) << "the program was never caught writing";
}

}  // namespace
