// The system-call seam: whichever call of a compile fails, the source is
// reported unreadable or the output unwritable, the old compiled file stays
// byte for byte, no temporary file is left, and the run is marked failed.
// And every rename into place is followed by a flush of the directory.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "TestHome.h"
#include "chartables/CharTables.h"
#include "help/HelpFile.h"
#include "platform/RunHost.h"
#include "platform/posix/SystemCalls.h"
#include "random/RandomSystem.h"

namespace {

SystemCall failingCall;

int FailThatCall(SystemCall call, const char*) { return call == failingCall ? 5 /* EIO */ : 0; }

struct FaultCase {
  SystemCall call;
  const char* complaint;  // what the console must show
};

TEST(SystemCallFaults, EveryFailingCallKeepsTheOldFileAndFailsTheRun) {
  const FaultCase cases[] = {
      {SystemCall::Open, "Cannot read"},           {SystemCall::FileStat, "Cannot read"},
      {SystemCall::Read, "Cannot read"},           {SystemCall::MakeTemporary, "Cannot write"},
      {SystemCall::Write, "Cannot write"},         {SystemCall::ChangeMode, "Cannot write"},
      {SystemCall::Sync, "Cannot write"},          {SystemCall::Rename, "Cannot write"},
  };
  std::vector<FaultCase> all(std::begin(cases), std::end(cases));
  // Root gives a replaced file its owner back; nobody else can.
  if (geteuid() == 0) all.push_back({SystemCall::ChangeOwner, "Cannot write"});
  for (const FaultCase& c : all) {
    SCOPED_TRACE(static_cast<int>(c.call));
    TempHome home;
    home.Write("MARLIX.HLP", "*B 1,One\r\nText\r\n*E\r\n");
    home.Write("MARLIX.HLX", "old compiled file");
    failingCall = c.call;
    SetSystemCallFault(FailThatCall);
    std::string console = RunInHome(home, CompileHelpFile);
    SetSystemCallFault(nullptr);
    EXPECT_NE(console.find(c.complaint), std::string::npos) << console;
    EXPECT_TRUE(RunFailed());
    EXPECT_EQ(home.Read("MARLIX.HLX"), "old compiled file");
    EXPECT_EQ(home.List(), (std::vector<std::string>{"MARLIX.HLP", "MARLIX.HLX"}));
  }
}

// The calls a compile makes, in order, with their paths.
std::vector<std::pair<SystemCall, std::string>> calls;
int RecordCall(SystemCall call, const char* path) {
  calls.emplace_back(call, path);
  return 0;
}

// The calls made after the last rename, up to the next rename.
std::vector<SystemCall> CallsAfterRename(std::size_t renames) {
  std::vector<SystemCall> after;
  std::size_t seen = 0;
  for (const auto& [call, path] : calls) {
    if (call == SystemCall::Rename) {
      ++seen;
      continue;
    }
    if (seen == renames) after.push_back(call);
  }
  return after;
}

bool Contains(const std::vector<SystemCall>& list, SystemCall call) {
  return std::find(list.begin(), list.end(), call) != list.end();
}

TEST(SystemCallFaults, EveryRenameIntoPlaceIsFollowedByAFlushOfTheDirectory) {
  TempHome home;
  home.Write("MARLIX.HLP", "*B 1,One\r\nText\r\n*E\r\n");
  home.Write("MARLIX.RAN", "G\n- t\n");
  calls.clear();
  SetSystemCallFault(RecordCall);
  RunInHome(home, CompileHelpFile);
  SetSystemCallFault(nullptr);
  EXPECT_TRUE(Contains(CallsAfterRename(1), SystemCall::SyncDirectory));
  calls.clear();
  SetSystemCallFault(RecordCall);
  RunInHome(home, CompileRandomSystem);
  SetSystemCallFault(nullptr);
  EXPECT_TRUE(Contains(CallsAfterRename(2), SystemCall::SyncDirectory));  // after the pair's second rename
  for (const auto& [call, path] : calls) {
    if (call == SystemCall::SyncDirectory) {
      EXPECT_EQ(path, home.path);
    }
  }
}

TEST(SystemCallFaults, AStepFlushesItsDirectoryOnceForAllItsOutputs) {
  TempHome home;
  for (const char* name : {"A.CHS", "B.CHS", "C.CHS", "D.CHS"}) home.Write(name, "Name\nx\n");
  calls.clear();
  SetSystemCallFault(RecordCall);
  RunInHome(home, CompileCharsetTables);
  SetSystemCallFault(nullptr);
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const auto& c) { return c.first == SystemCall::Rename; }), 4);
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const auto& c) { return c.first == SystemCall::SyncDirectory; }), 1);
  EXPECT_EQ(calls.back().first, SystemCall::SyncDirectory) << "after the last rename";
}

int directoryError = 0;
int FailDirectoryFlush(SystemCall call, const char*) { return call == SystemCall::SyncDirectory ? directoryError : 0; }

