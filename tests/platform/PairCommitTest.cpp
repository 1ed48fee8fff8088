// The replacement of a random text file and its index as one pair, on both
// hosts: stopped at every primitive of a run (on POSIX killed there, on
// Windows with the system answering nothing from then on, which is what a
// kill or a power cut leaves on disk) and with each step of the commit
// failing, the pair is always both old files or both new ones once the next
// run has started. POSIX also: terminated by a signal at every primitive, a
// signal as a temporary file comes into being, a sticky directory whose
// index belongs to another user. Windows also: where the file system has no
// links, the backup of the old text file is a copy that serves as well.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "HostSeam.h"
#include "TestHome.h"
#include "driver/Driver.h"
#include "platform/RunHost.h"
#include "random/RandomSystem.h"
#ifdef _WIN32
#include "WindowsRun.h"
#endif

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

// The pair a source gives, compiled in a home of its own.
Pair PairOf(const std::string& source) {
  TempHome home;
  home.Write("MARLIX.RAN", source);
  RunInHome(home, CompileRandomSystem);
  return ReadPair(home);
}

// A home with the old pair compiled (unless withPair is false) and the new
// source in place; the pair before the compile.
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

// The primitive at which a compile stops: the stopAt-th, or (stopAt 0) the
// rename onto the index.
int callsMade = 0;
int stopAt = 0;
bool Stops(std::string_view call, const std::string& path) {
  ++callsMade;
  if (stopAt != 0) return callsMade == stopAt;
  return KindOfCall(call) == CallKind::Rename && path.find(".RDX") != std::string::npos;
}

#ifdef _WIN32
// From the stop on, no primitive is carried out: each fails at once.
bool stopped = false;
int StopAnswering(std::string_view call, const std::string& path) {
  if (Stops(call, path)) stopped = true;
  return stopped ? 31 /* ERROR_GEN_FAILURE */ : 0;
}
#else
// At the stop, stopSignal is raised.
int stopSignal = SIGKILL;
int RaiseAtStop(std::string_view call, const std::string& path) {
  if (Stops(call, path)) raise(stopSignal);
  return 0;
}
#endif

// Compiles the random system of home stopped at primitive number call (0:
// at the rename onto the index); true when it was stopped, false when the
// compile ran to its end first. On POSIX the compile runs in a child process
// that is killed by signal there (with the program's own handling of
// signals when handleSignals is true).
bool CompileStoppedAt(const TempHome& home, int call, [[maybe_unused]] int signal = 9,
                      [[maybe_unused]] bool handleSignals = false) {
  callsMade = 0;
  stopAt = call;
#ifdef _WIN32
  stopped = false;
  SetSystemCallFault(StopAnswering);
  RunInHome(home, CompileRandomSystem);
  SetSystemCallFault(nullptr);
  return stopped;
#else
  stopSignal = signal;
  return RunStepInChild(home, CompileRandomSystem, RaiseAtStop, signal, handleSignals);
#endif
}

TEST(PairCommit, StoppedAtEveryPrimitiveTheNextRunFindsBothOldOrBothNew) {
  const Pair fresh = PairOf(kNewSource);
  for (bool hadPair : {true, false}) {
    SCOPED_TRACE(hadPair ? "replacing a pair" : "a first pair");
    int parted = 0, old = 0, renewed = 0;
    for (int call = 1;; ++call) {
      SCOPED_TRACE(call);
      TempHome home;
      const Pair before = PrepareHome(home, hadPair);
      if (!CompileStoppedAt(home, call)) break;
      Pair left = ReadPair(home);
      if (left != before && left != fresh) ++parted;
      StartNextRun(home);
      Pair now = ReadPair(home);
      EXPECT_TRUE(now == before || now == fresh) << "a parted pair";
      if (now == before) ++old;
      if (now == fresh) ++renewed;
      Names expected = hadPair || now == fresh ? kPairHome : Names{"MARLIX.RAN"};
      EXPECT_EQ(home.List(), expected) << "no temporary file, backup or record stays";
    }
    EXPECT_GT(parted, 0) << "never stopped between the two renames";
    EXPECT_GT(old, 0);
    EXPECT_GT(renewed, 0);
  }
}

