// A compiled file whose new bytes equal the old ones is left as it is (the
// same file, its time untouched); any change of its bytes replaces it, and a
// pair of which one file changes is replaced both. A file that only looks the
// same (a link to such bytes, one with the setuid bit) is replaced as before.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "HostSeam.h"
#include "TestHome.h"
#include "chartables/CharTables.h"
#include "help/HelpFile.h"
#include "keyboard/Keyboard.h"
#include "language/Language.h"
#include "platform/HostContract.h"
#include "platform/RunHost.h"
#include "random/RandomSystem.h"

#ifndef _WIN32
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

const std::string kHelp = "*B 1,Intro\r\nSome text\r\n*E\r\n";
const std::string kRandom = "Greeting\n- Hello\n- Hi there\n";

// What tells a file that stayed from one that replaced it: its time (set an
// hour back before the run, so that any replacement shows) and, on POSIX,
// its inode.
struct Identity {
  fs::file_time_type modified;
  unsigned long long inode = 0;
  bool operator==(const Identity&) const = default;
};

Identity IdentityOf(const TempHome& home, const std::string& name) {
  Identity identity{fs::last_write_time(HostFsPath(home.File(name)))};
#ifndef _WIN32
  struct stat info;
  if (lstat(home.File(name).c_str(), &info) == 0) identity.inode = info.st_ino;
#endif
  return identity;
}

// Sets the files an hour back and gives their identities.
std::vector<Identity> Aged(const TempHome& home, const std::vector<std::string>& names) {
  std::vector<Identity> identities;
  for (const std::string& name : names) {
    fs::path path = HostFsPath(home.File(name));
    fs::last_write_time(path, fs::last_write_time(path) - std::chrono::hours(1));
    identities.push_back(IdentityOf(home, name));
  }
  return identities;
}

std::vector<Identity> Identities(const TempHome& home, const std::vector<std::string>& names) {
  std::vector<Identity> identities;
  for (const std::string& name : names) identities.push_back(IdentityOf(home, name));
  return identities;
}

// A compiled file that lies whole in the output's buffer, and one of several
// buffers that is written out and read back to be compared.
TEST(UnchangedOutput, AnUnchangedFileStaysAndAChangedOneIsReplaced) {
  const std::string large = "*B 1,Large\r\n" + std::string(200 * 1024, 't') + "\r\n*E\r\n";
  for (const std::string& source : {kHelp, large}) {
    SCOPED_TRACE(source.size());
    TempHome home;
    home.Write("MARLIX.HLP", source);
    RunInHome(home, CompileHelpFile);
    const std::string compiled = home.Read("MARLIX.HLX");
    auto before = Aged(home, {"MARLIX.HLX"});

    EXPECT_EQ(RunInHome(home, CompileHelpFile), "\nProcessing Help File.");
    EXPECT_TRUE(LastCommitUnchanged());
    EXPECT_FALSE(RunFailed());
    EXPECT_EQ(Identities(home, {"MARLIX.HLX"}), before) << "the same file, its time untouched";
    EXPECT_EQ(home.Read("MARLIX.HLX"), compiled);
    EXPECT_EQ(home.List(), (std::vector<std::string>{"MARLIX.HLP", "MARLIX.HLX"})) << "no temporary file stays";

    // The last text byte differs (the same size), then the size.
    std::string oneByte = source;
    oneByte[oneByte.size() - 7] = 'x';  // the last "t"
    for (const std::string& changed : {oneByte, source + source}) {
      home.Write("MARLIX.HLP", changed);
      before = Aged(home, {"MARLIX.HLX"});
      RunInHome(home, CompileHelpFile);
      EXPECT_FALSE(LastCommitUnchanged());
      EXPECT_NE(Identities(home, {"MARLIX.HLX"}), before);
      EXPECT_NE(home.Read("MARLIX.HLX"), compiled);
    }
  }
}

