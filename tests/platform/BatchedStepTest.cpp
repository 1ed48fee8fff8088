// A step's outputs held and settled together: stopped at every primitive of
// a batch of several compiled files and random pairs (replacing some, new
// ones besides), every file is its old or its new self and every pair both
// old or both new once the next run has started; with the program's own
// signal handling not even a temporary file stays. The old files a changed
// batch replaces are let go. And a home of many sources compiles under a
// small limit of open files.
#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "HostSeam.h"
#include "TestHome.h"
#include "chartables/CharTables.h"
#include "platform/HostContract.h"
#include "platform/RunHost.h"
#include "random/RandomSystem.h"

#if defined(__SANITIZE_ADDRESS__)
#define BATCHED_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BATCHED_TEST_SANITIZED 1
#endif
#endif

namespace {

#ifdef BATCHED_TEST_SANITIZED
constexpr bool kSanitized = true;  // the sanitizer reserves more address space than the limit here
#else
constexpr bool kSanitized = false;
#endif

using Files = std::map<std::string, std::string>;

const char* const kTables[] = {"A", "B", "C"};  // C is new
const char* const kPairs[] = {"P", "Q", "R"};    // R is new

void TablesAndRandomSystem(const RunContext& run) {
  CompileCharsetTables(run);
  CompileRandomSystem(run);
}

// A charset table that names its second character set.
std::string Table(const std::string& name) { return "1\n0\n2\nIBMPC\n" + name + "\nC\n"; }

void WriteOldSources(const TempHome& home) {
  for (const char* name : {"A", "B"}) home.Write(std::string(name) + ".CHS", Table("OLD"));
  for (const char* name : {"P", "Q"}) home.Write(std::string(name) + ".RAN", "G\n- old\n");
}

void WriteNewSources(const TempHome& home) {
  for (const char* name : kTables) home.Write(std::string(name) + ".CHS", Table(std::string("NEW-") + name));
  for (const char* name : kPairs) home.Write(std::string(name) + ".RAN", std::string("G\n- new ") + name + "\nH\n- more\n");
}

// The compiled files of the home ("" for one that is missing).
Files Outputs(const TempHome& home) {
  Files files;
  for (const char* name : kTables) files[std::string(name) + ".CHX"] = home.Read(std::string(name) + ".CHX");
  for (const char* name : kPairs) {
    for (const char* extension : {".RLN", ".RDX"}) files[name + std::string(extension)] = home.Read(name + std::string(extension));
  }
  return files;
}

bool AnyHiddenFile(const TempHome& home) {
  for (const std::string& name : home.List()) {
    if (name.rfind(".velquist-", 0) == 0) return true;
  }
  return false;
}

// The hook of the child: at the stopAt-th primitive, stopSignal is raised.
int primitivesMade = 0;
int stopAt = 0;
int stopSignal = SIGKILL;
int StopAtPrimitive(std::string_view, const std::string&) {
  if (++primitivesMade == stopAt) raise(stopSignal);
  return 0;
}

// Compiles the tables and random sources of home, all held in one batch, in
// a child that stops itself at primitive number call; true when it was
// stopped, false when the compile ran to its end first.
bool CompileStoppedAt(const TempHome& home, int call, int signal) {
  primitivesMade = 0;
  stopAt = call;
  stopSignal = signal;
  return RunStepInChild(home, TablesAndRandomSystem, StopAtPrimitive, signal, signal != SIGKILL);
}

// The batch's files are flushed at once (through io_uring, or on threads
// where the kernel refuses it) on a disk, one after another on tmpfs: each
// way is stopped at every primitive.
struct FlushWay {
  const char* what;
  const char* temporaryDirectory;  // of the homes; null: the usual one
  bool threads;
};
const FlushWay kFlushWays[] = {
    {"disk, the system's way of flushing at once", nullptr, false},
    {"disk, flushed on threads", nullptr, true},
    {"tmpfs", "/dev/shm", false},
};

void StopAtEveryPrimitive();

TEST(BatchedStep, StoppedAtEveryPrimitiveEachFileIsOldOrNewAndEachPairWhole) {
  const char* usual = std::getenv("TMPDIR");
  const std::string kept = usual == nullptr ? "" : usual;
  for (const FlushWay& way : kFlushWays) {
    SCOPED_TRACE(way.what);
    if (way.temporaryDirectory != nullptr) {
      if (!std::filesystem::is_directory(way.temporaryDirectory)) continue;
      setenv("TMPDIR", way.temporaryDirectory, 1);
    }
    FlushOnThreadsOnly(way.threads);
    StopAtEveryPrimitive();
    FlushOnThreadsOnly(false);
    if (usual == nullptr) unsetenv("TMPDIR");
    else setenv("TMPDIR", kept.c_str(), 1);
  }
}

void StopAtEveryPrimitive() {
  Files before, fresh;
  {
    TempHome home;
    WriteOldSources(home);
    RunInHome(home, TablesAndRandomSystem);
    before = Outputs(home);
    WriteNewSources(home);
    RunInHome(home, TablesAndRandomSystem);
    fresh = Outputs(home);
  }
  for (const auto& [name, bytes] : fresh) EXPECT_NE(bytes, before[name]) << name;
  for (int signal : {SIGKILL, SIGTERM}) {
    SCOPED_TRACE(signal == SIGKILL ? "killed" : "terminated");
    int stops = 0, mixed = 0, parted = 0;
    for (int call = 1;; ++call) {
      SCOPED_TRACE(call);
      TempHome home;
      WriteOldSources(home);
      RunInHome(home, TablesAndRandomSystem);
      WriteNewSources(home);
      if (!CompileStoppedAt(home, call, signal)) break;
      ++stops;
      Files stopped = Outputs(home);
      bool anyOld = false, anyNew = false;
      for (const char* name : {"A.CHX", "B.CHX"}) {
        anyOld = anyOld || stopped[name] == before[name];
        anyNew = anyNew || stopped[name] == fresh[name];
      }
      if (anyOld && anyNew) ++mixed;
      for (const char* name : kPairs) {
        const std::string texts = name + std::string(".RLN"), index = name + std::string(".RDX");
        if ((stopped[texts] == fresh[texts]) != (stopped[index] == fresh[index])) ++parted;
      }
      if (signal == SIGKILL) {
        EXPECT_EQ(SettleAsTheNextRun(home), "");
        EXPECT_FALSE(RunFailed());
      }
      EXPECT_FALSE(AnyHiddenFile(home)) << "no temporary file, backup or record stays";
      Files now = Outputs(home);
      for (const char* name : kTables) {
        const std::string file = name + std::string(".CHX");
        EXPECT_TRUE(now[file] == before[file] || now[file] == fresh[file]) << file << " half written";
      }
      for (const char* name : kPairs) {
        const std::string texts = name + std::string(".RLN"), index = name + std::string(".RDX");
        const bool old = now[texts] == before[texts] && now[index] == before[index];
        const bool renewed = now[texts] == fresh[texts] && now[index] == fresh[index];
        EXPECT_TRUE(old || renewed) << name << " a parted pair";
      }
    }
    EXPECT_GT(stops, 20);
    if (signal == SIGKILL) {
      EXPECT_GT(mixed, 0) << "never killed between the renames of a batch";
      EXPECT_GT(parted, 0) << "never killed between the two renames of a pair";
    } else {
      EXPECT_EQ(mixed, 0) << "the renames of a batch wait for no signal that can be caught";
    }
  }
}

// A rename that fails in the middle of a batch: that file alone keeps its
// old self and is named, with the reason; the others are in place, and
// --verbose names only those, once they are (a file left unchanged at
// once).
const char* failingRenameOf = "";
int FailRenameOf(std::string_view call, const std::string& path) {
  const bool fails =
      KindOfCall(call) == CallKind::Rename && path.size() >= 6 && path.compare(path.size() - 6, 6, failingRenameOf) == 0;
  return fails ? InputOutputErrorCode() : 0;
}

TEST(BatchedStep, AFileThatCannotBeRenamedKeepsItsOldSelfAndTheOthersGoIn) {
  TempHome home;
  for (const char* name : kTables) home.Write(std::string(name) + ".CHS", Table("OLD"));
  RunInHome(home, CompileCharsetTables);
  const std::string old = home.Read("B.CHX");
  for (const char* name : {"A", "B"}) home.Write(std::string(name) + ".CHS", Table("NEW"));
  RunOptions options;
  options.quiet = true;
  options.verbose = true;
  failingRenameOf = "/B.CHX";
  SetSystemCallFault(FailRenameOf);
  const std::string console = RunInHome(home, CompileCharsetTables, options);
  SetSystemCallFault(nullptr);
  EXPECT_EQ(console, "  C.CHX: 256 entries, unchanged\n  Cannot write " + home.File("B.CHX") + ": " +
                         std::strerror(InputOutputErrorCode()) + "\n  A.CHX: 256 entries, written\n");
  EXPECT_TRUE(RunFailed());
  EXPECT_EQ(home.Read("B.CHX"), old);
  EXPECT_NE(home.Read("A.CHX"), old);
  EXPECT_EQ(home.Read("C.CHX"), old);
  EXPECT_FALSE(AnyHiddenFile(home));
  ResetRunStatus();
}

// The old files that a changed batch replaces are held through its renames
// on a disk and let go together: no descriptor stays open after the step,
// and where none can be held (each refused) the same files are written. A
// hold is an opening that opens nothing (O_PATH), which only a stand-in of
// openat tells from the others.
int keptOldFiles = 0;
int refusedKeep = 0;
int OpenAtCountingHolds(int directory, const char* name, int flags, mode_t mode) {
  if ((flags & O_PATH) != 0) {
    ++keptOldFiles;
    if (refusedKeep != 0) {
      errno = refusedKeep;
      return -1;
    }
  }
  return openat(directory, name, flags, mode);
}

std::size_t OpenDescriptors() {
  std::size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++count;
  }
  return count;
}

