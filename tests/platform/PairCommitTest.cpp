// The replacement of a random text file and its index as one pair: stopped
// at every system call of a run, by SIGKILL or by SIGTERM, and with each step
// of the commit failing, the pair is always both old files or both new ones
// once the next run has started; a run in a sticky directory whose index
// belongs to another user keeps the old pair too.
#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "TestHome.h"
#include "driver/Driver.h"
#include "platform/RunHost.h"
#include "platform/posix/SystemCalls.h"
#include "random/RandomSystem.h"

namespace fs = std::filesystem;

namespace {

using Names = std::vector<std::string>;

const std::string kOldSource = "Greeting\n- Hello\n- Hi there\n";
const std::string kNewSource = "Farewell\n- Bye\n- See you\n- Later\nGreeting\n- Hey\n";

struct Pair {
  std::string texts;  // MARLIX.RLN, "" when missing
  std::string index;  // MARLIX.RDX, "" when missing
  bool operator==(const Pair&) const = default;
};

Pair ReadPair(const TempHome& home) { return {home.Read("MARLIX.RLN"), home.Read("MARLIX.RDX")}; }

// The pair a source gives, compiled in a home of its own.
Pair PairOf(const std::string& source) {
  TempHome home;
  home.Write("MARLIX.RAN", source);
  RunInHome(home, CompileRandomSystem);
  return ReadPair(home);
}

// What the next run does first: take the lock, and with it settle what a run
// that died left behind. Nothing is printed and nothing fails.
void StartNextRun(const TempHome& home) {
  EXPECT_EQ(SettleAsTheNextRun(home), "");
  EXPECT_FALSE(RunFailed());
}

// The hook of the child: at the stopAt-th system call, stopSignal is raised.
int callsMade = 0;
int stopAt = 0;
int stopSignal = SIGKILL;
int StopAtCall(SystemCall, const char*) {
  if (++callsMade == stopAt) raise(stopSignal);
  return 0;
}

// Compiles the random system of home in a child process that stops itself at
// call number call; true when the child was stopped, false when the compile
// ran to its end first.
bool CompileStoppedAt(const TempHome& home, int call, int signal, bool handleSignals) {
  pid_t child = fork();
  if (child == 0) {
    if (handleSignals) InstallSignalHandling();
    callsMade = 0;
    stopAt = call;
    stopSignal = signal;
    SetSystemCallFault(StopAtCall);
    RunInHome(home, CompileRandomSystem);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status)) {
    EXPECT_EQ(WEXITSTATUS(status), 0);
    return false;
  }
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal);
  return true;
}

TEST(PairCommit, KilledAtEveryCallTheNextRunFindsBothOldOrBothNew) {
  const Pair fresh = PairOf(kNewSource);
  for (bool hadPair : {true, false}) {
    SCOPED_TRACE(hadPair ? "replacing a pair" : "a first pair");
    int parted = 0, old = 0, renewed = 0;
    for (int call = 1;; ++call) {
      SCOPED_TRACE(call);
      TempHome home;
      home.Write("MARLIX.RAN", kOldSource);
      if (hadPair) RunInHome(home, CompileRandomSystem);
      const Pair before = ReadPair(home);
      home.Write("MARLIX.RAN", kNewSource);
      if (!CompileStoppedAt(home, call, SIGKILL, false)) break;
      Pair killed = ReadPair(home);
      if (killed != before && killed != fresh) ++parted;
      StartNextRun(home);
      Pair now = ReadPair(home);
      EXPECT_TRUE(now == before || now == fresh) << "a parted pair";
      if (now == before) ++old;
      if (now == fresh) ++renewed;
      Names expected = hadPair || now == fresh ? Names{"MARLIX.RAN", "MARLIX.RDX", "MARLIX.RLN"} : Names{"MARLIX.RAN"};
      EXPECT_EQ(home.List(), expected) << "no temporary file, backup or record stays";
    }
    EXPECT_GT(parted, 0) << "never killed between the two renames";
    EXPECT_GT(old, 0);
    EXPECT_GT(renewed, 0);
  }
}

