// A home that another user may write (a sticky shared directory, a group
// home): the recovery at the start of a run settles only a pair record that
// this user's runs wrote and that names the pair's own files; anything else
// is passed over with one line, stays, and fails neither this run nor later
// ones, whose pairs are still replaced. The cleanup of dead runs' temporary
// files removes only this user's regular files, and the record is made
// readable by its owner alone.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "HostSeam.h"
#include "TestHome.h"
#include "driver/Driver.h"
#include "platform/RunHost.h"
#include "platform/HostContract.h"
#include "chartables/CharTables.h"
#include "random/RandomSystem.h"

namespace fs = std::filesystem;

namespace {

using Names = std::vector<std::string>;

constexpr int kNobody = 65534;  // the second user of the shared home
const std::string kSource = "Greeting\n- Hello\n- Hi there\n";
const std::string kVictimsText = "the victim's own file";
const std::string kAttackersText = "the attacker's text";

// A complete record of the pair journal naming these five files.
std::string Record(const std::string& firstTemporary, const std::string& firstName, const std::string& backup,
                   const std::string& secondTemporary, const std::string& secondName) {
  std::string record = "velquist pair 1\n";
  for (const std::string& field : {firstTemporary, firstName, backup, secondTemporary, secondName}) {
    record += field;
    record.push_back('\0');
  }
  return record + "end\n";
}

// The record of the attack: undoing "the first rename" deletes the
// file it names, since the second temporary file is there.
std::string DeletingRecord(const std::string& victim) {
  return Record(".velquist-AAAAAA", victim, "", ".velquist-BBBBBB", "X.RDX");
}

// A record whose backup goes back over MARLIX.RLN (the second temporary file
// is there, the first is not).
std::string PuttingBackRecord() {
  return Record(".velquist-AAAAAA", "MARLIX.RLN", ".velquist-CCCCCC", ".velquist-BBBBBB", "MARLIX.RDX");
}

void GiveToNobody(const TempHome& home, const std::string& name) {
  ASSERT_EQ(lchown(home.File(name).c_str(), kNobody, kNobody), 0) << name;
}

std::string PassedOver(const TempHome& home, const std::string& why) {
  return "\n  Passed over " + home.File(".velquist-journal") + ", " + why + ": nothing was settled";
}

struct PlantedCase {
  const char* what;
  bool needsRoot;  // files of a second user
  std::function<void(const TempHome&)> plant;
  const char* why;
};

const std::vector<PlantedCase>& PlantedCases() {
  static const std::vector<PlantedCase> cases = {
      {"another user's record in a sticky home", true,
       [](const TempHome& home) {
         home.Write(".velquist-journal", DeletingRecord("NOTES.TXT"));
         home.Write(".velquist-BBBBBB", "");
         GiveToNobody(home, ".velquist-journal");
         GiveToNobody(home, ".velquist-BBBBBB");
       },
       "which another user wrote"},
      {"a fifo", false, [](const TempHome& home) { ASSERT_TRUE(MakeNamedPipe(home.File(".velquist-journal"))); },
       "which is no regular file"},
      {"a directory", false, [](const TempHome& home) { fs::create_directory(home.File(".velquist-journal")); },
       "which is no regular file"},
      {"a symbolic link to a record", false,
       [](const TempHome& home) {
         home.Write("record", DeletingRecord("NOTES.TXT"));
         home.Write(".velquist-BBBBBB", "");
         fs::create_symlink("record", home.File(".velquist-journal"));
       },
       "which is a symbolic link"},
      {"a record that others may write", false,
       [](const TempHome& home) {
         home.Write(".velquist-journal", DeletingRecord("NOTES.TXT"));
         home.Write(".velquist-BBBBBB", "");
         fs::permissions(home.File(".velquist-journal"), fs::perms(0666));
       },
       "which others may write"},
      {"a record with a second name", false,
       [](const TempHome& home) {
         home.Write(".velquist-journal", DeletingRecord("NOTES.TXT"));
         home.Write(".velquist-BBBBBB", "");
         fs::create_hard_link(home.File(".velquist-journal"), home.File("record"));
       },
       "which has other names"},
      {"a record naming a file that is no random pair's", false,
       [](const TempHome& home) {
         home.Write(".velquist-journal", DeletingRecord("NOTES.TXT"));
         home.Write(".velquist-BBBBBB", "");
       },
       "which names other files than a random pair's"},
      {"a record naming the language file", false,
       [](const TempHome& home) {
         home.Write(".velquist-journal",
                    Record(".velquist-AAAAAA", "MARLIX.LNG", "", ".velquist-BBBBBB", "MARLIX.RDX"));
         home.Write(".velquist-BBBBBB", "");
       },
       "which names other files than a random pair's"},
      {"a record naming a pair of two bases", false,
       [](const TempHome& home) {
         home.Write(".velquist-journal", Record(".velquist-AAAAAA", "A.RLN", "", ".velquist-BBBBBB", "B.RDX"));
         home.Write(".velquist-BBBBBB", "");
       },
       "which names other files than a random pair's"},
      {"a backup that is a symbolic link", false,
       [](const TempHome& home) {
         home.Write(".velquist-journal", PuttingBackRecord());
         home.Write(".velquist-BBBBBB", "");
         home.Write("elsewhere", kAttackersText);
         fs::create_symlink("elsewhere", home.File(".velquist-CCCCCC"));
       },
       "which names files that this user's runs did not make"},
      {"a backup with a name elsewhere", false,
       [](const TempHome& home) {
         home.Write(".velquist-journal", PuttingBackRecord());
         home.Write(".velquist-BBBBBB", "");
         home.Write("elsewhere", kAttackersText);
         fs::create_hard_link(home.File("elsewhere"), home.File(".velquist-CCCCCC"));
       },
       "which names files that this user's runs did not make"},
      {"another user's backup", true,
       [](const TempHome& home) {
         home.Write(".velquist-journal", PuttingBackRecord());
         home.Write(".velquist-BBBBBB", "");
         home.Write(".velquist-CCCCCC", kAttackersText);
         GiveToNobody(home, ".velquist-CCCCCC");
       },
       "which names files that this user's runs did not make"},
      {"another user's temporary file", true,
       [](const TempHome& home) {
         home.Write(".velquist-journal",
                    Record(".velquist-AAAAAA", "MARLIX.RLN", "", ".velquist-BBBBBB", "MARLIX.RDX"));
         home.Write(".velquist-BBBBBB", "");
         GiveToNobody(home, ".velquist-BBBBBB");
       },
       "which names files that this user's runs did not make"},
  };
  return cases;
}

TEST(SharedHome, APlantedRecordIsPassedOverAndLeftAsItIs) {
  for (const PlantedCase& c : PlantedCases()) {
    SCOPED_TRACE(c.what);
    if (c.needsRoot && !RunningAsRoot()) {
      std::printf("skipped \"%s\": needs root to give files to a second user\n", c.what);
      continue;
    }
    TempHome home;
    home.Write("MARLIX.RAN", kSource);
    RunInHome(home, CompileRandomSystem);
    home.Write("NOTES.TXT", kVictimsText);
    const std::string pairText = home.Read("MARLIX.RLN");
    if (c.needsRoot) {
      ASSERT_EQ(chmod(home.path.c_str(), 01777), 0);
    }
    c.plant(home);
    auto before = home.Snapshot();
    // This user's own temporary files are dead ones with the lock held, and
    // go as ever; nothing else changes.
    for (const std::string& name : home.List()) {
      struct stat info;
      if (name.size() == 16 && name.rfind(".velquist-", 0) == 0 && lstat(home.File(name).c_str(), &info) == 0 &&
          S_ISREG(info.st_mode) && info.st_uid == geteuid())
        before.erase(name);
    }
    EXPECT_EQ(SettleAsTheNextRun(home), PassedOver(home, c.why));
    EXPECT_FALSE(RunFailed());
    EXPECT_EQ(home.Snapshot(), before) << "nothing is settled, removed or replaced";
    EXPECT_EQ(home.Read("MARLIX.RLN"), pairText);
  }
}

TEST(SharedHome, APlantedRecordFailsNoRunAndThePairsAreStillReplaced) {
  // The attack through the program, twice: each run says it passed
  // the record over, compiles and replaces the pair, and succeeds.
  const bool asRoot = RunningAsRoot();
  TempHome home;
  home.Write("MARLIX.RAN", kSource);
  home.Write("NOTES.TXT", kVictimsText);
  home.Write(".velquist-journal", DeletingRecord("NOTES.TXT"));
  home.Write(".velquist-BBBBBB", "");
  if (asRoot) {
    ASSERT_EQ(chmod(home.path.c_str(), 01777), 0);
    GiveToNobody(home, ".velquist-journal");
    GiveToNobody(home, ".velquist-BBBBBB");
  } else {
    fs::permissions(home.File(".velquist-journal"), fs::perms(0666));
  }
  const std::string record = home.Read(".velquist-journal");
  for (const char* source : {"Greeting\n- Hello\n", "Farewell\n- Bye\n- See you\n"}) {
    home.Write("MARLIX.RAN", source);
    ProgramOptions options;
    options.marlix = home.path;
    options.arguments = {"--quiet"};
    ProgramResult result = RunProgram(options);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(result.output, PassedOver(home, asRoot ? "which another user wrote" : "which others may write").substr(1) + "\n");
    EXPECT_EQ(home.Read("NOTES.TXT"), kVictimsText);
    EXPECT_EQ(home.Read(".velquist-journal"), record);
    TempHome alone;
    alone.Write("MARLIX.RAN", source);
    RunInHome(alone, CompileRandomSystem);
    EXPECT_EQ(home.Read("MARLIX.RLN"), alone.Read("MARLIX.RLN"));
    EXPECT_EQ(home.Read("MARLIX.RDX"), alone.Read("MARLIX.RDX"));
  }
  Names expected = {".velquist-BBBBBB", ".velquist-journal", "MARLIX.RAN", "MARLIX.RDX", "MARLIX.RLN", "NOTES.TXT"};
  if (!asRoot) expected.erase(expected.begin());  // this user's own dead temporary file goes
  EXPECT_EQ(home.List(), expected);
}

TEST(SharedHome, TheCleanupRemovesOnlyThisUsersTemporaryFiles) {
  if (!RunningAsRoot()) GTEST_SKIP() << "needs root to give files to a second user";
  TempHome home;
  ASSERT_EQ(chmod(home.path.c_str(), 01777), 0);
  home.Write(".velquist-Mine00", "a temporary file of this user's dead run");
  home.Write(".velquist-Other0", "another user's live temporary file");
  GiveToNobody(home, ".velquist-Other0");
  EXPECT_EQ(SettleAsTheNextRun(home), "");
  EXPECT_EQ(home.List(), (Names{".velquist-Other0"}));
}

// The mode the record has while the pair's renames are made.
mode_t recordMode = 0;
std::string recordPath;
int NoteRecordMode(std::string_view call, const std::string& path) {
  struct stat info;
  if (KindOfCall(call) == CallKind::Rename && path.find(".RLN") != std::string::npos && lstat(recordPath.c_str(), &info) == 0)
    recordMode = info.st_mode & 07777;
  return 0;
}

TEST(SharedHome, TheRecordIsForItsOwnerAloneWhateverTheUmask) {
  TempHome home;
  home.Write("MARLIX.RAN", kSource);
  recordPath = home.File(".velquist-journal");
  recordMode = 0;
  mode_t mask = umask(0);
  SetSystemCallFault(NoteRecordMode);
  RunInHome(home, CompileRandomSystem);
  SetSystemCallFault(nullptr);
  umask(mask);
  EXPECT_FALSE(RunFailed());
  EXPECT_EQ(recordMode, 0600u);
  EXPECT_EQ(home.List(), (Names{"MARLIX.RAN", "MARLIX.RDX", "MARLIX.RLN"}));
}

int KillAtIndexRename(std::string_view call, const std::string& path) {
  if (KindOfCall(call) == CallKind::Rename && path.find(".RDX") != std::string::npos) raise(SIGKILL);
  return 0;
}

TEST(SharedHome, RootSettlesAUsersPairThatItsKilledRunLeft) {
  // Root gives a replaced file's owner to its new file, so the temporary
  // files and the backup of a user's pair are the user's: they are trusted
  // as the files they belong to, and the pair is given back whole.
  if (!RunningAsRoot()) GTEST_SKIP() << "needs root to replace another user's files";
  TempHome home;
  home.Write("MARLIX.RAN", kSource);
  RunInHome(home, CompileRandomSystem);
  for (const char* name : {"MARLIX.RAN", "MARLIX.RLN", "MARLIX.RDX"}) GiveToNobody(home, name);
  const std::string texts = home.Read("MARLIX.RLN"), index = home.Read("MARLIX.RDX");
  home.Write("MARLIX.RAN", "Farewell\n- Bye\n");
  pid_t child = fork();
  if (child == 0) {
    SetSystemCallFault(KillAtIndexRename);
    RunInHome(home, CompileRandomSystem);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_NE(home.Read("MARLIX.RLN"), texts) << "killed between the two renames";
  EXPECT_EQ(SettleAsTheNextRun(home), "");
  EXPECT_FALSE(RunFailed());
  EXPECT_EQ(home.Read("MARLIX.RLN"), texts);
  EXPECT_EQ(home.Read("MARLIX.RDX"), index);
  EXPECT_EQ(home.List(), (Names{"MARLIX.RAN", "MARLIX.RDX", "MARLIX.RLN"}));
  struct stat info;
  ASSERT_EQ(lstat(home.File("MARLIX.RLN").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, static_cast<uid_t>(kNobody));
}

int FailIndexRename(std::string_view call, const std::string& path) {
  return KindOfCall(call) == CallKind::Rename && path.find(".RDX") != std::string::npos ? EIO : 0;
}

TEST(SharedHome, APairReplacedWithoutARecordIsStillUndoneWhenItsSecondRenameFails) {
  // The record's name is taken by a fifo that was passed over: the pair goes
  // without a record, and a failing second rename still gives the old text
  // file back; the fifo stays.
  TempHome home;
  home.Write("MARLIX.RAN", kSource);
  RunInHome(home, CompileRandomSystem);
  const std::string texts = home.Read("MARLIX.RLN"), index = home.Read("MARLIX.RDX");
  ASSERT_TRUE(MakeNamedPipe(home.File(".velquist-journal")));
  home.Write("MARLIX.RAN", "Farewell\n- Bye\n");
  ResetRunStatus();
  ConsoleCaptureBegin();
  SetUpRun(home.path.c_str());
  EXPECT_TRUE(BeginHomeRun(CurrentRun().homeDirectory, false));
  SetSystemCallFault(FailIndexRename);
  CompileRandomSystem(CurrentRun());
  SetSystemCallFault(nullptr);
  EndHomeRun();
  ReleaseRun();
  EXPECT_EQ(ConsoleCaptureEnd(), PassedOver(home, "which is no regular file") +
                                     "\nProcessing Random System.\n  Cannot write " + home.File("MARLIX.RDX") +
                                     ": Input/output error");
  EXPECT_TRUE(RunFailed());
  EXPECT_EQ(home.Read("MARLIX.RLN"), texts);
  EXPECT_EQ(home.Read("MARLIX.RDX"), index);
  EXPECT_EQ(home.List(), (Names{".velquist-journal", "MARLIX.RAN", "MARLIX.RDX", "MARLIX.RLN"}));
}

// The home swapped for a link while a run works in it: the owner of a home
// in a sticky directory renames it away and puts a link to another user's
// private directory in its place, between two of the run's steps.
std::string swapHome, swapAway, swapTarget;
bool swapped = false;

void SwapTheHomeForALink() {
  auto swap = [] { return rename(swapHome.c_str(), swapAway.c_str()) == 0 && symlink(swapTarget.c_str(), swapHome.c_str()) == 0; };
  if (!RunningAsRoot()) {
    swapped = swap();
    return;
  }
  pid_t child = fork();  // as the home's owner, who may do this in the sticky directory
  if (child == 0) _exit(setgid(kNobody) == 0 && setuid(kNobody) == 0 && swap() ? 0 : 1);
  int status = 0;
  swapped = waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int SwapAsTheSourceIsOpened(std::string_view call, const std::string& path) {
  if (KindOfCall(call) == CallKind::Open && !swapped && path.find("T.CHS") != std::string::npos)
    SwapTheHomeForALink();
  return 0;
}

TEST(SharedHome, AHomeSwappedForALinkDuringTheRunTakesNoStepElsewhere) {
  TempHome top;
  fs::create_directory(top.File("pub"));
  fs::create_directory(top.File("pub/uhome"));
  fs::create_directory(top.File("vhome"));
  swapHome = top.File("pub/uhome");
  swapAway = top.File("pub/uhome.away");
  swapTarget = top.File("vhome");
  swapped = false;
  // Stale pair names in the home, the victim's own pair in the other place.
  top.Write("pub/uhome/T.CHS", "");
  top.Write("pub/uhome/X.RLN", "the home's stale text");
  top.Write("pub/uhome/X.RDX", "the home's stale index");
  top.Write("vhome/X.RLN", kVictimsText);
  top.Write("vhome/X.RDX", kVictimsText);
  if (RunningAsRoot()) {
    ASSERT_EQ(chmod(top.File("pub").c_str(), 01777), 0);
    for (const char* name : {"pub/uhome", "pub/uhome/T.CHS", "pub/uhome/X.RLN", "pub/uhome/X.RDX"})
      ASSERT_EQ(lchown(top.File(name).c_str(), kNobody, kNobody), 0) << name;
    ASSERT_EQ(chmod(top.File("vhome").c_str(), 0700), 0);  // another user's, private
    ASSERT_EQ(chown(top.File("vhome").c_str(), kNobody - 1, kNobody - 1), 0);
  } else {
    std::printf("the home is swapped by this user: a second user needs root\n");
  }
  const auto victimsBefore = [&] {
    std::map<std::string, TempHome::EntryState> entries;
    for (const auto& [name, state] : top.Snapshot())
      if (name.rfind("vhome", 0) == 0) entries[name] = state;
    return entries;
  };
  const auto before = victimsBefore();
  ResetRunStatus();
  ConsoleCaptureBegin();
  SetUpRun(swapHome.c_str());
  ASSERT_TRUE(BeginHomeRun(CurrentRun().homeDirectory, false));
  SetSystemCallFault(SwapAsTheSourceIsOpened);
  for (auto step : {CompileCharsetTables, CompileRandomSystem}) {
    HoldStepOutputs();
    step(CurrentRun());
    FlushRenamedDirectories();
  }
  SetSystemCallFault(nullptr);
  EndHomeRun();
  ReleaseRun();
  const std::string console = ConsoleCaptureEnd();
  ASSERT_TRUE(swapped) << "the seam swapped the home";
  EXPECT_FALSE(RunFailed()) << console;
  EXPECT_EQ(victimsBefore(), before) << "nothing in the other user's directory is removed or made";
  // The run went on in the directory it began in, wherever that is now.
  EXPECT_TRUE(top.Exists("pub/uhome.away/T.CHX"));
  EXPECT_FALSE(top.Exists("pub/uhome.away/X.RLN"));
  EXPECT_FALSE(top.Exists("pub/uhome.away/X.RDX"));
}

// A source that is a symbolic link is followed only when the link is the
// running user's or the link and its file have one owner: another user's
// link to a file not theirs is passed over with a line, its compiled files
// stay, the run goes on, and --strict fails on it.
struct PlantedLinkCase {
  const char* what;
  int runAs;        // -1: root
  int linkOwner;
  int targetOwner;  // of the file the link reaches (mode 0600)
  bool followed;
};

TEST(SharedHome, AnotherUsersLinkToAFileNotTheirsIsPassedOver) {
  if (!RunningAsRoot()) GTEST_SKIP() << "needs root to make links and files of other users";
  constexpr int kRoot = 0, kCoUser = kNobody - 1;
  const PlantedLinkCase cases[] = {
      {"a user's link to a root-only key file, as root runs", -1, kNobody, kRoot, false},
      {"a co-user's link to the victim's private file", kNobody, kCoUser, kNobody, false},
      {"a co-user's link to that user's own file", kNobody, kCoUser, kCoUser, true},
      {"the running user's own link to a file of another", kNobody, kNobody, kCoUser, true},
  };
  for (const PlantedLinkCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempHome top;
    ASSERT_EQ(chmod(top.path.c_str(), 0755), 0);
    fs::create_directory(top.File("home"));
    fs::create_directory(top.File("private"));
    ASSERT_EQ(chmod(top.File("home").c_str(), 01777), 0);
    ASSERT_EQ(chmod(top.File("private").c_str(), 0755), 0);
    top.Write("private/notes.txt", "Secret\n- bank PIN 4711 and the rest\n");
    ASSERT_EQ(chown(top.File("private/notes.txt").c_str(), c.targetOwner, c.targetOwner), 0);
    ASSERT_EQ(chmod(top.File("private/notes.txt").c_str(), c.targetOwner == kRoot ? 0600 : 0644), 0);
    ASSERT_EQ(symlink("../private/notes.txt", top.File("home/NOTES.RAN").c_str()), 0);
    ASSERT_EQ(lchown(top.File("home/NOTES.RAN").c_str(), c.linkOwner, c.linkOwner), 0);
    top.Write("home/NOTES.RLN", "the old text file");
    top.Write("home/NOTES.RDX", "the old index");
    for (const char* name : {"home/NOTES.RLN", "home/NOTES.RDX"})
      ASSERT_EQ(chown(top.File(name).c_str(), c.runAs == -1 ? 0 : c.runAs, 0), 0);
    for (bool strict : {false, true}) {
      ProgramOptions options;
      options.marlix = top.File("home");
      options.uid = c.runAs;
      options.arguments = strict ? Names{"--quiet", "--strict"} : Names{"--quiet"};
      ProgramResult result = RunProgram(options);
      if (c.followed) {
        EXPECT_EQ(result.exitCode, 0) << result.output;
        EXPECT_EQ(result.output, "");
        EXPECT_NE(top.Read("home/NOTES.RLN").find("bank PIN"), std::string::npos);
        continue;
      }
      EXPECT_EQ(result.exitCode, strict ? 1 : 0);
      EXPECT_EQ(result.output, "  Passed over " + top.File("home/NOTES.RAN") +
                                   ", a link of another user to a file not theirs\n");
      EXPECT_EQ(top.Read("home/NOTES.RLN"), "the old text file");
      EXPECT_EQ(top.Read("home/NOTES.RDX"), "the old index");
    }
  }
}

// A run killed between the two renames of its pair: the new text file is in
// place, the record and the new index's temporary file stand.
void KillBetweenThePairsRenames(const TempHome& home) {
  pid_t child = fork();
  if (child == 0) {
    SetSystemCallFault(KillAtIndexRename);
    RunInHome(home, CompileRandomSystem);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
}

TEST(SharedHome, AFileOfAnotherUserAtAVanishedTemporarysNameLeavesThePairToBeMadeWhole) {
  // Another user (watching the home) makes a file at the name of the first
  // temporary file as it vanishes into place. The record is this user's:
  // that name counts as absent, the pair is given back whole from this
  // user's own backup, and the other user's file stays.
  if (!RunningAsRoot()) GTEST_SKIP() << "needs root to make a file of a second user";
  TempHome home;
  ASSERT_EQ(chmod(home.path.c_str(), 01777), 0);
  home.Write("MARLIX.RAN", kSource);
  RunInHome(home, CompileRandomSystem);
  const std::string texts = home.Read("MARLIX.RLN"), index = home.Read("MARLIX.RDX");
  home.Write("MARLIX.RAN", "Farewell\n- Bye\n");
  KillBetweenThePairsRenames(home);
  const std::string record = home.Read(".velquist-journal");
  const std::string firstTemporary = record.substr(16, record.find('\0', 16) - 16);
  ASSERT_FALSE(home.Exists(firstTemporary));
  home.Write(firstTemporary, "");
  GiveToNobody(home, firstTemporary);
  EXPECT_EQ(SettleAsTheNextRun(home), "");
  EXPECT_FALSE(RunFailed());
  EXPECT_EQ(home.Read("MARLIX.RLN"), texts);
  EXPECT_EQ(home.Read("MARLIX.RDX"), index);
  EXPECT_EQ(home.List(), (Names{firstTemporary, "MARLIX.RAN", "MARLIX.RDX", "MARLIX.RLN"}));
}

TEST(SharedHome, ARecordOfAnotherVersionIsPassedOverAndNothingItNamesIsRemoved) {
  // A complete record whose header names another version: its names cannot
  // be trusted to mean what this version's do, so it is passed over with a
  // line, and the half-replaced pair keeps every file that could make it
  // whole (its backup, its new index's temporary file).
  TempHome home;
  home.Write("MARLIX.RAN", kSource);
  RunInHome(home, CompileRandomSystem);
  home.Write("MARLIX.RAN", "Farewell\n- Bye\n");
  KillBetweenThePairsRenames(home);
  std::string record = home.Read(".velquist-journal");
  ASSERT_EQ(record.rfind("velquist pair 1\n", 0), 0u);
  record.replace(0, 16, "velquist pair 7\n");
  home.Write(".velquist-journal", record);
  const auto before = home.Snapshot();
  EXPECT_EQ(SettleAsTheNextRun(home), PassedOver(home, "which another version of Velquist wrote"));
  EXPECT_FALSE(RunFailed());
  EXPECT_EQ(home.Snapshot(), before) << "nothing is settled, removed or replaced";
  // A record of this version cut short (without its end) is still removed.
  home.Write(".velquist-journal", "velquist pair 1\n.velquist-AAAAAA");
  EXPECT_EQ(SettleAsTheNextRun(home), "");
  EXPECT_FALSE(home.Exists(".velquist-journal"));
}

TEST(SharedHome, AnotherUsersStaleOutputIsPassedOverAndFailsNothing) {
  // In a sticky home no user may delete another's file: the stale text file
  // and index of another user are named once, left alone, and the run
  // compiles and succeeds (--strict fails on the line, as on any report).
  if (!RunningAsRoot()) GTEST_SKIP() << "needs root to run as a user beside another user's files";
  TempHome home;
  ASSERT_EQ(chmod(home.path.c_str(), 01777), 0);
  home.Write("MARLIX.RAN", kSource);
  ASSERT_EQ(chown(home.File("MARLIX.RAN").c_str(), kNobody, kNobody), 0);
  home.Write("ZZZ.RLN", "another user's text file");
  home.Write("ZZZ.RDX", "another user's index");
  home.Write("OLD.RLN", "this user's stale text file");
  for (const char* name : {"ZZZ.RLN", "ZZZ.RDX"}) ASSERT_EQ(chown(home.File(name).c_str(), kNobody - 1, kNobody - 1), 0);
  ASSERT_EQ(chown(home.File("OLD.RLN").c_str(), kNobody, kNobody), 0);
  for (bool strict : {false, true}) {
    ProgramOptions options;
    options.marlix = home.path;
    options.uid = kNobody;
    options.arguments = strict ? Names{"--quiet", "--strict"} : Names{"--quiet"};
    ProgramResult result = RunProgram(options);
    EXPECT_EQ(result.exitCode, strict ? 1 : 0);
    EXPECT_EQ(result.output, "  Passed over " + home.File("ZZZ.RLN") + ", a file of another user: it is not deleted\n" +
                                 "  Passed over " + home.File("ZZZ.RDX") + ", a file of another user: it is not deleted\n");
    EXPECT_EQ(home.List(), (Names{"MARLIX.RAN", "MARLIX.RDX", "MARLIX.RLN", "ZZZ.RDX", "ZZZ.RLN"}));
  }
}

TEST(SharedHome, ACheckForeseesAPairThatTheNextRunMakesWhole) {
  TempHome home;
  home.Write("MARLIX.RAN", kSource);
  RunInHome(home, CompileRandomSystem);
  home.Write("MARLIX.RAN", "Farewell\n- Bye\n");
  KillBetweenThePairsRenames(home);
  const auto before = home.Snapshot();
  ProgramOptions options;
  options.marlix = home.path;
  options.arguments = {"--check", "--quiet"};
  ProgramResult result = RunProgram(options);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.output, "  " + home.File("MARLIX.RLN") + " and " + home.File("MARLIX.RDX") +
                               " are half replaced: the next run that writes here makes them whole\n");
  EXPECT_EQ(home.Snapshot(), before) << "a check changes nothing";
}

}  // namespace