TEST(BatchedStep, TheOldFilesOfAChangedBatchAreLetGoAndNoneHeldChangesNothing) {
  Files fresh;
  for (int refused : {0, EMFILE}) {
    SCOPED_TRACE(refused);
    TempHome home;
    WriteOldSources(home);
    RunInHome(home, TablesAndRandomSystem);
    WriteNewSources(home);
    const std::size_t open = OpenDescriptors();
    keptOldFiles = 0;
    refusedKeep = refused;
    SetSystemCall("openat", reinterpret_cast<AnySystemCall>(OpenAtCountingHolds));
    RunInHome(home, TablesAndRandomSystem);
    SetSystemCall("openat", nullptr);
    EXPECT_EQ(OpenDescriptors(), open);
    EXPECT_FALSE(RunFailed());
    EXPECT_FALSE(AnyHiddenFile(home));
    struct statfs system {};
    const bool inMemory = statfs(home.path.c_str(), &system) == 0 && system.f_type == TMPFS_MAGIC;
    EXPECT_EQ(keptOldFiles, inMemory ? 0 : 6) << "A.CHX, B.CHX and the two files of P and of Q";
    if (fresh.empty()) fresh = Outputs(home);
    EXPECT_EQ(Outputs(home), fresh);
  }
  for (const auto& [name, bytes] : fresh) EXPECT_FALSE(bytes.empty()) << name;
}