TEST(PairCommit, TerminatedAtEveryCallLeavesBothOldOrBothNewAndNoTemporaryFile) {
  // SIGTERM, with the program's own handling: the handler removes the
  // temporary files, and a pair being replaced is replaced first, so not even
  // the next run has anything to settle.
  const Pair fresh = PairOf(kNewSource);
  int stopped = 0;
  for (int call = 1;; ++call) {
    SCOPED_TRACE(call);
    TempHome home;
    home.Write("MARLIX.RAN", kOldSource);
    RunInHome(home, CompileRandomSystem);
    const Pair before = ReadPair(home);
    home.Write("MARLIX.RAN", kNewSource);
    if (!CompileStoppedAt(home, call, SIGTERM, true)) break;
    ++stopped;
    Pair now = ReadPair(home);
    EXPECT_TRUE(now == before || now == fresh) << "a parted pair";
    EXPECT_EQ(home.List(), (Names{"MARLIX.RAN", "MARLIX.RDX", "MARLIX.RLN"}));
  }
  EXPECT_GT(stopped, 10);
}

// Fails the calls of one kind whose path contains a part (any path when the
// part is empty), except paths that contain the spared part.
SystemCall failingCall;
const char* failingPart = "";
const char* sparedPart = nullptr;
int FailMatchingCalls(SystemCall call, const char* path) {
  if (call != failingCall || std::strstr(path, failingPart) == nullptr) return 0;
  if (sparedPart != nullptr && std::strstr(path, sparedPart) != nullptr) return 0;
  return EPERM;
}

// Fails the writes into the intent record (a write has no path: the record
// is the file opened last).
bool recordOpen = false;
int FailRecordWrite(SystemCall call, const char* path) {
  if (call == SystemCall::Open) recordOpen = std::strstr(path, ".velquist-journal") != nullptr;
  return call == SystemCall::Write && recordOpen ? EIO : 0;
}

TEST(PairCommit, AnyFailingStepKeepsBothOldFiles) {
  const struct {
    SystemCall call;
    const char* part;
    const char* named;  // the output the complaint names
    const char* reason;  // the failure's, not that of the clean-up after it
  } cases[] = {
      {SystemCall::Rename, ".RLN", "MARLIX.RLN", "Operation not permitted"},             // the first rename
      {SystemCall::Rename, ".RDX", "MARLIX.RDX", "Operation not permitted"},             // the second: the first is undone
      {SystemCall::Link, "", "MARLIX.RLN", "Operation not permitted"},                   // no backup of the old text file
      {SystemCall::Open, ".velquist-journal", "MARLIX.RLN", "Operation not permitted"},  // no intent record
      {SystemCall::Write, "", "MARLIX.RLN", "Input/output error"},                       // the record not written
      {SystemCall::SyncDirectory, "", "MARLIX.RLN", "Operation not permitted"},          // the record not on disk
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.call)) + " " + c.part);
    TempHome home;
    home.Write("MARLIX.RAN", kOldSource);
    RunInHome(home, CompileRandomSystem);
    const Pair before = ReadPair(home);
    home.Write("MARLIX.RAN", kNewSource);
    failingCall = c.call;
    failingPart = c.part;
    sparedPart = nullptr;
    recordOpen = false;
    SetSystemCallFault(c.call == SystemCall::Write ? FailRecordWrite : FailMatchingCalls);
    std::string console = RunInHome(home, CompileRandomSystem);
    SetSystemCallFault(nullptr);
    EXPECT_EQ(console, "\nProcessing Random System.\n  Cannot write " + home.File(c.named) + ": " + c.reason);
    EXPECT_TRUE(RunFailed());
    EXPECT_TRUE(ReadPair(home) == before) << "not the old pair";
    EXPECT_EQ(home.List(), (Names{"MARLIX.RAN", "MARLIX.RDX", "MARLIX.RLN"}));
  }
}

