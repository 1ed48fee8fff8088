// The system-call seam: whichever call of a compile fails, the source is
// reported unreadable or the output unwritable, the old compiled file stays
// byte for byte, no temporary file is left, and the run is marked failed.
#include <gtest/gtest.h>

#include <string>

#include "TestHome.h"
#include "help/HelpFile.h"
#include "platform/Platform.h"
#include "platform/posix/SystemCalls.h"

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
  for (const FaultCase& c : cases) {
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

TEST(SystemCallFaults, WithoutAFaultTheSameCompileSucceeds) {
  TempHome home;
  home.Write("MARLIX.HLP", "*B 1,One\r\nText\r\n*E\r\n");
  home.Write("MARLIX.HLX", "old compiled file");
  EXPECT_EQ(RunInHome(home, CompileHelpFile), "\nProcessing Help File.");
  EXPECT_FALSE(RunFailed());
  EXPECT_NE(home.Read("MARLIX.HLX"), "old compiled file");
}

}  // namespace