// 20,000 sources, more than the open files allowed: the batch is settled
// before it holds more than the limit leaves.
TEST(BatchedStep, ManySourcesCompileUnderASmallLimitOfOpenFiles) {
  TempHome home;
  constexpr int kSources = 20000;
  for (int source = 0; source < kSources; ++source) home.Write("T" + std::to_string(source) + ".CHS", "Name\nx\n");
  home.Write("P.RAN", "G\n- a\n");
  home.Write("Q.RAN", "G\n- b\n");
  ProgramOptions options;
  options.arguments = {"-q", home.path};
  options.openFileLimit = 256;
  options.captureErrors = true;
  ProgramResult result = RunProgram(options);
  EXPECT_EQ(result.exitCode, 0) << result.output << result.errors;
  EXPECT_EQ(result.output, "");
  const std::vector<std::string> names = home.List();
  EXPECT_EQ(names.size(), 2u * kSources + 6);
  const std::string first = home.Read("T0.CHX");
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(home.Read("T19999.CHX"), first);
  EXPECT_FALSE(home.Read("Q.RDX").empty());
  EXPECT_FALSE(AnyHiddenFile(home));
}

// Each step lets go of every source it has read: 40 sources of one kind,
// given as operands, compile under a limit of 24 open files.
TEST(BatchedStep, FortySourcesOfEachKindCompileUnderALimitOf24OpenFiles) {
  const struct {
    const char* source;
    const char* bytes;
    std::vector<const char*> compiled;
  } kinds[] = {
      {"CHS", "Name\nx\n", {"CHX"}},
      {"ESC", "Name\nae x\n", {"ESX"}},
      {"LNG", "ST_ImportFile Import\n", {"LNX"}},
      {"KEY", "F1 Help\n", {"KBD"}},
      {"RAN", "G\n- a\n", {"RLN", "RDX"}},
      {"HLP", "*B 1,One\r\nText\r\n*E\r\n", {"HLX"}},
  };
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.source);
    TempHome home;
    ProgramOptions options;
    options.workingDirectory = home.path;
    options.setMarlix = false;
    options.arguments = {"-q"};
    for (int source = 1; source <= 40; ++source) {
      const std::string name = "S" + std::to_string(source) + "." + kind.source;
      home.Write(name, kind.bytes);
      options.arguments.push_back(name);
    }
    options.openFileLimit = 24;
    options.captureErrors = true;
    ProgramResult result = RunProgram(options);
    EXPECT_EQ(result.exitCode, 0) << result.output << result.errors;
    EXPECT_EQ(result.output, "");
    for (const char* extension : kind.compiled) {
      for (int source = 1; source <= 40; ++source) {
        EXPECT_TRUE(home.Exists("S" + std::to_string(source) + "." + extension)) << source << " " << extension;
      }
    }
  }
}

