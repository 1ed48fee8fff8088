// The replacement of a random text file and its index as one pair on
// Windows: with the system answering no call from any moment of a run on
// (what a kill or a power cut leaves on disk) and with each step of the
// commit failing, the pair is always both old files or both new ones once
// the next run has started; and where the file system has no links, the
// backup of the old text file is a copy that serves as well.
#include <gtest/gtest.h>

#include <cwchar>
#include <filesystem>
#include <string>
#include <vector>

#include "TestHome.h"
#include "WindowsRun.h"
#include "driver/Driver.h"
#include "platform/RunHost.h"
#include "platform/windows/SystemCalls.h"
#include "random/RandomSystem.h"

namespace {

using Names = std::vector<std::string>;

const std::string kOldSource = "Greeting\n- Hello\n- Hi there\n";
const std::string kNewSource = "Farewell\n- Bye\n- See you\n- Later\nGreeting\n- Hey\n";
const Names kPairHome = {"MARLIX.RAN", "MARLIX.RDX", "MARLIX.RLN"};

struct Pair {
  std::string texts;  // MARLIX.RLN, "" when missing
  std::string index;  // MARLIX.RDX, "" when missing
  bool operator==(const Pair&) const = default;
};

Pair ReadPair(const TempHome& home) { return {home.Read("MARLIX.RLN"), home.Read("MARLIX.RDX")}; }

Pair PairOf(const std::string& source) {
  TempHome home;
  home.Write("MARLIX.RAN", source);
  RunInHome(home, CompileRandomSystem);
  return ReadPair(home);
}

// A home with the old pair compiled and the new source in place.
Pair PrepareHome(const TempHome& home, bool withPair = true) {
  home.Write("MARLIX.RAN", kOldSource);
  if (withPair) RunInHome(home, CompileRandomSystem);
  home.Write("MARLIX.RAN", kNewSource);
  return ReadPair(home);
}

// What the next run does first: take the lock, and with it settle what a run
// that died left behind. Nothing is printed and nothing fails.
void StartNextRun(const TempHome& home) {
  EXPECT_EQ(SettleAsTheNextRun(home), "");
  EXPECT_FALSE(RunFailed());
}

// From call number stopAt on, no call is made: each fails at once, so the
// disk stays as a process killed at that call leaves it.
int callsMade = 0;
int stopAt = 0;
DWORD StopAnsweringAt(SystemCall, const wchar_t*) { return ++callsMade >= stopAt ? ERROR_GEN_FAILURE : 0; }

TEST(WindowsPairCommit, StoppedAtEveryCallTheNextRunFindsBothOldOrBothNew) {
  const Pair fresh = PairOf(kNewSource);
  for (bool hadPair : {true, false}) {
    SCOPED_TRACE(hadPair ? "replacing a pair" : "a first pair");
    int parted = 0, old = 0, renewed = 0;
    for (int call = 1;; ++call) {
      SCOPED_TRACE(call);
      TempHome home;
      const Pair before = PrepareHome(home, hadPair);
      callsMade = 0;
      stopAt = call;
      SetSystemCallFault(StopAnsweringAt);
      RunInHome(home, CompileRandomSystem);
      SetSystemCallFault(nullptr);
      if (callsMade < call) break;  // the compile ended before that call
      Pair stopped = ReadPair(home);
      if (stopped != before && stopped != fresh) ++parted;
      StartNextRun(home);
      Pair now = ReadPair(home);
      EXPECT_TRUE(now == before || now == fresh) << "a parted pair";
      if (now == before) ++old;
      if (now == fresh) ++renewed;
      Names expected = hadPair || now == fresh ? Names{"MARLIX.RAN", "MARLIX.RDX", "MARLIX.RLN"}
                                               : Names{"MARLIX.RAN"};
      EXPECT_EQ(home.List(), expected) << "no temporary file, backup or record stays";
    }
    EXPECT_GT(parted, 0) << "never stopped between the two moves";
    EXPECT_GT(old, 0);
    EXPECT_GT(renewed, 0);
  }
}

// Fails the calls of one kind whose path contains a part (any path when the
// part is empty), except paths that contain the spared part.
SystemCall failingCall;
constexpr DWORD failingError = ERROR_ACCESS_DENIED;
const wchar_t* failingPart = L"";
const wchar_t* sparedPart = nullptr;
DWORD FailMatchingCalls(SystemCall call, const wchar_t* path) {
  if (call != failingCall || std::wcsstr(path, failingPart) == nullptr) return 0;
  if (sparedPart != nullptr && std::wcsstr(path, sparedPart) != nullptr) return 0;
  return failingError;
}

// Fails the writes or the flush of the intent record (neither has a path:
// the record is the file created last).
bool recordOpen = false;
DWORD FailRecordCall(SystemCall call, const wchar_t* path) {
  if (call == SystemCall::CreateTemporary) recordOpen = std::wcsstr(path, L".velquist-journal") != nullptr;
  return call == failingCall && recordOpen ? ERROR_WRITE_FAULT : 0;
}

TEST(WindowsPairCommit, AnyFailingStepKeepsBothOldFiles) {
  const struct {
    SystemCall call;
    const wchar_t* part;
    const char* named;  // the output the complaint names
  } cases[] = {
      {SystemCall::Move, L".RLN", "MARLIX.RLN"},                        // the first move
      {SystemCall::Move, L".RDX", "MARLIX.RDX"},                        // the second: the first is undone
      {SystemCall::Link, L"", "MARLIX.RLN"},                            // no backup of the old text file
      {SystemCall::CreateTemporary, L".velquist-journal", "MARLIX.RLN"},  // no intent record
      {SystemCall::Write, L"", "MARLIX.RLN"},                           // the record not written
      {SystemCall::Flush, L"", "MARLIX.RLN"},                           // the record not on disk
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.call)) + " " + c.named);
    TempHome home;
    const Pair before = PrepareHome(home);
    failingCall = c.call;
    failingPart = c.part;
    sparedPart = nullptr;
    recordOpen = false;
    bool ofRecord = c.call == SystemCall::Write || c.call == SystemCall::Flush;
    SetSystemCallFault(ofRecord ? FailRecordCall : FailMatchingCalls);
    std::string console = RunInHome(home, CompileRandomSystem);
    SetSystemCallFault(nullptr);
    EXPECT_EQ(WithoutReasons(console), "\nProcessing Random System.\n  Cannot write " + home.File(c.named));
    EXPECT_TRUE(HasFailureReasons(console)) << console;
    EXPECT_TRUE(RunFailed());
    EXPECT_TRUE(ReadPair(home) == before) << "not the old pair";
    EXPECT_EQ(home.List(), kPairHome);
  }
}