// Fails the primitives of one kind whose path contains a part (any path when
// the part is empty), except paths that contain the spared part.
CallKind failing;
const char* failingPart = "";
const char* sparedPart = nullptr;
int failingError = kDenied;
int FailMatching(std::string_view call, const std::string& path) {
  if (KindOfCall(call) != failing || path.find(failingPart) == std::string::npos) return 0;
  if (sparedPart != nullptr && path.find(sparedPart) != std::string::npos) return 0;
  return failingError;
}

int FailMatchingCreation(const std::string& name) {
  return failing == CallKind::Create && name.find(failingPart) != std::string::npos ? failingError : 0;
}

// Fails the writes or the flush of the intent record (neither has a path:
// the record is the file created last).
bool recordOpen = false;
int NoteCreation(const std::string& name) {
  recordOpen = name.find(".velquist-journal") != std::string::npos;
  return 0;
}
int FailOfRecord(std::string_view call, const std::string&) {
  return KindOfCall(call) == failing && recordOpen ? failingError : 0;
}

TEST(PairCommit, AnyFailingStepKeepsBothOldFiles) {
  const struct {
    CallKind primitive;
    const char* part;
    const char* named;  // the output the complaint names
    int error;          // whose reason it gives, not that of the clean-up after it
    bool ofRecord;
  } cases[] = {
      {CallKind::Rename, ".RLN", "MARLIX.RLN", kDenied, false},              // the first rename
      {CallKind::Rename, ".RDX", "MARLIX.RDX", kDenied, false},              // the second: the first is undone
      {CallKind::Link, "", "MARLIX.RLN", kDenied, false},                    // no backup of the old text file
      {CallKind::Create, ".velquist-journal", "MARLIX.RLN", kDenied, false},  // no intent record
      {CallKind::Write, "", "MARLIX.RLN", IoError(), true},                  // the record not written
      {CallKind::Flush, "", "MARLIX.RLN", IoError(), true},                  // the record not on disk
#ifndef _WIN32
      {CallKind::Flush, "/", "MARLIX.RLN", kDenied, false},  // nor its name (the flush of its directory)
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.primitive)) + " " + c.part);
    TempHome home;
    const Pair before = PrepareHome(home);
    failing = c.primitive;
    failingPart = c.part;
    sparedPart = nullptr;
    failingError = c.error;
    recordOpen = false;
    SetSystemCallFault(c.ofRecord ? FailOfRecord : FailMatching);
    SetCreationFault(c.ofRecord ? NoteCreation : FailMatchingCreation);
    std::string console = RunInHome(home, CompileRandomSystem);
    SetCreationFault(nullptr);
    SetSystemCallFault(nullptr);
    EXPECT_EQ(console, "\nProcessing Random System.\n  Cannot write " + home.File(c.named) + ": " + ReasonOf(c.error));
    EXPECT_TRUE(RunFailed());
    EXPECT_TRUE(ReadPair(home) == before) << "not the old pair";
    EXPECT_EQ(home.List(), kPairHome);
  }
}

TEST(PairCommit, ARecordThatCannotBeOpenedIsNamedWithTheReason) {
  // Even where there is no record at all: the open that fails (too many
  // open files, a name too long) says why.
  for (bool recordThere : {false, true}) {
    SCOPED_TRACE(recordThere ? "a record" : "no record");
    TempHome home;
    PrepareHome(home);
    if (recordThere) home.Write(".velquist-journal", "velquist pair 1\n");
#ifdef _WIN32
    failing = CallKind::LookAt;  // the opening begins with a look at the record's attributes
#else
    failing = CallKind::Open;
#endif
    failingPart = ".velquist-journal";
    sparedPart = nullptr;
    failingError = IoError();
    SetSystemCallFault(FailMatching);
    const std::string console = SettleAsTheNextRun(home);
    SetSystemCallFault(nullptr);
    EXPECT_EQ(console, "\n  Cannot read " + home.File(".velquist-journal") + ": " + ReasonOf(IoError()));
    EXPECT_TRUE(RunFailed());
  }
}

