// The fault seam of the host primitives, on both hosts alike: whichever
// primitive of a compile fails, the source is reported unreadable or the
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

Primitive failing;
std::string failingPart;  // the primitive fails only for a path holding this
int failingError = 0;

int FailThatPrimitive(Primitive primitive, const std::string& path) {
  return primitive == failing && path.find(failingPart) != std::string::npos ? failingError : 0;
}

struct FaultCase {
  Primitive primitive;
  const char* part;       // of the path it fails for; "" for every call
  const char* complaint;  // what the console must show
};

// Runs step in home with the primitive failing with error; returns the console.
std::string RunFailing(const TempHome& home, void (*step)(const RunContext&), const FaultCase& c,
                       int error = IoError()) {
  failing = c.primitive;
  failingPart = c.part;
  failingError = error;
  SetPrimitiveFault(FailThatPrimitive);
  std::string console = RunInHome(home, step);
  SetPrimitiveFault(nullptr);
  return console;
}

TEST(PrimitiveFaults, EveryFailingPrimitiveKeepsTheOldFileAndFailsTheRun) {
  const FaultCase cases[] = {
      {Primitive::OpenForReading, "", "Cannot read"}, {Primitive::Read, "", "Cannot read"},
      {Primitive::Seek, "", "Cannot read"},           {Primitive::CreateNew, "", "Cannot write"},
      {Primitive::Write, "", "Cannot write"},         {Primitive::GiveRights, "", "Cannot write"},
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

// The reads of sources, counted; the read numbered failingRead fails.
int readsAsked = 0;
int failingRead = 0;

int FailTheNthRead(Primitive primitive, const std::string&) {
  if (primitive != Primitive::Read) return 0;
  return ++readsAsked == failingRead ? IoError() : 0;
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
    SetPrimitiveFault(FailTheNthRead);
    RunInHome(home, source.step);
    SetPrimitiveFault(nullptr);
    ASSERT_FALSE(RunFailed());
    const int reads = readsAsked;
    ASSERT_GE(reads, 2) << "the source is read in more than one piece";
    for (const std::string& name : source.compiled) home.Write(name, "old " + name);
    for (failingRead = 2; failingRead <= reads; ++failingRead) {
      SCOPED_TRACE("read " + std::to_string(failingRead) + " of " + std::to_string(reads));
      readsAsked = 0;
      SetPrimitiveFault(FailTheNthRead);
      const std::string console = RunInHome(home, source.step);
      SetPrimitiveFault(nullptr);
      EXPECT_NE(console.find("Cannot read " + home.File(source.name) + ": " + ReasonOf(IoError())), std::string::npos)
          << console;
      EXPECT_TRUE(RunFailed());
      ResetRunStatus();
      for (const std::string& name : source.compiled) EXPECT_EQ(home.Read(name), "old " + name);
    }
  }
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
std::map<Primitive, bool> interruptedLast;

int DisturbTheCopy(Primitive primitive, const std::string&) {
  if (primitive == Primitive::SpliceIn && copyFault.refuseIn != 0) return copyFault.refuseIn;
  if (primitive == Primitive::SpliceOut && copyFault.refuseOut != 0) return copyFault.refuseOut;
  const bool splice = primitive == Primitive::SpliceIn || primitive == Primitive::SpliceOut;
  if (!(primitive == Primitive::Read && copyFault.interruptReads) && !(splice && copyFault.interruptSplices)) return 0;
  bool& last = interruptedLast[primitive];
  last = !last;  // every other call: each one made again after its interruption
  return last ? EINTR : 0;
}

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
      SetPrimitiveFault(DisturbTheCopy);
      const std::string console = RunInHome(home, CompileHelpFile);
      SetPrimitiveFault(nullptr);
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
      {Primitive::LookAt, "MARLIX.RLN", "Cannot write"},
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
    Primitive primitive;
    int error;
    bool refused;  // false: the file system has no locks, and the run goes on unlocked
  };
  std::vector<LockCase> cases = {{Primitive::OpenHomeLock, kDenied, true}, {Primitive::TryHomeLock, IoError(), true}};
#ifndef _WIN32
  cases.push_back({Primitive::TryHomeLock, ENOLCK, false});
#endif
  for (const LockCase& c : cases) {
    SCOPED_TRACE(ReasonOf(c.error));
    TempHome home;
    home.Write("A.TXT", "a file to find");
    home.Write(".velquist-AbC123", "a temporary file, of a dead run or of an unlocked live one");
    failing = c.primitive;
    failingPart.clear();
    failingError = c.error;
    SetPrimitiveFault(FailThatPrimitive);
    Begun write = BeginIn(home, false, 1);
    Begun check = BeginIn(home, true, 1);
    SetPrimitiveFault(nullptr);
    EXPECT_TRUE(home.Exists(".velquist-AbC123")) << "an unlocked run removes nothing";
    EXPECT_EQ(write.begun, !c.refused);
    EXPECT_EQ(write.failed, c.refused);
    EXPECT_EQ(write.reachable, !c.refused);
    EXPECT_EQ(write.console,
              c.refused ? "\n  Cannot lock " + home.File("") + ": " + ReasonOf(c.error) + "; nothing is compiled" : "");
    if (c.primitive == Primitive::OpenHomeLock) {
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
    std::string console = RunFailing(home, TablesAndRandomSystem, {Primitive::ListDirectory, "", ""}, error);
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

// The primitives a compile carries out, in order, with their paths.
std::vector<std::pair<Primitive, std::string>> calls;
int RecordCall(Primitive primitive, const std::string& path) {
  calls.emplace_back(primitive, path);
  return 0;
}

// The primitives carried out after the given number of renames, up to the next.
std::vector<Primitive> CallsAfterRename(std::size_t renames) {
  std::vector<Primitive> after;
  std::size_t seen = 0;
  for (const auto& [primitive, path] : calls) {
    if (primitive == Primitive::Rename) {
      ++seen;
      continue;
    }
    if (seen == renames) after.push_back(primitive);
  }
  return after;
}

bool Contains(const std::vector<Primitive>& list, Primitive primitive) {
  return std::find(list.begin(), list.end(), primitive) != list.end();
}

std::size_t Count(Primitive primitive) {
  return static_cast<std::size_t>(
      std::count_if(calls.begin(), calls.end(), [primitive](const auto& c) { return c.first == primitive; }));
}

void RecordRun(const TempHome& home, void (*step)(const RunContext&)) {
  calls.clear();
  SetPrimitiveFault(RecordCall);
  RunInHome(home, step);
  SetPrimitiveFault(nullptr);
}

TEST(PrimitiveFaults, EveryRenameIntoPlaceIsFollowedByAFlushOfTheDirectory) {
  TempHome home;
  home.Write("MARLIX.HLP", "*B 1,One\r\nText\r\n*E\r\n");
  home.Write("MARLIX.RAN", "G\n- t\n");
  RecordRun(home, CompileHelpFile);
  EXPECT_TRUE(Contains(CallsAfterRename(1), Primitive::FlushDirectory));
  RecordRun(home, CompileRandomSystem);
  EXPECT_TRUE(Contains(CallsAfterRename(2), Primitive::FlushDirectory));  // after the pair's second rename
  for (const auto& [primitive, path] : calls) {
    if (primitive == Primitive::FlushDirectory) {
      EXPECT_EQ(path, home.path);
    }
  }
}

TEST(PrimitiveFaults, AStepFlushesItsDirectoryOnceForAllItsOutputs) {
  TempHome home;
  for (const char* name : {"A.CHS", "B.CHS", "C.CHS", "D.CHS"}) home.Write(name, "Name\nx\n");
  RecordRun(home, CompileCharsetTables);
  EXPECT_EQ(Count(Primitive::Rename), 4u);
  EXPECT_EQ(Count(Primitive::FlushDirectory), 1u);
  EXPECT_EQ(calls.back().first, Primitive::FlushDirectory) << "after the last rename";
}

TEST(PrimitiveFaults, ADirectoryThatCannotBeFlushedFailsTheRun) {
  // EINVAL: the file system cannot flush directories, so nothing is kept back.
  for (int error : {EIO, EINVAL}) {
    SCOPED_TRACE(error);
    TempHome home;
    home.Write("MARLIX.HLP", "*B 1,One\r\nText\r\n*E\r\n");
    home.Write("MARLIX.HLX", "old compiled file");
    std::string console = RunFailing(home, CompileHelpFile, {Primitive::FlushDirectory, "", ""}, error);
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

TEST(PrimitiveFaults, ASourceThatCannotBeLookedAtKeepsItsPairAndFailsTheRun) {
  // Not "no such file": the source may be there, so its pair is no stale one.
  const struct {
    const char* what;
    int error;
    bool loop;  // Z.RAN a link to itself instead of a fault of the seam
  } cases[] = {{"an I/O error", EIO, false}, {"no permission", EACCES, false}, {"a loop of links", ELOOP, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempHome home;
    const auto [texts, index] = CompileTwoRandomSourcesThenChangeA(home);
    if (c.loop) {
      std::filesystem::remove(home.File("Z.RAN"));
      std::filesystem::create_symlink("Z.RAN", home.File("Z.RAN"));
    }
    // The path ends in the source's name: the directory itself is looked at too.
    std::string console = RunFailing(home, CompileRandomSystem, {Primitive::LookAt, "/Z.RAN", ""}, c.loop ? 0 : c.error);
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
  TempHome home;
  home.Write("Z.RAN", "G\n- z\n");
  RunInHome(home, CompileRandomSystem);
  const std::string texts = home.Read("Z.RLN"), index = home.Read("Z.RDX");
  home.Write("z.RAN", "G\n- the small z\n");
  std::string console = RunFailing(home, CompileRandomSystem, {Primitive::LookAt, "/Z.RAN", ""}, EIO);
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
    std::string console = RunFailing(home, CompileRandomSystem, {Primitive::OpenForReading, "/Z.RAN", ""}, error);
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
  const struct {
    int error;
    const char* state;
  } cases[] = {
      {21 /* ERROR_NOT_READY */, "is not ready"},                // a drive without its medium
      {53 /* ERROR_BAD_NETPATH */, "is not ready"},              // a network drive that is gone
      {15 /* ERROR_INVALID_DRIVE */, "this system does not have"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    failing = Primitive::DriveState;
    failingPart.clear();
    failingError = c.error;
    SetPrimitiveFault(FailThatPrimitive);
    ResetRunStatus();
    ConsoleCaptureBegin();
    SetUpRun(home.path.c_str());
    CompileHelpFile(CurrentRun());
    ReleaseRun();
    std::string console = ConsoleCaptureEnd();
    SetPrimitiveFault(nullptr);
    EXPECT_EQ(console, "\n  The home directory " + home.path + " is on drive " + drive + ", which " + c.state +
                           ": no files are read or written.\nProcessing Help File.");
    EXPECT_TRUE(RunFailed());
    EXPECT_FALSE(home.Exists("MARLIX.HLX"));
  }
  SetFilesUnreachable(false);
  ResetRunStatus();
}
#endif

}  // namespace