// A file system without links; and, when indexMoveFails, the move of the
// index failing too.
bool indexMoveFails = false;
DWORD NoLinks(SystemCall call, const wchar_t* path) {
  if (call == SystemCall::Link) return ERROR_INVALID_FUNCTION;
  bool indexMove = call == SystemCall::Move && std::wcsstr(path, L".RDX") != nullptr;
  return indexMoveFails && indexMove ? ERROR_ACCESS_DENIED : 0;
}

TEST(WindowsPairCommit, WithoutLinksTheBackupIsACopy) {
  // A file system without links (FAT, exFAT): the pair is replaced as well,
  // and when the second move fails the copy gives the old text file back.
  const Pair fresh = PairOf(kNewSource);
  for (bool fails : {false, true}) {
    SCOPED_TRACE(fails);
    TempHome home;
    const Pair before = PrepareHome(home);
    indexMoveFails = fails;
    SetSystemCallFault(NoLinks);
    std::string console = RunInHome(home, CompileRandomSystem);
    SetSystemCallFault(nullptr);
    EXPECT_EQ(WithoutReasons(console), "\nProcessing Random System." +
                                           (fails ? "\n  Cannot write " + home.File("MARLIX.RDX") : std::string()));
    EXPECT_TRUE(HasFailureReasons(console)) << console;
    EXPECT_TRUE(ReadPair(home) == (fails ? before : fresh));
    EXPECT_EQ(home.List(), kPairHome);
  }
}

