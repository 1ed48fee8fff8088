// The Win32 seam: whichever call of a compile fails, the source is reported
// unreadable or the output unwritable, the old compiled file stays byte for
// byte, no temporary file is left, and the run is marked failed; a drive
// whose volume does not answer makes the home unusable.
#include <gtest/gtest.h>

#include <string>

#include "TestHome.h"
#include "driver/Driver.h"
#include "help/HelpFile.h"
#include "platform/RunHost.h"
#include "platform/windows/SystemCalls.h"
#include "platform/windows/WideNames.h"

namespace {

SystemCall failingCall;
DWORD failingError;

// The home directory, when the run must find it (it looks at it first).
std::wstring sparedPath;

DWORD FailThatCall(SystemCall call, const wchar_t* path) {
  return call == failingCall && path != sparedPath ? failingError : 0;
}

struct FaultCase {
  SystemCall call;
  DWORD error;
  const char* complaint;  // what the console must show
};

TEST(WindowsSystemCallFaults, EveryFailingCallKeepsTheOldFileAndFailsTheRun) {
  const FaultCase cases[] = {
      {SystemCall::Attributes, ERROR_ACCESS_DENIED, "Cannot read"},
      {SystemCall::OpenFile, ERROR_SHARING_VIOLATION, "Cannot read"},
      {SystemCall::FileType, ERROR_INVALID_HANDLE, "Cannot read"},
      {SystemCall::Read, ERROR_READ_FAULT, "Cannot read"},
      {SystemCall::CreateTemporary, ERROR_ACCESS_DENIED, "Cannot write"},
      {SystemCall::Write, ERROR_DISK_FULL, "Cannot write"},
      {SystemCall::Flush, ERROR_WRITE_FAULT, "Cannot write"},
      {SystemCall::Close, ERROR_WRITE_FAULT, "Cannot write"},
      {SystemCall::SetAttributes, ERROR_ACCESS_DENIED, "Cannot write"},
      {SystemCall::Move, ERROR_SHARING_VIOLATION, "Cannot write"},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.call));
    TempHome home;
    home.Write("MARLIX.HLP", "*B 1,One\r\nText\r\n*E\r\n");
    home.Write("MARLIX.HLX", "old compiled file");
    failingCall = c.call;
    failingError = c.error;
    sparedPath = WidePath(home.path);
    SetSystemCallFault(FailThatCall);
    std::string console = RunInHome(home, CompileHelpFile);
    SetSystemCallFault(nullptr);
    sparedPath.clear();
    EXPECT_NE(console.find(c.complaint), std::string::npos) << console;
    EXPECT_TRUE(RunFailed());
    EXPECT_EQ(home.Read("MARLIX.HLX"), "old compiled file");
    EXPECT_EQ(home.List(), (std::vector<std::string>{"MARLIX.HLP", "MARLIX.HLX"}));
  }
}

TEST(WindowsSystemCallFaults, ADriveThatIsNotReadyIsNamedOnceAndNothingIsRead) {
  TempHome home;
  home.Write("MARLIX.HLP", "*B 1,One\r\nText\r\n*E\r\n");
  const std::string drive = home.path.substr(0, 2);  // the drive of the temporary directory
  const struct {
    SystemCall call;
    DWORD error;
    const char* state;
  } cases[] = {
      {SystemCall::Volume, ERROR_NOT_READY, "is not ready"},       // a drive without its medium
      {SystemCall::Volume, ERROR_BAD_NETPATH, "is not ready"},     // a network drive that is gone
      {SystemCall::DriveType, ERROR_INVALID_DRIVE, "this system does not have"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    failingCall = c.call;
    failingError = c.error;
    SetSystemCallFault(FailThatCall);
    ResetRunStatus();
    ConsoleCaptureBegin();
    SetUpRun(home.path.c_str());
    CompileHelpFile(CurrentRun());
    ReleaseRun();
    std::string console = ConsoleCaptureEnd();
    SetSystemCallFault(nullptr);
    EXPECT_EQ(console, "\n  The home directory " + home.path + " is on drive " + drive + ", which " + c.state +
                           ": no files are read or written.\nProcessing Help File.");
    EXPECT_TRUE(RunFailed());
    EXPECT_FALSE(home.Exists("MARLIX.HLX"));
  }
  SetFilesUnreachable(false);
  ResetRunStatus();
}

}  // namespace