TEST(PairCommit, AReplacementThatCannotBeSettledIsSettledByTheNextRun) {
  // The backup link cannot be removed after both renames: the new pair is in
  // place, the run says so and fails, and the record stays until the next
  // run, which finishes the work.
  const Pair fresh = PairOf(kNewSource);
  TempHome home;
  home.Write("MARLIX.RAN", kOldSource);
  RunInHome(home, CompileRandomSystem);
  home.Write("MARLIX.RAN", kNewSource);
  failingCall = SystemCall::Unlink;
  failingPart = "/.velquist-";
  sparedPart = "journal";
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

int FailIndexRenameAfterKill(SystemCall call, const char* path) {
  if (call == SystemCall::Rename && std::strstr(path, ".RDX") != nullptr) raise(SIGKILL);
  return 0;
}

TEST(PairCommit, TheProgramSettlesAHalfDonePairBeforeItCompiles) {
  // Killed between the two renames: a new text file beside the old index.
  // The next run of the program undoes that before anything else; its own
  // pair then fails to be written (a file-size limit of one byte), so what it
  // leaves is what it found after settling.
  TempHome home;
  home.Write("MARLIX.RAN", kOldSource);
  RunInHome(home, CompileRandomSystem);
  const Pair before = ReadPair(home);
  home.Write("MARLIX.RAN", kNewSource);
  pid_t child = fork();
  if (child == 0) {
    SetSystemCallFault(FailIndexRenameAfterKill);
    RunInHome(home, CompileRandomSystem);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_NE(home.Read("MARLIX.RLN"), before.texts);
  ASSERT_EQ(home.Read("MARLIX.RDX"), before.index);
  ProgramOptions options;
  options.marlix = home.path;
  options.fileSizeLimit = 1;
  ProgramResult result = RunProgram(options);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_TRUE(ReadPair(home) == before);
  EXPECT_EQ(home.List(), (Names{"MARLIX.RAN", "MARLIX.RDX", "MARLIX.RLN"}));
}

TEST(PairCommit, AnIndexOfAnotherUserInAStickyHomeKeepsTheOldPair) {
  // The index cannot be replaced by this user (a sticky directory, the index
  // another's); the text file could be, and is given back its old file.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give files to two users";
  constexpr int kNobody = 65534;
  TempHome home;
  home.Write("MARLIX.RAN", kOldSource);
  RunInHome(home, CompileRandomSystem);
  const Pair before = ReadPair(home);
  home.Write("MARLIX.RAN", kNewSource);
  ASSERT_EQ(chown(home.File("MARLIX.RLN").c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(chown(home.File("MARLIX.RAN").c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(chmod(home.path.c_str(), 01777), 0);
  ProgramOptions options;
  options.marlix = home.path;
  options.uid = kNobody;
  ProgramResult result = RunProgram(options);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.output.find("\n  Cannot write " + home.File("MARLIX.RDX") + ": Operation not permitted\n"),
            std::string::npos)
      << result.output;
  EXPECT_TRUE(ReadPair(home) == before);
  EXPECT_EQ(home.List(), (Names{"MARLIX.RAN", "MARLIX.RDX", "MARLIX.RLN"}));
}

// The hook of a child: the temporary file comes into being, and at that very
// moment a signal arrives (the hook makes the file itself, as the creation
// would, and raises the signal before the call returns).
int createdSignal = SIGTERM;
int SignalOnceCreated(SystemCall call, const char* path) {
  if (call != SystemCall::MakeTemporary) return 0;
  int fd = open(path, O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd >= 0) close(fd);
  raise(createdSignal);
  return 0;
}

TEST(PairCommit, ASignalAsATemporaryFileIsCreatedLeavesNothingBehind) {
  // SIGPIPE is not among them: the program ignores it (a closed console).
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    TempHome home;
    home.Write("MARLIX.RAN", kOldSource);
    pid_t child = fork();
    if (child == 0) {
      InstallSignalHandling();
      createdSignal = signal;
      SetSystemCallFault(SignalOnceCreated);
      RunInHome(home, CompileRandomSystem);
      _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal);
    EXPECT_EQ(home.List(), (Names{"MARLIX.RAN"}));
  }
}

}  // namespace