// Memory that does not grow with the number of sources: 100,000 table
// sources, and 100,000 random sources, compile, first and unchanged, in
// 32 MB of address space (a build that took new buffers for each source
// needed more than 96 MB for 10,000; one whose index was a tree of names
// took 41 to 44 MB of resident memory for 100,000 random sources). On a
// file system held in memory, where 100,000 files cost no flushes; 10,000
// where there is none. And a run that finds no memory says so and exits
// with 1, never aborts, and leaves no temporary file: the compiled help file
// that -o - holds in memory when its warnings are asked for (two readings
// and a rewind), larger than the limit. Without them it is streamed, and
// goes out whole.
void ManySourcesCompileInAFixedMemory(const char* extension, const std::string& bytes, std::size_t outputs) {
  const std::string parent = MemoryFileSystem();
  const int count = parent.empty() ? 10000 : 100000;
  std::unique_ptr<TempHome> made = parent.empty() ? std::make_unique<TempHome>() : std::make_unique<TempHome>(parent);
  const TempHome& home = *made;
  for (int source = 0; source < count; ++source) home.Write("S" + std::to_string(source) + extension, bytes);
  ProgramOptions options;
  options.arguments = {"-q", home.path};
  options.addressSpaceLimit = 32l << 20;
  options.captureErrors = true;
  for (const char* run : {"first run", "unchanged"}) {
    SCOPED_TRACE(run);
    ProgramResult result = RunProgram(options);
    EXPECT_EQ(result.exitCode, 0) << result.output << result.errors;
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(home.List().size(), (1 + outputs) * count);
  }
}

TEST(BatchedStep, ManyTableSourcesCompileInAFixedMemory) {
  if (kSanitized) GTEST_SKIP() << "the sanitizer reserves more address space than the limit";
  ManySourcesCompileInAFixedMemory(".CHS", "Name\nx\n", 1);
}

TEST(BatchedStep, ManyRandomSourcesCompileInAFixedMemory) {
  if (kSanitized) GTEST_SKIP() << "the sanitizer reserves more address space than the limit";
  ManySourcesCompileInAFixedMemory(".RAN", "G\n- a\n", 2);
}

TEST(BatchedStep, NoMemoryIsAFailure) {
  if (kSanitized) GTEST_SKIP() << "the sanitizer reserves more address space than the limit";
  ProgramOptions options;
  options.addressSpaceLimit = 32l << 20;
  options.captureErrors = true;
  TempHome large;
  std::string help;
  for (int block = 0; block < 600; ++block) help += "*B 1,Block\r\n" + std::string(64 * 1024, 'h') + "\r\n*E\r\n";
  large.Write("MARLIX.HLP", help);
  options.arguments = {"-W", "-o", "-", large.File("MARLIX.HLP")};
  ProgramResult result = RunProgram(options);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.errors.find("Not enough memory"), std::string::npos) << result.errors;
  EXPECT_FALSE(AnyHiddenFile(large));
  options.arguments = {"-o", "-", large.File("MARLIX.HLP")};
  result = RunProgram(options);
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_EQ(result.output.size(), 4 + 36 * 601 + 4 + help.size());
  EXPECT_EQ(result.output.substr(result.output.size() - help.size()), help);
}

// A help source of more blocks than its index could hold in memory (600,000
// blocks: an index of 21.6 MB) compiles in 16 MB of address space, to
// standard output and to a file: the index is set aside and read back (a
// build that held it whole said "Not enough memory" and exited 1).
TEST(BatchedStep, AHelpSourceOfManyBlocksCompilesInAFixedMemory) {
  if (kSanitized) GTEST_SKIP() << "the sanitizer reserves more address space than the limit";
  constexpr std::size_t kBlocks = 600000;
  TempHome home;
  std::string help;
  for (std::size_t block = 0; block < kBlocks; ++block) help += "*B 7,Topic\r\n*E\r\n";
  home.Write("MARLIX.HLP", help);
  const std::size_t size = 4 + 36 * (kBlocks + 1) + 4 + help.size();
  ProgramOptions options;
  options.addressSpaceLimit = 16l << 20;
  options.captureErrors = true;
  options.arguments = {"-q", "-o", "-", home.File("MARLIX.HLP")};
  ProgramResult result = RunProgram(options);
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  ASSERT_EQ(result.output.size(), size);
  EXPECT_EQ(result.output.substr(size - help.size()), help);
  EXPECT_EQ(ReadU32(result.output, 4 + 36 * (kBlocks - 1) + 32), size - help.size() + 16 * kBlocks - 4);
  const std::string streamed = result.output;
  options.arguments = {"-q", "-o", home.File("OUT.HLX"), home.File("MARLIX.HLP")};
  result = RunProgram(options);
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_TRUE(home.Read("OUT.HLX") == streamed);
}

}  // namespace