TEST(PairCommit, AReplacementThatCannotBeSettledIsSettledByTheNextRun) {
  // The backup cannot be removed after both renames: the new pair is in
  // place, the run says so and fails, and the record stays until the next
  // run, which finishes the work.
  const Pair fresh = PairOf(kNewSource);
  TempHome home;
  PrepareHome(home);
  failing = CallKind::Remove;
  failingPart = ".velquist-";
  sparedPart = "journal";
  failingError = kDenied;
  SetSystemCallFault(FailMatching);
  std::string console = RunInHome(home, CompileRandomSystem);
  SetSystemCallFault(nullptr);
  EXPECT_EQ(console, "\nProcessing Random System.\n  Cannot finish replacing " + home.File("MARLIX.RLN") + " and " +
                         home.File("MARLIX.RDX") + " together; the next run tries again");
  EXPECT_TRUE(RunFailed());
  EXPECT_TRUE(ReadPair(home) == fresh);
  EXPECT_GT(home.List().size(), 3u);
  StartNextRun(home);
  EXPECT_TRUE(ReadPair(home) == fresh);
  EXPECT_EQ(home.List(), kPairHome);
}

TEST(PairCommit, TheProgramSettlesAHalfDonePairBeforeItCompiles) {
  // Stopped between the two renames: a new text file beside the old index.
  // The next run of the program undoes that before anything else; its own
  // pair then cannot be written (on POSIX a file-size limit of one byte, on
  // Windows a read-only index), so what it leaves is what it found after
  // settling.
  TempHome home;
  const Pair before = PrepareHome(home);
  ASSERT_TRUE(CompileStoppedAt(home, 0));
  ASSERT_NE(home.Read("MARLIX.RLN"), before.texts);
  ASSERT_EQ(home.Read("MARLIX.RDX"), before.index);
  ProgramOptions options;
  options.marlix = home.path;
#ifdef _WIN32
  ASSERT_TRUE(SetReadOnly(home.File("MARLIX.RDX"), true));
#else
  options.fileSizeLimit = 1;
#endif
  ProgramResult result = RunProgram(options);
  EXPECT_EQ(result.exitCode, 1);
  if (kWindowsHost) {
    EXPECT_NE(WithoutReasons(result.output).find("\n  Cannot write " + home.File("MARLIX.RDX") + "\n"),
              std::string::npos)
        << result.output;
  }
  EXPECT_TRUE(ReadPair(home) == before);
  EXPECT_EQ(home.List(), kPairHome);
}

