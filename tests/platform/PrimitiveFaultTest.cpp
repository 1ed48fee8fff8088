// The fault seam of the host primitives, on both hosts alike: whichever
// primitive of a compile fails, the source is reported unreadable or the
// output unwritable, the old compiled files stay byte for byte (a pair both
// of them), no temporary file is left, and the run is marked failed; and a
// home whose lock fails for another reason than a file system without locks
// compiles nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestHome.h"
#include "driver/Driver.h"
#include "help/HelpFile.h"
#include "platform/HostPrimitives.h"
#include "platform/RunHost.h"
#include "random/RandomSystem.h"

namespace {

using Names = std::vector<std::string>;

Primitive failing;
std::string failingPart;  // the primitive fails only for a path holding this

bool FailThatPrimitive(Primitive primitive, const std::string& path) {
  return primitive == failing && path.find(failingPart) != std::string::npos;
}

struct FaultCase {
  Primitive primitive;
  const char* part;       // of the path it fails for; "" for every call
  const char* complaint;  // what the console must show
};

// Runs step in home with the primitive failing; returns the console.
std::string RunFailing(const TempHome& home, void (*step)(const RunContext&), const FaultCase& c) {
  failing = c.primitive;
  failingPart = c.part;
  SetPrimitiveFault(FailThatPrimitive);
  std::string console = RunInHome(home, step);
  SetPrimitiveFault(nullptr);
  return console;
}

TEST(PrimitiveFaults, EveryFailingPrimitiveKeepsTheOldFileAndFailsTheRun) {
  const FaultCase cases[] = {
      {Primitive::OpenForReading, "", "Cannot read"}, {Primitive::Read, "", "Cannot read"},
      {Primitive::CreateNew, "", "Cannot write"},     {Primitive::Write, "", "Cannot write"},
      {Primitive::Flush, "", "Cannot write"},         {Primitive::Close, "", "Cannot write"},
      {Primitive::Rename, "", "Cannot write"},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.primitive));
    TempHome home;
    home.Write("MARLIX.HLP", "*B 1,One\r\nText\r\n*E\r\n");
    home.Write("MARLIX.HLX", "old compiled file");
    std::string console = RunFailing(home, CompileHelpFile, c);
    EXPECT_NE(console.find(c.complaint), std::string::npos) << console;
    EXPECT_TRUE(RunFailed());
    EXPECT_EQ(home.Read("MARLIX.HLX"), "old compiled file");
    EXPECT_EQ(home.List(), (Names{"MARLIX.HLP", "MARLIX.HLX"}));
  }
  ResetRunStatus();
}

// The steps that only a pair takes: the old first file looked at and given a
// second name, the record written, the second file moved into place.
TEST(PrimitiveFaults, AFailingStepOfAPairKeepsBothOldFiles) {
  const FaultCase cases[] = {
      {Primitive::Presence, "MARLIX.RLN", "Cannot write"},
      {Primitive::MakeBackup, "", "Cannot write"},
      {Primitive::CreateNew, "journal", "Cannot write"},
      {Primitive::Write, "", "Cannot write"},
      {Primitive::Rename, "MARLIX.RDX", "Cannot write"},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.primitive));
    TempHome home;
    home.Write("MARLIX.RAN", "Greeting\n- Hello\n");
    home.Write("MARLIX.RLN", "old texts");
    home.Write("MARLIX.RDX", "old index");
    std::string console = RunFailing(home, CompileRandomSystem, c);
    EXPECT_NE(console.find(c.complaint), std::string::npos) << console;
    EXPECT_TRUE(RunFailed());
    EXPECT_EQ(home.Read("MARLIX.RLN"), "old texts");
    EXPECT_EQ(home.Read("MARLIX.RDX"), "old index");
    EXPECT_EQ(home.List(), (Names{"MARLIX.RAN", "MARLIX.RDX", "MARLIX.RLN"}));
  }
  ResetRunStatus();
}

// The compiles of the fault tests above, and of those of each host's own
// seam (SystemCallFaults.*, WindowsSystemCallFaults.*), without a fault.
TEST(PrimitiveFaults, WithoutAFaultTheSameCompilesSucceed) {
  TempHome home;
  home.Write("MARLIX.HLP", "*B 1,One\r\nText\r\n*E\r\n");
  home.Write("MARLIX.HLX", "old compiled file");
  home.Write("MARLIX.RAN", "Greeting\n- Hello\n");
  EXPECT_EQ(RunInHome(home, CompileHelpFile), "\nProcessing Help File.");
  EXPECT_FALSE(RunFailed());
  EXPECT_NE(home.Read("MARLIX.HLX"), "old compiled file");
  RunInHome(home, CompileRandomSystem);
  EXPECT_FALSE(RunFailed());
  EXPECT_EQ(home.List(), (Names{"MARLIX.HLP", "MARLIX.HLX", "MARLIX.RAN", "MARLIX.RDX", "MARLIX.RLN"}));
}

// A lock that can neither be opened nor tried (for another reason than a
// file system without locks) leaves the run unsure that it is alone.
TEST(PrimitiveFaults, AHomeThatCannotBeLockedCompilesNothing) {
  for (Primitive primitive : {Primitive::OpenHomeLock, Primitive::TryHomeLock}) {
    SCOPED_TRACE(static_cast<int>(primitive));
    TempHome home;
    ResetRunStatus();
    ConsoleCaptureBegin();
    SetUpRun(home.path.c_str());
    failing = primitive;
    failingPart.clear();
    SetPrimitiveFault(FailThatPrimitive);
    EXPECT_FALSE(BeginHomeRun(CurrentRun().homeDirectory, false));
    SetPrimitiveFault(nullptr);
    EndHomeRun();
    ReleaseRun();
    std::string console = ConsoleCaptureEnd();
    EXPECT_NE(console.find("Cannot lock"), std::string::npos) << console;
    EXPECT_NE(console.find("nothing is compiled"), std::string::npos) << console;
    EXPECT_TRUE(RunFailed());
    SetFilesUnreachable(false);
  }
  ResetRunStatus();
}

}  // namespace