TEST(SystemCallFaults, ADirectoryThatCannotBeFlushedFailsTheRun) {
  // EINVAL: the file system cannot flush directories, so nothing is kept back.
  for (int error : {EIO, EINVAL}) {
    SCOPED_TRACE(error);
    TempHome home;
    home.Write("MARLIX.HLP", "*B 1,One\r\nText\r\n*E\r\n");
    home.Write("MARLIX.HLX", "old compiled file");
    directoryError = error;
    SetSystemCallFault(FailDirectoryFlush);
    std::string console = RunInHome(home, CompileHelpFile);
    SetSystemCallFault(nullptr);
    EXPECT_NE(home.Read("MARLIX.HLX"), "old compiled file") << "the new file is in place";
    EXPECT_EQ(home.List(), (std::vector<std::string>{"MARLIX.HLP", "MARLIX.HLX"}));
    if (error == EIO) {
      EXPECT_EQ(console, "\nProcessing Help File.\n  Cannot flush " + home.File("MARLIX.HLX") + " to disk: Input/output error");
      EXPECT_TRUE(RunFailed());
    } else {
      EXPECT_EQ(console, "\nProcessing Help File.");
      EXPECT_FALSE(RunFailed());
    }
  }
}

// Fails the stat of one path (its end) with an error.
const char* unseenPath = "";
int unseenError = 0;
int FailStatOf(SystemCall call, const char* path) {
  std::size_t length = std::strlen(path), end = std::strlen(unseenPath);
  bool match = length >= end && std::strcmp(path + length - end, unseenPath) == 0;
  return call == SystemCall::Stat && match ? unseenError : 0;
}

TEST(SystemCallFaults, ASourceThatCannotBeLookedAtKeepsItsPairAndFailsTheRun) {
  // Not "no such file": the source may be there, so its pair is no stale one.
  const struct {
    const char* what;
    int error;
    bool loop;  // Z.RAN a link to itself instead of a fault of the seam
  } cases[] = {{"an I/O error", EIO, false}, {"no permission", EACCES, false}, {"a loop of links", ELOOP, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempHome home;
    home.Write("A.RAN", "G\n- a\n");
    home.Write("Z.RAN", "G\n- z\n");
    RunInHome(home, CompileRandomSystem);
    const std::string texts = home.Read("Z.RLN"), index = home.Read("Z.RDX");
    home.Write("A.RAN", "G\n- a again\n");
    if (c.loop) {
      std::filesystem::remove(home.File("Z.RAN"));
      std::filesystem::create_symlink("Z.RAN", home.File("Z.RAN"));
    }
    unseenPath = "/Z.RAN";
    unseenError = c.loop ? 0 : c.error;
    SetSystemCallFault(FailStatOf);
    std::string console = RunInHome(home, CompileRandomSystem);
    SetSystemCallFault(nullptr);
    EXPECT_EQ(console, "\n  Cannot read " + home.File("Z.RAN") + ": " + std::strerror(c.error) +
                           "\nProcessing Random System.");
    EXPECT_TRUE(RunFailed());
    EXPECT_EQ(home.Read("Z.RLN"), texts);
    EXPECT_EQ(home.Read("Z.RDX"), index);
    EXPECT_NE(home.Read("A.RLN").find("a again"), std::string::npos) << "the other sources are compiled";
  }
}

// Fails the listing of the home: opening it, or reading its entries.
SystemCall unlistedCall;
const char* unlistedHome = "";
int FailListing(SystemCall call, const char* path) {
  if (call != unlistedCall) return 0;
  if (call == SystemCall::OpenDirectory && std::strstr(path, unlistedHome) == nullptr) return 0;
  return call == SystemCall::OpenDirectory ? EACCES : EIO;
}

void TablesAndRandomSystem(const RunContext& run) {
  CompileCharsetTables(run);
  CompileRandomSystem(run);
}

TEST(SystemCallFaults, AHomeThatCannotBeListedDeletesNothingAndFailsTheRun) {
  for (SystemCall call : {SystemCall::OpenDirectory, SystemCall::ReadDirectory}) {
    SCOPED_TRACE(static_cast<int>(call));
    TempHome home;
    home.Write("A.CHS", "Name\nx\n");
    home.Write("Z.RAN", "G\n- z\n");
    RunInHome(home, TablesAndRandomSystem);
    home.Write("A.CHS", "Other\ny\n");
    home.Write("Z.RAN", "G\n- z again\n");
    const auto before = home.Snapshot();
    unlistedCall = call;
    unlistedHome = home.path.c_str();
    SetSystemCallFault(FailListing);
    std::string console = RunInHome(home, TablesAndRandomSystem);
    SetSystemCallFault(nullptr);
    EXPECT_EQ(console, "\n  Cannot read " + home.path + "/: " + std::strerror(call == SystemCall::OpenDirectory ? EACCES : EIO))
        << "said once for the run";
    EXPECT_TRUE(RunFailed());
    EXPECT_EQ(home.Snapshot(), before) << "nothing compiled, deleted or replaced";
  }
}

}  // namespace