// A record that this user's runs did not leave (a directory of its name, one
// that names a file of the user's that is no random pair's) is passed over
// with one line and stays; the run fails nothing and still replaces its pair.
TEST(PairCommit, APlantedRecordIsPassedOverAndThePairIsStillReplaced) {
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

// The open files of this process (Linux).
std::size_t OpenDescriptors() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

// A record read at the start of a run (here one that is passed over once
// read) is closed again: runs in one process hold no more files after it.
TEST(PairCommit, AReadRecordIsClosedAgain) {
  POSIX_ONLY("the open files of a process in /proc");
  TempHome home;
  PrepareHome(home);
  home.Write(".velquist-journal",
             std::string("velquist pair 1\n.velquist-AAAAAA\0NOTES.TXT\0\0.velquist-BBBBBB\0X.RDX\0end\n", 71));
  home.Write(".velquist-BBBBBB", "");
  home.Write("NOTES.TXT", "the user's own file");
  SettleAsTheNextRun(home);
  const std::size_t before = OpenDescriptors();
  for (int run = 0; run < 3; ++run) EXPECT_NE(SettleAsTheNextRun(home).find("Passed over"), std::string::npos);
  EXPECT_EQ(OpenDescriptors(), before);
}

#ifdef _WIN32
// Windows: a file system without links; and the move of the index, or the
// copy that stands in for the link, or the copy's flush to disk, failing too.
enum class AlsoFailing { Nothing, IndexMove, Copy, CopyFlush };
AlsoFailing alsoFailing = AlsoFailing::Nothing;
int NoLinks(std::string_view call, const std::string& path) {
  if (KindOfCall(call) == CallKind::Link) return 1;  // ERROR_INVALID_FUNCTION
  bool indexMove = KindOfCall(call) == CallKind::Rename && path.find(".RDX") != std::string::npos;
  bool copy = KindOfCall(call) == CallKind::Copy;
  bool copyFlush = KindOfCall(call) == CallKind::Flush && !path.empty();  // only the copy's flush names its file
  bool fails = alsoFailing == AlsoFailing::IndexMove ? indexMove
               : alsoFailing == AlsoFailing::Copy    ? copy
                                                     : alsoFailing == AlsoFailing::CopyFlush && copyFlush;
  return fails ? kDenied : 0;
}

TEST(PairCommit, WithoutLinksTheBackupIsACopy) {
  // A file system without links (FAT, exFAT): the pair is replaced as well;
  // when the second move fails the copy gives the old text file back, and
  // when no copy can be made, or not put on disk, nothing is replaced (and a
  // copy that may not be on disk does not stay).
  const Pair fresh = PairOf(kNewSource);
  const struct {
    AlsoFailing failing;
    const char* named;  // the output the complaint names; null: none
  } cases[] = {{AlsoFailing::Nothing, nullptr},
               {AlsoFailing::IndexMove, "MARLIX.RDX"},
               {AlsoFailing::Copy, "MARLIX.RLN"},
               {AlsoFailing::CopyFlush, "MARLIX.RLN"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.failing));
    TempHome home;
    const Pair before = PrepareHome(home);
    alsoFailing = c.failing;
    SetSystemCallFault(NoLinks);
    std::string console = RunInHome(home, CompileRandomSystem);
    SetSystemCallFault(nullptr);
    EXPECT_EQ(console, "\nProcessing Random System." +
                           (c.named != nullptr ? "\n  Cannot write " + home.File(c.named) + ": " + ReasonOf(kDenied)
                                               : std::string()));
    EXPECT_TRUE(ReadPair(home) == (c.named != nullptr ? before : fresh));
    EXPECT_EQ(home.List(), kPairHome);
  }
}
#else
TEST(PairCommit, TerminatedAtEveryPrimitiveLeavesBothOldOrBothNewAndNoTemporaryFile) {
  // SIGTERM, with the program's own handling: the handler removes the
  // temporary files, and a pair being replaced is replaced first, so not even
  // the next run has anything to settle.
  const Pair fresh = PairOf(kNewSource);
  int stopped = 0;
  for (int call = 1;; ++call) {
    SCOPED_TRACE(call);
    TempHome home;
    const Pair before = PrepareHome(home);
    if (!CompileStoppedAt(home, call, SIGTERM, true)) break;
    ++stopped;
    Pair now = ReadPair(home);
    EXPECT_TRUE(now == before || now == fresh) << "a parted pair";
    EXPECT_EQ(home.List(), kPairHome);
  }
  EXPECT_GT(stopped, 10);
}

TEST(PairCommit, AnIndexOfAnotherUserInAStickyHomeKeepsTheOldPair) {
  // The index cannot be replaced by this user (a sticky directory, the index
  // another's); the text file could be, and is given back its old file.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give files to two users";
  constexpr int kNobody = 65534;
  TempHome home;
  const Pair before = PrepareHome(home);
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
  EXPECT_EQ(home.List(), kPairHome);
}

// The stand-in of a child's creations: the temporary file comes into being,
// and at that very moment a signal arrives (the stand-in makes the file
// itself, as the creation would, and raises the signal before the creation
// returns). The name is relative to the home, which the run holds.
int createdSignal = SIGTERM;
std::string createdIn;
int SignalOnceCreated(const std::string& name) {
  const std::string path = name.front() == '/' ? name : createdIn + "/" + name;
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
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
      createdIn = home.path;
      SetCreationFault(SignalOnceCreated);
      RunInHome(home, CompileRandomSystem);
      _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal);
    EXPECT_EQ(home.List(), (Names{"MARLIX.RAN"}));
  }
}
#endif

}  // namespace