TEST(WindowsPairCommit, AReplacementThatCannotBeSettledIsSettledByTheNextRun) {
  // The backup cannot be removed after both moves: the new pair is in place,
  // the run says so and fails, and the record stays until the next run,
  // which finishes the work.
  const Pair fresh = PairOf(kNewSource);
  TempHome home;
  PrepareHome(home);
  failingCall = SystemCall::Delete;
  failingPart = L"\\.velquist-";
  sparedPart = L"journal";
  SetSystemCallFault(FailMatchingCalls);
  std::string console = RunInHome(home, CompileRandomSystem);
  SetSystemCallFault(nullptr);
  EXPECT_EQ(console, "\nProcessing Random System.\n  Cannot finish replacing " + home.File("MARLIX.RLN") + " and " +
                         home.File("MARLIX.RDX") + " together; the next run tries again");
  EXPECT_TRUE(RunFailed());
  EXPECT_TRUE(ReadPair(home) == fresh);
  EXPECT_GT(home.List().size(), 3u);
  StartNextRun(home);
  EXPECT_TRUE(ReadPair(home) == fresh);
  EXPECT_EQ(home.List(), (Names{"MARLIX.RAN", "MARLIX.RDX", "MARLIX.RLN"}));
}

DWORD StopAtTheIndexMove(SystemCall call, const wchar_t* path) {
  static bool stopped = false;
  if (call == SystemCall::Move && std::wcsstr(path, L".RDX") != nullptr) stopped = true;
  return stopped ? ERROR_GEN_FAILURE : 0;
}

TEST(WindowsPairCommit, TheProgramSettlesAHalfDonePairBeforeItCompiles) {
  // Stopped between the two moves: a new text file beside the old index.
  // The next run of the program undoes that before anything else; its own
  // pair then cannot be written (the index is made read-only), so what it
  // leaves is what it found after settling.
  TempHome home;
  const Pair before = PrepareHome(home);
  SetSystemCallFault(StopAtTheIndexMove);
  RunInHome(home, CompileRandomSystem);
  SetSystemCallFault(nullptr);
  ASSERT_NE(home.Read("MARLIX.RLN"), before.texts);
  ASSERT_EQ(home.Read("MARLIX.RDX"), before.index);
  ASSERT_TRUE(SetReadOnly(home.File("MARLIX.RDX"), true));
  ProgramOptions options;
  options.marlix = home.path;
  ProgramResult result = RunProgram(options);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(WithoutReasons(result.output).find("\n  Cannot write " + home.File("MARLIX.RDX") + "\n"), std::string::npos)
      << result.output;
  EXPECT_TRUE(ReadPair(home) == before);
  EXPECT_EQ(home.List(), (Names{"MARLIX.RAN", "MARLIX.RDX", "MARLIX.RLN"}));
}

// A record that this user's runs did not leave (a directory of its name, one
// that names a file of the user's that is no random pair's) is passed over
// with one line and stays; the run fails nothing and still replaces its pair.
TEST(WindowsPairCommit, APlantedRecordIsPassedOverAndThePairIsStillReplaced) {
  const Pair fresh = PairOf(kNewSource);
  const struct {
    const char* what;
    bool directory;
    const char* why;
  } cases[] = {{"a directory", true, "which is no regular file"},
               {"a record naming the user's notes", false, "which names other files than a random pair's"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempHome home;
    PrepareHome(home);
    home.Write("NOTES.TXT", "the user's own file");
    if (c.directory) {
      std::filesystem::create_directory(HostFsPath(home.File(".velquist-journal")));
    } else {
      home.Write(".velquist-journal",
                 std::string("velquist pair 1\n.velquist-AAAAAA\0NOTES.TXT\0\0.velquist-BBBBBB\0X.RDX\0end\n", 71));
      home.Write(".velquist-BBBBBB", "");
    }
    EXPECT_EQ(SettleAsTheNextRun(home),
              "\n  Passed over " + home.File(".velquist-journal") + ", " + c.why + ": nothing was settled");
    EXPECT_FALSE(RunFailed());
    EXPECT_EQ(home.Read("NOTES.TXT"), "the user's own file");
    EXPECT_TRUE(home.Exists(".velquist-journal"));
    RunInHome(home, CompileRandomSystem);
    EXPECT_FALSE(RunFailed());
    EXPECT_TRUE(ReadPair(home) == fresh);
  }
}

}  // namespace
