// The fault seam at the host's system calls, on both hosts alike: whichever
// call of a compile fails, the source is reported unreadable or the
// output unwritable, the old compiled files stay byte for byte (a pair both
// of them), no temporary file is left, and the run is marked failed; a home
// whose lock fails for another reason than a file system without locks
// compiles nothing, and one that cannot be listed deletes nothing. Where a
// host's rule differs (the flush of a directory after a rename, links, the
// drives), its own cases follow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "HostSeam.h"
#include "TestHome.h"
#include "chartables/CharTables.h"
#include "driver/Driver.h"
#include "help/HelpFile.h"
#include "keyboard/Keyboard.h"
#include "language/Language.h"
#include "platform/HostContract.h"
#include "platform/RunHost.h"
#include "random/RandomSystem.h"

namespace {

using Names = std::vector<std::string>;

CallKind failing;
std::string failingPart;  // the call fails only for a path holding this
int failingError = 0;
int failingTimes = -1;    // how many of the calls fail, the first ones; -1: all
std::string failingCall;  // the call of that name alone fails, when given

int FailThatPrimitive(std::string_view call, const std::string& path) {
  const bool named = failingCall.empty() ? KindOfCall(call) == failing : call == failingCall;
  if (!named || path.find(failingPart) == std::string::npos || failingTimes == 0) return 0;
  if (failingTimes > 0) --failingTimes;
  return failingError;
}

int FailThatCreation(const std::string& name) {
  return failing == CallKind::Create && name.find(failingPart) != std::string::npos ? failingError : 0;
}

// The hook, and the stand-in of the creations.
void FailAsTold(bool fail) {
  SetSystemCallFault(fail ? FailThatPrimitive : nullptr);
  SetCreationFault(fail ? FailThatCreation : nullptr);
}

struct FaultCase {
  CallKind primitive;
  const char* part;       // of the path it fails for; "" for every call
  const char* complaint;  // what the console must show
};

// Runs step in home with the primitive failing with error; returns the console.
std::string RunFailing(const TempHome& home, void (*step)(const RunContext&), const FaultCase& c,
                       int error = IoError()) {
  failing = c.primitive;
  failingPart = c.part;
  failingError = error;
  FailAsTold(true);
  std::string console = RunInHome(home, step);
  FailAsTold(false);
  return console;
}

TEST(PrimitiveFaults, EveryFailingPrimitiveKeepsTheOldFileAndFailsTheRun) {
  const FaultCase cases[] = {
      {CallKind::Open, "MARLIX.HLP", "Cannot read"}, {CallKind::Read, "", "Cannot read"},
      {CallKind::Seek, "", "Cannot read"},           {CallKind::Create, "", "Cannot write"},
      {CallKind::Write, "", "Cannot write"},         {CallKind::GiveRights, "", "Cannot write"},
      {CallKind::Flush, "", "Cannot write"},         {CallKind::Close, "", "Cannot write"},
      {CallKind::Rename, "", "Cannot write"},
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

// The reads of sources, counted; the read numbered failingRead fails.
int readsAsked = 0;
int failingRead = 0;

int FailTheNthRead(std::string_view call, const std::string&) {
  if (KindOfCall(call) != CallKind::Read) return 0;
  return ++readsAsked == failingRead ? IoError() : 0;
}
#ifndef _WIN32
// A splice into the copy's pipe reads the source.
int FailTheNthSpliceIn(bool in) { return in && ++readsAsked == failingRead ? IoError() : 0; }
#endif

void CountReads(bool count) {
  SetSystemCallFault(count ? FailTheNthRead : nullptr);
#ifndef _WIN32
  SetSpliceFault(count ? FailTheNthSpliceIn : nullptr);
#endif
}

std::string Repeat(const std::string& text, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += text;
  return result;
}

// A source of each kind, larger than one read of a source takes.
struct LargeSource {
  void (*step)(const RunContext&);
  const char* name;
  std::string bytes;
  std::vector<std::string> compiled;
};
std::vector<LargeSource> LargeSources() {
  const std::string padding = Repeat("; a comment line to make the source long\n", 8000);
  return {
      {CompileCharsetTables, "BIG.CHS", "0\n0\n2\nA\nB\n" + padding + "x\n", {"BIG.CHX"}},
      {CompileEscapeTables, "BIG.ESC", "Big\n" + padding + "ae x\n", {"BIG.ESX"}},
      {CompileLanguage, "MARLIX.LNG", padding + "ST_ImportFile Import\n", {"MARLIX.LNX"}},
      {CompileKeyboard, "MARLIX.KEY", padding + "F1 Help\n", {"MARLIX.KBD"}},
      {CompileRandomSystem, "BIG.RAN", "G\n" + Repeat("- a text of the group\n", 16000), {"BIG.RLN", "BIG.RDX"}},
      {CompileHelpFile, "MARLIX.HLP", "*B 1,One\r\n" + Repeat("a line of help text\r\n", 16000) + "*E\r\n",
       {"MARLIX.HLX"}},
  };
}

// Whichever read of a source fails after its first, the source is named
// with the reason, the run fails and the old compiled files stay.
TEST(PrimitiveFaults, AReadThatFailsInTheMiddleOfASourceKeepsTheOldFiles) {
  for (const LargeSource& source : LargeSources()) {
    SCOPED_TRACE(source.name);
    TempHome home;
    home.Write(source.name, source.bytes);
    failingRead = 0;
    readsAsked = 0;
    CountReads(true);
    RunInHome(home, source.step);
    CountReads(false);
    ASSERT_FALSE(RunFailed());
    const int reads = readsAsked;
    ASSERT_GE(reads, 2) << "the source is read in more than one piece";
    for (const std::string& name : source.compiled) home.Write(name, "old " + name);
    for (failingRead = 2; failingRead <= reads; ++failingRead) {
      SCOPED_TRACE("read " + std::to_string(failingRead) + " of " + std::to_string(reads));
      readsAsked = 0;
      CountReads(true);
      const std::string console = RunInHome(home, source.step);
      CountReads(false);
      EXPECT_NE(console.find("Cannot read " + home.File(source.name) + ": " + ReasonOf(IoError())), std::string::npos)
          << console;
      EXPECT_TRUE(RunFailed());
      ResetRunStatus();
      for (const std::string& name : source.compiled) EXPECT_EQ(home.Read(name), "old " + name);
    }
  }
}

int failingLook = 0;
int looksAsked = 0;
// Looks at an open file: the source's stamps.
#ifdef _WIN32
constexpr std::string_view kLookAtOpenFile = "GetFileInformationByHandle";
#else
constexpr std::string_view kLookAtOpenFile = "fstat";
#endif
int FailTheNthLook(std::string_view call, const std::string&) {
  if (call != kLookAtOpenFile) return 0;
  return ++looksAsked == failingLook ? IoError() : 0;
}

// A help source is looked at before and after its one reading, to tell a
// source written to meanwhile. Whichever look fails, the run says so as a
// source it cannot read, with the reason, never as a source that changed,
// and the old compiled file stays.
TEST(PrimitiveFaults, AFailedLookAtAHelpSourceIsSaidAsAFailedRead) {
  TempHome home;
  home.Write("MARLIX.HLP", "*B 1,One\r\n" + Repeat("a line of help text\r\n", 16000) + "*E\r\n");
  failingLook = 0;
  looksAsked = 0;
  SetSystemCallFault(FailTheNthLook);
  RunInHome(home, CompileHelpFile);
  SetSystemCallFault(nullptr);
  ASSERT_FALSE(RunFailed());
  const int looks = looksAsked;
  int failedRuns = 0;
  for (failingLook = 1; failingLook <= looks; ++failingLook) {
    SCOPED_TRACE("look " + std::to_string(failingLook) + " of " + std::to_string(looks));
    home.Write("MARLIX.HLX", "old");
    looksAsked = 0;
    SetSystemCallFault(FailTheNthLook);
    const std::string console = RunInHome(home, CompileHelpFile);
    SetSystemCallFault(nullptr);
    EXPECT_EQ(console.find("Changed while being read"), std::string::npos) << console;
    if (RunFailed()) {
      ++failedRuns;
      EXPECT_NE(console.find(ReasonOf(IoError())), std::string::npos) << console;
      EXPECT_EQ(home.Read("MARLIX.HLX"), "old");
    }
    ResetRunStatus();
  }
  EXPECT_GT(failedRuns, 0) << "no look of the source was failed";
}

// The copy of a help source's blocks into the compiled file where the file
// systems do not splice (either side refusing, as EINVAL or ENOSYS say), and
// where a signal interrupts every read or every splice once: the compiled
// file is byte for byte the one of an undisturbed compile.
struct CopyFault {
  const char* what;
  int refuseIn, refuseOut;  // the error each splice is refused with; 0: none
  bool interruptReads, interruptSplices;
};
CopyFault copyFault;
std::map<std::string, bool> interruptedLast;

// Every other call: each one made again after its interruption.
int InterruptEveryOther(const std::string& call) {
  bool& last = interruptedLast[call];
  last = !last;
  return last ? EINTR : 0;
}

int InterruptTheReads(std::string_view call, const std::string&) {
  return KindOfCall(call) == CallKind::Read && copyFault.interruptReads ? InterruptEveryOther(std::string(call)) : 0;
}

#ifndef _WIN32
int DisturbTheSplices(bool in) {
  if (in && copyFault.refuseIn != 0) return copyFault.refuseIn;
  if (!in && copyFault.refuseOut != 0) return copyFault.refuseOut;
  return copyFault.interruptSplices ? InterruptEveryOther(in ? "splice in" : "splice out") : 0;
}
#endif

TEST(PrimitiveFaults, TheCopyOfAHelpSourceWithoutSpliceOrInterruptedWritesTheSameFile) {
  POSIX_ONLY("splice and interrupted system calls");
  const CopyFault faults[] = {
      {"splice refused by the source", EINVAL, 0, false, false},
      {"splice missing", ENOSYS, 0, false, false},
      {"splice refused by the output", 0, EINVAL, false, false},
      {"every read interrupted", 0, 0, true, false},
      {"every splice interrupted", 0, 0, false, true},
      {"every read interrupted, the source refusing splice", EINVAL, 0, true, false},
      {"every read interrupted, the output refusing splice", 0, EINVAL, true, false},
  };
  const std::string sources[] = {
      "Before\r\n*B 1,One\r\nText\r\n*E\r\nBetween\r\n*B 2,Two\r\nMore\r\n*E\r\n",
      "*B 1,Long\r\n" + Repeat("a line of help text in a long block\r\n", 70000) + "*E\r\n*B 2,Two\r\nx\r\n*E\r\n",
  };
  for (const std::string& source : sources) {
    TempHome undisturbed;
    undisturbed.Write("MARLIX.HLP", source);
    RunInHome(undisturbed, CompileHelpFile);
    const std::string expected = undisturbed.Read("MARLIX.HLX");
    ASSERT_GT(expected.size(), source.size() / 2);
    for (const CopyFault& fault : faults) {
      SCOPED_TRACE(std::string(fault.what) + ", " + std::to_string(source.size()) + " bytes");
      TempHome home;
      home.Write("MARLIX.HLP", source);
      copyFault = fault;
      interruptedLast.clear();
      SetSystemCallFault(InterruptTheReads);
#ifndef _WIN32
      SetSpliceFault(DisturbTheSplices);
#endif
      const std::string console = RunInHome(home, CompileHelpFile);
#ifndef _WIN32
      SetSpliceFault(nullptr);
#endif
      SetSystemCallFault(nullptr);
      EXPECT_EQ(console, "\nProcessing Help File.");
      EXPECT_FALSE(RunFailed());
      ResetRunStatus();
      EXPECT_TRUE(home.Read("MARLIX.HLX") == expected) << home.Read("MARLIX.HLX").size() << " bytes";
    }
  }
}

// The steps that only a pair takes: the old first file looked at and given a
// second name, the record written, the second file moved into place.
TEST(PrimitiveFaults, AFailingStepOfAPairKeepsBothOldFiles) {
  const FaultCase cases[] = {
      {CallKind::LookAt, "MARLIX.RLN", "Cannot write"},
      {CallKind::Link, "", "Cannot write"},
      {CallKind::Create, "journal", "Cannot write"},
      {CallKind::Write, "", "Cannot write"},
      {CallKind::Rename, "MARLIX.RDX", "Cannot write"},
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

// The compiles of the fault tests above without a fault.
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

// A lock that can neither be opened nor tried leaves a run that writes unsure
// that it is alone: it compiles nothing and removes nothing. A run that only
// checks writes nothing, so one that cannot open the lock goes on; so does a
// run on a file system without locks (POSIX says so with ENOLCK).
TEST(PrimitiveFaults, AWriteRunThatCannotLockItsHomeCompilesNothing) {
  struct LockCase {
    CallKind primitive;
    const char* part;  // of the path of the call that fails
    int error;
    bool refused;  // false: the file system has no locks, and the run goes on unlocked
  };
  // The lock's open: of the lock file, or of the home itself anew from the
  // directory the run holds (the first openat of a run's beginning).
#ifdef _WIN32
  const char* const lockOpen = ".velquist-lock";
#else
  const char* const lockOpen = "";
#endif
  // (On Windows a lock file that cannot be made for want of rights is no
  // lock at all: a home where no file can be made.)
#ifdef _WIN32
  const int lockOpenError = IoError();
#else
  const int lockOpenError = kDenied;
#endif
  std::vector<LockCase> cases = {{CallKind::Open, lockOpen, lockOpenError, true}, {CallKind::Lock, "", IoError(), true}};
#ifndef _WIN32
  cases.push_back({CallKind::Lock, "", ENOLCK, false});
#endif
  for (const LockCase& c : cases) {
    SCOPED_TRACE(ReasonOf(c.error));
    TempHome home;
    home.Write("A.TXT", "a file to find");
    home.Write(".velquist-AbC123", "a temporary file, of a dead run or of an unlocked live one");
    failing = c.primitive;
    failingPart = c.part;
    failingError = c.error;
#ifndef _WIN32
    if (c.primitive == CallKind::Open) failingCall = "openat";
#endif
    FailAsTold(true);
    failingTimes = c.primitive == CallKind::Open ? 1 : -1;
    Begun write = BeginIn(home, false, 1);
    failingTimes = c.primitive == CallKind::Open ? 1 : -1;
    Begun check = BeginIn(home, true, 1);
    failingTimes = -1;
    failingCall.clear();
    FailAsTold(false);
    EXPECT_TRUE(home.Exists(".velquist-AbC123")) << "an unlocked run removes nothing";
    EXPECT_EQ(write.begun, !c.refused);
    EXPECT_EQ(write.failed, c.refused);
    EXPECT_EQ(write.reachable, !c.refused);
    EXPECT_EQ(write.console,
              c.refused ? "\n  Cannot lock " + home.File("") + ": " + ReasonOf(c.error) + "; nothing is compiled" : "");
    if (c.primitive == CallKind::Open) {
      EXPECT_TRUE(check.begun && !check.failed && check.reachable) << "a check writes nothing";
      EXPECT_EQ(check.console, "");
    }
  }
  ResetRunStatus();
}

void TablesAndRandomSystem(const RunContext& run) {
  CompileCharsetTables(run);
  CompileRandomSystem(run);
}

void TablesPairAndHelp(const RunContext& run) {
  CompileCharsetTables(run);
  CompileRandomSystem(run);
  CompileHelpFile(run);
}

// The table names each call once, and a stand-in put in by name is what the
// host calls until the system's own is put back.
TEST(PrimitiveFaults, TheTableListsEachCallOnceAndTakesStandIns) {
  std::vector<std::string> names;
  for (const SystemCall& call : SystemCalls()) {
    names.push_back(call.name);
    EXPECT_NE(call.original, nullptr) << call.name;
    EXPECT_EQ(call.current, call.original) << call.name;
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end()) << "a call listed twice";
  const SystemCall& first = SystemCalls().front();
  AnySystemCall own = SetSystemCall(first.name, reinterpret_cast<AnySystemCall>(&TablesPairAndHelp));
  EXPECT_EQ(own, first.original);
  EXPECT_EQ(first.current, reinterpret_cast<AnySystemCall>(&TablesPairAndHelp));
  SetSystemCall(first.name, nullptr);
  EXPECT_EQ(first.current, first.original);
  EXPECT_EQ(SetSystemCall("no such call", nullptr), nullptr);
}

#ifndef _WIN32
// A stand-in for write that stores at most a few bytes a call, as a pipe or
// a file system under pressure may: every output is written whole all the
// same, byte for byte as by whole writes.
ssize_t WriteAFewBytes(int file, const void* data, size_t size) { return write(file, data, size < 7 ? size : 7); }

TEST(PrimitiveFaults, WritesThatStoreOnlyPartAreContinued) {
  TempHome whole, parted;
  for (const TempHome* home : {&whole, &parted}) {
    home->Write("MARLIX.HLP", "*B 1,One\r\nText of the first block\r\n*E\r\n");
    home->Write("MARLIX.RAN", "G\n- a text\n- another text\n");
  }
  RunInHome(whole, TablesPairAndHelp);
  SetSystemCall("write", reinterpret_cast<AnySystemCall>(&WriteAFewBytes));
  RunInHome(parted, TablesPairAndHelp);
  SetSystemCall("write", nullptr);
  EXPECT_FALSE(RunFailed());
  for (const char* name : {"MARLIX.HLX", "MARLIX.RLN", "MARLIX.RDX"}) {
    EXPECT_FALSE(whole.Read(name).empty()) << name;
    EXPECT_EQ(parted.Read(name), whole.Read(name)) << name;
  }
}
#endif

// The calls of one run, counted; the one numbered failingAt fails.
int callsCounted = 0;
int failingAt = 0;
std::vector<std::string> callsSeen;
int FailTheNthCall(std::string_view call, const std::string&) {
  if (failingAt == 0) callsSeen.emplace_back(call);
  return ++callsCounted == failingAt ? IoError() : 0;
}

// Whichever call of the host's table a compile of every kind of output
// makes fails, at whichever of its uses: each file is its old self or its
// new one, a pair both old or both new once the next run has settled what
// this one left, no temporary file, backup or record stays, a run that says
// nothing failed wrote every output anew, and one that failed says why.
TEST(PrimitiveFaults, WhicheverCallOfTheTableFailsEachFileIsOldOrNew) {
  const char* const outputs[] = {"A.CHX", "MARLIX.RLN", "MARLIX.RDX", "MARLIX.HLX"};
  const auto writeSources = [](const TempHome& home, const std::string& text) {
    home.Write("A.CHS", "1\n0\n2\nIBMPC\n" + text + "\nC\n");  // names its second character set
    home.Write("MARLIX.RAN", "G\n- " + text + "\n" + (text == "old" ? "" : "- and another\n"));
    home.Write("MARLIX.HLP", "*B 1,One\r\n" + text + "\r\n*E\r\n");
  };
  std::map<std::string, std::string> before, fresh;
  {
    TempHome home;
    writeSources(home, "old");
    RunInHome(home, TablesPairAndHelp);
    for (const char* name : outputs) before[name] = home.Read(name);
    writeSources(home, "a new text");
    callsSeen.clear();
    callsCounted = failingAt = 0;
    SetSystemCallFault(FailTheNthCall);
    RunInHome(home, TablesPairAndHelp);
    SetSystemCallFault(nullptr);
    ASSERT_FALSE(RunFailed());
    for (const char* name : outputs) fresh[name] = home.Read(name);
  }
  const int calls = callsCounted;
  ASSERT_GT(calls, 50);
  for (const char* name : outputs) ASSERT_NE(before[name], fresh[name]) << name;
  for (failingAt = 1; failingAt <= calls; ++failingAt) {
    SCOPED_TRACE("call " + std::to_string(failingAt) + ": " + callsSeen[static_cast<std::size_t>(failingAt - 1)]);
    TempHome home;
    writeSources(home, "old");
    RunInHome(home, TablesPairAndHelp);
    writeSources(home, "a new text");
    callsCounted = 0;
    SetSystemCallFault(FailTheNthCall);
    const std::string console = RunInHome(home, TablesPairAndHelp);
    SetSystemCallFault(nullptr);
    const bool failed = RunFailed();
    ResetRunStatus();
    if (failed) {
      EXPECT_NE(console.find("\n  "), std::string::npos) << "a failure not said";
    }
    SettleAsTheNextRun(home);
    ResetRunStatus();
    for (const char* name : outputs) {
      const std::string now = home.Read(name);
      EXPECT_TRUE(now == before[name] || now == fresh[name]) << name << " half written";
      if (!failed) {
        EXPECT_EQ(now, fresh[name]) << name << ": a failure taken for success";
      }
    }
    EXPECT_EQ(home.Read("MARLIX.RLN") == fresh["MARLIX.RLN"], home.Read("MARLIX.RDX") == fresh["MARLIX.RDX"])
        << "a parted pair";
    for (const std::string& name : home.List()) EXPECT_NE(name.rfind(".velquist-", 0), 0u) << name << " stays";
  }
  failingAt = 0;
}

TEST(PrimitiveFaults, AHomeThatCannotBeListedDeletesNothingAndFailsTheRun) {
  // Refused at once, or failing part of the way through the listing.
  for (int error : {kDenied, IoError()}) {
    SCOPED_TRACE(ReasonOf(error));
    TempHome home;
    home.Write("A.CHS", "Name\nx\n");
    home.Write("Z.RAN", "G\n- z\n");
    RunInHome(home, TablesAndRandomSystem);
    home.Write("A.CHS", "Other\ny\n");
    home.Write("Z.RAN", "G\n- z again\n");
    const auto before = home.Snapshot();
    std::string console = RunFailing(home, TablesAndRandomSystem, {CallKind::List, "", ""}, error);
    EXPECT_EQ(console, "\n  Cannot read " + home.File("") + ": " + ReasonOf(error)) << "said once for the run";
    EXPECT_TRUE(RunFailed());
    EXPECT_EQ(home.Snapshot(), before) << "nothing compiled, deleted or replaced";
  }
  ResetRunStatus();
}

#ifndef _WIN32
// POSIX: a rename is made durable by a flush of its directory, which a step
// makes once for all its outputs; each search looks at what a name stands
// for. (Windows writes each move through to disk, and its searches see the
// kind of every entry in the listing.)

// The calls a compile makes, in order, with their paths.
std::vector<std::pair<std::string, std::string>> calls;
int RecordCall(std::string_view call, const std::string& path) {
  calls.emplace_back(call, path);
  return 0;
}

// A directory's flush: the flush of a descriptor opened for a directory,
// whose path it is given (a file's flush is given none).
bool FlushesDirectory(const std::pair<std::string, std::string>& call) {
  return KindOfCall(call.first) == CallKind::Flush && !call.second.empty();
}

// The calls made after the given number of renames, up to the next.
std::vector<std::pair<std::string, std::string>> CallsAfterRename(std::size_t renames) {
  std::vector<std::pair<std::string, std::string>> after;
  std::size_t seen = 0;
  for (const auto& call : calls) {
    if (KindOfCall(call.first) == CallKind::Rename) {
      ++seen;
      continue;
    }
    if (seen == renames) after.push_back(call);
  }
  return after;
}

bool FlushesADirectory(const std::vector<std::pair<std::string, std::string>>& list) {
  return std::any_of(list.begin(), list.end(), FlushesDirectory);
}

std::size_t Count(bool (*which)(const std::pair<std::string, std::string>&)) {
  return static_cast<std::size_t>(std::count_if(calls.begin(), calls.end(), which));
}

bool Renames(const std::pair<std::string, std::string>& call) { return KindOfCall(call.first) == CallKind::Rename; }

void RecordRun(const TempHome& home, void (*step)(const RunContext&)) {
  calls.clear();
  SetSystemCallFault(RecordCall);
  RunInHome(home, step);
  SetSystemCallFault(nullptr);
}

TEST(PrimitiveFaults, EveryRenameIntoPlaceIsFollowedByAFlushOfTheDirectory) {
  TempHome home;
  home.Write("MARLIX.HLP", "*B 1,One\r\nText\r\n*E\r\n");
  home.Write("MARLIX.RAN", "G\n- t\n");
  RecordRun(home, CompileHelpFile);
  EXPECT_TRUE(FlushesADirectory(CallsAfterRename(1)));
  RecordRun(home, CompileRandomSystem);
  EXPECT_TRUE(FlushesADirectory(CallsAfterRename(2)));  // after the pair's second rename
  for (const auto& call : calls) {
    if (FlushesDirectory(call)) {
      EXPECT_EQ(call.second, home.path);
    }
  }
}

TEST(PrimitiveFaults, AStepFlushesItsDirectoryOnceForAllItsOutputs) {
  TempHome home;
  for (const char* name : {"A.CHS", "B.CHS", "C.CHS", "D.CHS"}) home.Write(name, "Name\nx\n");
  RecordRun(home, CompileCharsetTables);
  EXPECT_EQ(Count(Renames), 4u);
  EXPECT_EQ(Count(FlushesDirectory), 1u);
  auto last = std::find_if(calls.rbegin(), calls.rend(), [](const auto& call) { return FlushesDirectory(call) || Renames(call); });
  ASSERT_NE(last, calls.rend());
  EXPECT_TRUE(FlushesDirectory(*last)) << "after the last rename";
}

TEST(PrimitiveFaults, ADirectoryThatCannotBeFlushedFailsTheRun) {
  // EINVAL: the file system cannot flush directories, so nothing is kept back.
  for (int error : {EIO, EINVAL}) {
    SCOPED_TRACE(error);
    TempHome home;
    home.Write("MARLIX.HLP", "*B 1,One\r\nText\r\n*E\r\n");
    home.Write("MARLIX.HLX", "old compiled file");
    std::string console = RunFailing(home, CompileHelpFile, {CallKind::Flush, "/", ""}, error);  // a directory's
    EXPECT_NE(home.Read("MARLIX.HLX"), "old compiled file") << "the new file is in place";
    EXPECT_EQ(home.List(), (Names{"MARLIX.HLP", "MARLIX.HLX"}));
    if (error == EIO) {
      EXPECT_EQ(console, "\nProcessing Help File.\n  Cannot flush " + home.File("MARLIX.HLX") + " to disk: Input/output error");
      EXPECT_TRUE(RunFailed());
    } else {
      EXPECT_EQ(console, "\nProcessing Help File.");
      EXPECT_FALSE(RunFailed());
    }
  }
}

// A.RAN and Z.RAN compiled, then A.RAN changed; gives Z's texts and index.
std::pair<std::string, std::string> CompileTwoRandomSourcesThenChangeA(const TempHome& home) {
  home.Write("A.RAN", "G\n- a\n");
  home.Write("Z.RAN", "G\n- z\n");
  RunInHome(home, CompileRandomSystem);
  std::pair<std::string, std::string> pair{home.Read("Z.RLN"), home.Read("Z.RDX")};
  home.Write("A.RAN", "G\n- a again\n");
  return pair;
}

// Z.RAN made a link to a file of the same bytes elsewhere, so that the
// search looks at what it leads to (a listing tells no more of a link).
void MakeZALink(const TempHome& home, const TempHome& elsewhere) {
  elsewhere.Write("Z.RAN", home.Read("Z.RAN"));
  std::filesystem::remove(home.File("Z.RAN"));
  std::filesystem::create_symlink(elsewhere.File("Z.RAN"), home.File("Z.RAN"));
}

TEST(PrimitiveFaults, ASourceThatCannotBeLookedAtKeepsItsPairAndFailsTheRun) {
  // Not "no such file": the source may be there, so its pair is no stale one.
  const struct {
    const char* what;
    int error;
    bool loop;  // Z.RAN a link to itself instead of a fault of the seam
  } cases[] = {{"an I/O error", EIO, false}, {"no permission", EACCES, false}, {"a loop of links", ELOOP, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempHome home, elsewhere;
    const auto [texts, index] = CompileTwoRandomSourcesThenChangeA(home);
    if (c.loop) {
      std::filesystem::remove(home.File("Z.RAN"));
      std::filesystem::create_symlink("Z.RAN", home.File("Z.RAN"));
    } else {
      MakeZALink(home, elsewhere);
    }
    // The path ends in the source's name: the directory itself is looked at too.
    std::string console = RunFailing(home, CompileRandomSystem, {CallKind::LookAt, "/Z.RAN", ""}, c.loop ? 0 : c.error);
    EXPECT_EQ(console, "\n  Cannot read " + home.File("Z.RAN") + ": " + std::strerror(c.error) +
                           "\nProcessing Random System.");
    EXPECT_TRUE(RunFailed());
    EXPECT_EQ(home.Read("Z.RLN"), texts);
    EXPECT_EQ(home.Read("Z.RDX"), index);
    EXPECT_NE(home.Read("A.RLN").find("a again"), std::string::npos) << "the other sources are compiled";
  }
}

// A source that cannot be looked at still owns its pair against a source
// whose name differs from its own only in case: that one gets a pair of its
// own spelling.
TEST(PrimitiveFaults, ASourceThatCannotBeLookedAtKeepsItsPairFromItsCaseTwin) {
  TempHome home, elsewhere;
  home.Write("Z.RAN", "G\n- z\n");
  RunInHome(home, CompileRandomSystem);
  const std::string texts = home.Read("Z.RLN"), index = home.Read("Z.RDX");
  home.Write("z.RAN", "G\n- the small z\n");
  MakeZALink(home, elsewhere);
  std::string console = RunFailing(home, CompileRandomSystem, {CallKind::LookAt, "/Z.RAN", ""}, EIO);
  EXPECT_NE(console.find("Cannot read " + home.File("Z.RAN")), std::string::npos) << console;
  ResetRunStatus();
  EXPECT_EQ(home.Read("Z.RLN"), texts);
  EXPECT_EQ(home.Read("Z.RDX"), index);
  EXPECT_EQ(home.Read("z.RLN"), "the small z\r\n");
  EXPECT_EQ(home.List(), (Names{"Z.RAN", "Z.RDX", "Z.RLN", "z.RAN", "z.RDX", "z.RLN"}));
}

TEST(PrimitiveFaults, AFoundSourceThatCannotBeOpenedKeepsItsPairAndFailsTheRun) {
  // The search takes a file the listing calls regular without a look of its
  // own: a failure to open it must still name it and keep its pair.
  for (int error : {EIO, EACCES, ELOOP}) {
    SCOPED_TRACE(error);
    TempHome home;
    const auto [texts, index] = CompileTwoRandomSourcesThenChangeA(home);
    std::string console = RunFailing(home, CompileRandomSystem, {CallKind::Open, "/Z.RAN", ""}, error);
    EXPECT_NE(console.find("Cannot read " + home.File("Z.RAN") + ": " + std::strerror(error)), std::string::npos)
        << console;
    EXPECT_TRUE(RunFailed());
    EXPECT_EQ(home.Read("Z.RLN"), texts);
    EXPECT_EQ(home.Read("Z.RDX"), index);
    EXPECT_NE(home.Read("A.RLN").find("a again"), std::string::npos) << "the other sources are compiled";
  }
}
#endif

#ifdef _WIN32
// Windows: a drive whose volume does not answer, or one the system does not
// have, makes the home unusable before anything is read.
TEST(PrimitiveFaults, ADriveThatIsNotReadyIsNamedOnceAndNothingIsRead) {
  TempHome home;
  home.Write("MARLIX.HLP", "*B 1,One\r\nText\r\n*E\r\n");
  const std::string drive = home.path.substr(0, 2);  // the drive of the temporary directory
  // The volume does not answer, or the drive's type says there is none.
  const struct {
    const char* call;
    int error;
    const char* state;
  } cases[] = {
      {"GetVolumeInformationW", 21 /* ERROR_NOT_READY */, "is not ready"},    // a drive without its medium
      {"GetVolumeInformationW", 53 /* ERROR_BAD_NETPATH */, "is not ready"},  // a network drive that is gone
      {"GetDriveTypeW", 15 /* ERROR_INVALID_DRIVE */, "this system does not have"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    failingCall = c.call;
    failingPart.clear();
    failingError = c.error;
    SetSystemCallFault(FailThatPrimitive);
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
  failingCall.clear();
  SetFilesUnreachable(false);
  ResetRunStatus();
}
#endif

}  // namespace