// Every kind of source, a help file and a random system of several
// buffers among them: compiled again unchanged, the run makes no file and
// writes nothing (so a home that cannot be written, as a failing creation
// stands for, fails no run that leaves it as it is); a source changed only
// far into its bytes gives the very bytes of a first compile.
int filesMade = 0, writes = 0;
bool creationFails = false;
int CountWrites(std::string_view call, const std::string&) {
  if (KindOfCall(call) == CallKind::Write) ++writes;
  return 0;
}
int CountCreations(const std::string&) {
  ++filesMade;
  return creationFails ? InputOutputErrorCode() : 0;
}
void CountTheWrites(bool count) {
  SetSystemCallFault(count ? CountWrites : nullptr);
  SetCreationFault(count ? CountCreations : nullptr);
}

void EveryCompiler(const RunContext& run) {
  CompileCharsetTables(run);
  CompileEscapeTables(run);
  CompileLanguage(run);
  CompileKeyboard(run);
  CompileRandomSystem(run);
  CompileHelpFile(run);
}

std::string LargeHelp(char last) {
  std::string help;
  for (int block = 0; block < 40; ++block)
    help += "*B " + std::to_string(block) + ",Block\r\n" + std::string(9000, 'h') + "\r\n*E\r\nbetween\r\n";
  help[help.size() - 20] = last;
  return help;
}

std::string LargeRandom(char last) {
  std::string random = "Group\n";
  for (int item = 0; item < 30000; ++item) random += "- item " + std::to_string(item) + "\n";
  random[random.size() - 2] = last;
  return random;
}

TEST(UnchangedOutput, AnUnchangedRunMakesNothingAndALateChangeGivesAFirstCompilesBytes) {
  const std::vector<std::string> outputs = {"T.CHX", "E.ESX", "MARLIX.LNX", "MARLIX.KBD", "MARLIX.RLN", "MARLIX.RDX",
                                            "MARLIX.HLX"};
  auto fill = [](const TempHome& home, char last) {
    home.Write("T.CHS", "1\n0\n2\nIBMPC\nLATIN-1\n");
    home.Write("E.ESC", "1\n0\n2\n");
    home.Write("MARLIX.LNG", "ST_ImportFile \"Import\"\n");
    home.Write("MARLIX.KEY", "F1 ReadAskExit\n");
    home.Write("MARLIX.RAN", LargeRandom(last));
    home.Write("MARLIX.HLP", LargeHelp(last));
  };
  TempHome home, fresh;
  fill(home, '0');
  RunInHome(home, EveryCompiler);
  ASSERT_FALSE(RunFailed());
  ASSERT_GT(home.Read("MARLIX.RLN").size(), 300000u);
  const auto before = Aged(home, outputs);

  filesMade = writes = 0;
  creationFails = true;
  CountTheWrites(true);
  RunInHome(home, EveryCompiler);
  CountTheWrites(false);
  creationFails = false;
  EXPECT_FALSE(RunFailed());
  EXPECT_EQ(filesMade, 0);
  EXPECT_EQ(writes, 0);
  EXPECT_EQ(Identities(home, outputs), before);

  // The last item and the last help block differ: a file is made for each
  // of the three outputs they change, and every one holds what a first
  // compile writes; and the pair's record.
  fill(home, '9');
  fill(fresh, '9');
  RunInHome(fresh, EveryCompiler);
  filesMade = writes = 0;
  CountTheWrites(true);
  RunInHome(home, EveryCompiler);
  CountTheWrites(false);
  EXPECT_FALSE(RunFailed());
  EXPECT_EQ(filesMade, 4);
  for (const std::string& name : outputs) EXPECT_EQ(home.Read(name), fresh.Read(name)) << name;
  EXPECT_EQ(home.List(), fresh.List());

  // The same, with the help file's warnings (two readings and a rewind).
  fill(home, '7');
  fill(fresh, '7');
  RunOptions warnings;
  warnings.warnings = true;
  RunInHome(fresh, CompileHelpFile, warnings);
  RunInHome(home, CompileHelpFile, warnings);
  EXPECT_EQ(home.Read("MARLIX.HLX"), fresh.Read("MARLIX.HLX"));
  EXPECT_EQ(home.List(), fresh.List());
}

TEST(UnchangedOutput, APairStaysOnlyWhenBothFilesAreUnchanged) {
  const std::vector<std::string> pair = {"MARLIX.RLN", "MARLIX.RDX"};
  const struct {
    const char* what;
    std::string source;
    bool unchanged;
  } cases[] = {
      {"the same source", kRandom, true},
      {"only the texts change (same offsets)", "Greeting\n- Howdy\n- Hi there\n", false},
      {"only the index changes (a name)", "Greetinh\n- Hello\n- Hi there\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempHome home;
    home.Write("MARLIX.RAN", kRandom);
    RunInHome(home, CompileRandomSystem);
    auto before = Aged(home, pair);
    home.Write("MARLIX.RAN", c.source);
    EXPECT_EQ(RunInHome(home, CompileRandomSystem), "\nProcessing Random System.");
    EXPECT_EQ(LastCommitUnchanged(), c.unchanged);
    auto after = Identities(home, pair);
    EXPECT_EQ(after[0] == before[0], c.unchanged) << pair[0];
    EXPECT_EQ(after[1] == before[1], c.unchanged) << pair[1];
    EXPECT_EQ(home.List(), (std::vector<std::string>{"MARLIX.RAN", "MARLIX.RDX", "MARLIX.RLN"}));
  }
}

// A check compares as a run does: an unchanged compiled file is told so,
// and a changed source's is not; nothing is touched either way.
TEST(UnchangedOutput, CheckModeTellsUnchangedAsARunWould) {
  TempHome home;
  home.Write("MARLIX.HLP", kHelp);
  RunInHome(home, CompileHelpFile);
  const auto before = home.Snapshot();
  RunOptions check;
  check.check = true;
  RunInHome(home, CompileHelpFile, check);
  EXPECT_TRUE(LastCommitUnchanged());
  EXPECT_EQ(home.Snapshot(), before);
  home.Write("MARLIX.HLP", "*B 1,Intro\r\nOther text\r\n*E\r\n");
  const auto changed = home.Snapshot();
  RunInHome(home, CompileHelpFile, check);
  EXPECT_FALSE(LastCommitUnchanged());
  EXPECT_EQ(home.Snapshot(), changed);
}

#ifndef _WIN32

TEST(UnchangedOutput, TheSameBytesInAFileAReplacementWouldChangeAreReplaced) {
  const struct {
    const char* what;
    void (*make)(const TempHome& home, const std::string& bytes);
  } cases[] = {
      {"a symbolic link to the same bytes",
       [](const TempHome& home, const std::string& bytes) {
         home.Write("target", bytes);
         fs::create_symlink("target", home.File("MARLIX.HLX"));
       }},
      {"a file with the setuid bit",
       [](const TempHome& home, const std::string& bytes) {
         home.Write("MARLIX.HLX", bytes);
         chmod(home.File("MARLIX.HLX").c_str(), 04644);
       }},
  };
  std::string compiled;
  {
    TempHome scratch;
    scratch.Write("MARLIX.HLP", kHelp);
    RunInHome(scratch, CompileHelpFile);
    compiled = scratch.Read("MARLIX.HLX");
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempHome home;
    home.Write("MARLIX.HLP", kHelp);
    c.make(home, compiled);
    RunInHome(home, CompileHelpFile);
    EXPECT_FALSE(LastCommitUnchanged());
    struct stat info;
    ASSERT_EQ(lstat(home.File("MARLIX.HLX").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 07000, 0u);
    EXPECT_EQ(home.Read("MARLIX.HLX"), compiled);
  }
}

TEST(UnchangedOutput, AFileOfAGroupTheUserIsNoMemberOfIsReplacedThoughItsBytesAreTheSame) {
  // A replacement would have the user's group and no group bits: the same
  // bytes under another group and mode are no unchanged file.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as a second user of chosen groups";
  constexpr uid_t kUser = 65534;
  constexpr gid_t kShared = 4243;
  std::string compiled;
  {
    TempHome scratch;
    scratch.Write("MARLIX.HLP", kHelp);
    RunInHome(scratch, CompileHelpFile);
    compiled = scratch.Read("MARLIX.HLX");
  }
  for (bool member : {true, false}) {
    SCOPED_TRACE(member ? "a member of the group" : "no member");
    TempHome home;
    ASSERT_EQ(chmod(home.path.c_str(), 0777), 0);
    home.Write("MARLIX.HLP", kHelp);
    home.Write("MARLIX.HLX", compiled);
    ASSERT_EQ(chown(home.File("MARLIX.HLX").c_str(), kUser, kShared), 0);
    ASSERT_EQ(chmod(home.File("MARLIX.HLX").c_str(), 0660), 0);
    struct stat old;
    ASSERT_EQ(lstat(home.File("MARLIX.HLX").c_str(), &old), 0);
    pid_t child = fork();
    if (child == 0) {
      std::vector<gid_t> groups;
      if (member) groups.push_back(kShared);
      if (setgroups(groups.size(), groups.data()) != 0 || setgid(kUser) != 0 || setuid(kUser) != 0) _exit(2);
      RunInHome(home, CompileHelpFile);
      _exit(RunFailed() ? 3 : LastCommitUnchanged() ? 10 : 11);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), member ? 10 : 11) << "10: left unchanged, 11: replaced";
    struct stat now;
    ASSERT_EQ(lstat(home.File("MARLIX.HLX").c_str(), &now), 0);
    EXPECT_EQ(home.Read("MARLIX.HLX"), compiled);
    EXPECT_EQ(now.st_ino == old.st_ino, member);
    EXPECT_EQ(now.st_gid, member ? kShared : kUser);
    EXPECT_EQ(now.st_mode & 07777, member ? 0660u : 0600u);
  }
}

// Killed at every primitive of a compile whose pair changes in its index
// alone, the next run finds both old files or both new ones: the text file
// of the same bytes is the old one (its inode) exactly when the index is.
int callsMade = 0;
int stopAt = 0;
int StopAtCall(std::string_view, const std::string&) {
  if (++callsMade == stopAt) raise(SIGKILL);
  return 0;
}

TEST(UnchangedOutput, KilledAtEveryCallAHalfChangedPairIsBothOldOrBothNew) {
  const std::string changed = "Greetinh\n- Hello\n- Hi there\n";
  TempHome fresh;
  fresh.Write("MARLIX.RAN", changed);
  RunInHome(fresh, CompileRandomSystem);
  const std::string newTexts = fresh.Read("MARLIX.RLN"), newIndex = fresh.Read("MARLIX.RDX");
  int killed = 0;
  for (int call = 1;; ++call) {
    SCOPED_TRACE(call);
    TempHome home;
    home.Write("MARLIX.RAN", kRandom);
    RunInHome(home, CompileRandomSystem);
    const std::string oldIndex = home.Read("MARLIX.RDX");
    const Identity oldTexts = IdentityOf(home, "MARLIX.RLN");
    home.Write("MARLIX.RAN", changed);
    callsMade = 0;
    stopAt = call;
    if (!RunStepInChild(home, CompileRandomSystem, StopAtCall, SIGKILL)) break;
    ++killed;
    EXPECT_EQ(SettleAsTheNextRun(home), "");
    EXPECT_FALSE(RunFailed());
    EXPECT_EQ(home.Read("MARLIX.RLN"), newTexts) << "the text file's bytes are the same in both pairs";
    std::string index = home.Read("MARLIX.RDX");
    EXPECT_TRUE(index == oldIndex || index == newIndex);
    EXPECT_EQ(IdentityOf(home, "MARLIX.RLN").inode == oldTexts.inode, index == oldIndex) << "a parted pair";
    EXPECT_EQ(home.List(), (std::vector<std::string>{"MARLIX.RAN", "MARLIX.RDX", "MARLIX.RLN"}));
  }
  EXPECT_GT(killed, 10);
}

#endif

}  // namespace
