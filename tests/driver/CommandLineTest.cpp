// The command line of the built program, end to end: what each argument
// vector prints on standard output and standard error, its exit status, and
// the state of the home directories afterwards (names, bytes and
// modification times), for --help, --version, usage errors, a HOME argument,
// --check, --quiet, --messages=gnu and a home that cannot be used.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "TerminalRun.h"
#include "TestHome.h"
#include "driver/Options.h"

namespace fs = std::filesystem;

namespace {

const std::string kBanner = "\nVelquist 2.31 - Marlix Files Compiler.\n" + std::string(79, '\xC4') + "\n";
const std::string kFixedHeadings =
    "\nProcessing Language Definitions."
    "\nProcessing Keyboard Definitions."
    "\nProcessing Help File.";
const std::string kAllHeadings =
    "\nProcessing Charset Tables."
    "\nProcessing Escape Character Tables."
    "\nProcessing Language Definitions."
    "\nProcessing Keyboard Definitions."
    "\nProcessing Random System."
    "\nProcessing Help File.";
const std::string kFinished = "\n\nFinished!\n";
const std::string kTryHelp = "Try 'velquist --help' for more information.\n";
const std::string kHelpSource = "*B 1,Intro\r\nHello\r\n*E\r\n";
const std::string kOldHelp = "old compiled help";

// A good source of every kind, an old compiled help file, a random output
// pair whose source is gone (a normal run deletes it), and a subdirectory.
// Every file is dated an hour back, so that any rewrite shows in its time.
void FillHome(const TempHome& home) {
  home.Write("GOOD.CHS", "0\n0\n2\nA\nB\na\n");
  home.Write("GOOD.ESC", "Good\nae x\n");
  home.Write("MARLIX.LNG", "ST_ImportFile Import a file\n");
  home.Write("MARLIX.KEY", "F1 Help\n");
  home.Write("GOOD.RAN", "Greeting\n- Hello\n");
  home.Write("MARLIX.HLP", kHelpSource);
  home.Write("MARLIX.HLX", kOldHelp);
  home.Write("GONE.RLN", "stale\r\n");
  home.Write("GONE.RDX", std::string(2, '\0'));
  fs::create_directory(home.File("sub"));
  const auto past = fs::file_time_type::clock::now() - std::chrono::hours(1);
  for (const auto& entry : fs::directory_iterator(HostFsPath(home.path))) {
    if (kWindowsHost && entry.is_directory()) continue;  // Wine cannot date a directory
    fs::last_write_time(entry.path(), past);
  }
}

// The console of a normal run on a home that FillHome filled, and the line
// that ends the console of a check.
const std::string kFilledHomeConsole = kBanner + kAllHeadings + kFinished;
const std::string kChecked = "Checked only: nothing was written, replaced or deleted.\n";

enum class After { Untouched, Compiled };

// Each case runs with its home (filled) as the argument wherever "HOME"
// stands, with MARLIX naming a second filled home and the working directory
// a third, empty one: neither of those may change.
struct ArgumentCase {
  std::vector<std::string> arguments;
  int exitCode;
  std::string output;
  std::string errors;
  After home;
};

const std::vector<ArgumentCase>& ArgumentCases() {
  static const std::vector<ArgumentCase> cases = {
      {{"--help"}, 0, HelpText(), "", After::Untouched},
      {{"-h", "HOME"}, 0, HelpText(), "", After::Untouched},
      {{"--version"}, 0, "velquist 2.31\n", "", After::Untouched},
      {{"-V", "HOME"}, 0, "velquist 2.31\n", "", After::Untouched},
      {{"--frob"}, 2, "", "velquist: unrecognized option '--frob'\n" + kTryHelp, After::Untouched},
      {{"HOME", "-x"}, 2, "", "velquist: invalid option -- 'x'\n" + kTryHelp, After::Untouched},
      {{"HOME", "--messages"}, 2, "", "velquist: option '--messages' requires an argument\n" + kTryHelp,
       After::Untouched},
      {{"--messages=xml", "HOME"}, 2, "",
       "velquist: invalid argument 'xml' for '--messages' (valid: console, gnu)\n" + kTryHelp, After::Untouched},
      {{"--quiet=1", "HOME"}, 2, "", "velquist: option '--quiet' doesn't allow an argument\n" + kTryHelp,
       After::Untouched},
      {{"HOME", "other"}, 2, "", "velquist: extra operand 'other' (only one HOME may be given)\n" + kTryHelp,
       After::Untouched},
      {{"HOME"}, 0, kFilledHomeConsole, "", After::Compiled},
      {{"--", "HOME"}, 0, kFilledHomeConsole, "", After::Compiled},
      {{"--messages=gnu", "HOME"}, 0, kFilledHomeConsole, "", After::Compiled},
      {{"-W", "HOME"}, 0, kFilledHomeConsole, "", After::Compiled},
      {{"-q", "HOME"}, 0, "", "", After::Compiled},
      {{"-n", "HOME"}, 0, kFilledHomeConsole + kChecked, "", After::Untouched},
      {{"HOME", "--check", "--warnings", "--messages=gnu"}, 0, kFilledHomeConsole + kChecked, "", After::Untouched},
      {{"-nqW", "HOME"}, 0, "", "", After::Untouched},
  };
  return cases;
}

TEST(CommandLine, EachArgumentVectorPrintsExitsAndLeavesTheHomesAsItShould) {
  for (const ArgumentCase& c : ArgumentCases()) {
    TempHome home, marlix, working;
    FillHome(home);
    FillHome(marlix);
    ProgramOptions options;
    options.marlix = marlix.path;
    options.workingDirectory = working.path;
    options.captureErrors = true;
    std::string trace;
    for (const std::string& argument : c.arguments) {
      options.arguments.push_back(argument == "HOME" ? home.path : argument);
      trace += argument + " ";
    }
    SCOPED_TRACE(trace);
    const auto homeBefore = home.Snapshot();
    const auto marlixBefore = marlix.Snapshot();
    ProgramResult result = RunProgram(options);
    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(result.errors, c.errors);
    EXPECT_EQ(marlix.Snapshot(), marlixBefore) << "MARLIX gives way to HOME";
    EXPECT_EQ(working.List(), std::vector<std::string>{});
    if (c.home == After::Untouched) {
      EXPECT_EQ(home.Snapshot(), homeBefore);
    } else {
      EXPECT_EQ(home.Read("MARLIX.HLX").size(), 103u);
      EXPECT_FALSE(home.Exists("GONE.RLN"));
      EXPECT_TRUE(home.Exists("GOOD.RDX"));
    }
  }
}

TEST(CommandLine, TheHomeArgumentFollowsTheRulesOfMarlix) {
  TempHome working;
  const struct {
    std::string argument;  // "HOME" at its start is replaced by the home's path
    bool backslashes;      // every slash written as a backslash
    std::string message;   // empty: the home is compiled
  } cases[] = {
      {"HOME/", false, ""},
      {"HOME/", true, ""},
      {AbsentDrive() + "\\MAIL", false,
       "\n  The home directory " + AbsentDrive() + "\\MAIL is on drive " + AbsentDrive() +
           ", which this system does not have: no files are read or written."},
      {"/" + std::string(5000, 'm'), false,
       "\n  The home directory argument is too long (at most 4094 characters): no files are read or written."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument.substr(0, 20) + (c.backslashes ? " in backslashes" : ""));
    TempHome home;
    home.Write("MARLIX.HLP", kHelpSource);
    std::string argument = c.argument;
    if (argument.rfind("HOME", 0) == 0) argument.replace(0, 4, home.path);
    for (char& ch : argument) {
      if (c.backslashes && ch == '/') ch = '\\';
    }
    ProgramOptions options;
    options.setMarlix = false;
    options.workingDirectory = working.path;
    options.arguments = {argument};
    ProgramResult result = RunProgram(options);
    EXPECT_EQ(result.output, kBanner + c.message + kFixedHeadings + kFinished);
    EXPECT_EQ(result.exitCode, c.message.empty() ? 0 : 1);
    EXPECT_EQ(home.Exists("MARLIX.HLX"), c.message.empty());
    EXPECT_EQ(working.List(), std::vector<std::string>{});
  }
}

// The commonest mistake, a home that is not there, given either way: named
// once after the banner, nothing read or written, exit 1.
TEST(CommandLine, AMissingHomeOrOneThatIsNoDirectoryIsAFailure) {
  TempHome root;
  root.Write("MARLIX.HLP", kHelpSource);  // in the working directory: must stay unread
  root.Write("plain.txt", "not a directory");
  const struct {
    std::string value;
    const char* fault;
  } values[] = {
      {root.path + "/missing", "does not exist"},
      {"~/mail", "does not exist"},  // a tilde the shell did not expand
      {root.path + "/plain.txt", "is not a directory"},
      {root.path + "/plain.txt/", "is not a directory"},
      {root.path + "/plain.txt/below", "does not exist"},
  };
  for (const auto& v : values) {
    for (bool asArgument : {false, true}) {
      SCOPED_TRACE(v.value + (asArgument ? " as the argument" : " in MARLIX"));
      const auto before = root.Snapshot();
      ProgramOptions options;
      options.workingDirectory = root.path;
      options.captureErrors = true;
      options.setMarlix = !asArgument;
      options.marlix = v.value;
      if (asArgument) options.arguments = {"--messages=gnu", v.value};
      const std::string message =
          "The home directory " + v.value + " " + v.fault + ": no files are read or written.";
      ProgramResult result = RunProgram(options);
      EXPECT_EQ(result.exitCode, 1);
      EXPECT_EQ(result.output, kBanner + "\n  " + message + kFixedHeadings + kFinished);
      EXPECT_EQ(result.errors, "velquist: " + message + "\n") << "a failure is on standard error too";
      EXPECT_EQ(root.Snapshot(), before);
      options.arguments.insert(options.arguments.begin(), "-q");
      result = RunProgram(options);
      EXPECT_EQ(result.exitCode, 1);
      EXPECT_EQ(result.output, "  " + message + "\n");
    }
  }
}

// --check on homes of every kind: the console of a normal run, no file
// created, written, touched or deleted, and the exit status of a Makefile
// rule.
TEST(CommandLine, CheckCompilesEverythingAndWritesNothing) {
  const auto openBlock = [](const TempHome& h) { h.Write("MARLIX.HLP", "*B 1,Open\r\n"); };
  const struct {
    const char* name;
    void (*spoil)(const TempHome&);  // null: the filled home as it is
    std::vector<std::string> check;  // the options of the check
    std::vector<std::string> run;    // the same without --check
    int exitCode;
  } cases[] = {
      {"good sources", nullptr, {"-n"}, {}, 0},
      {"a faulty line", [](const TempHome& h) { h.Write("MARLIX.LNG", "ST_Bogus x\n"); }, {"--check"}, {}, 1},
      {"a faulty random line", [](const TempHome& h) { h.Write("GOOD.RAN", std::string(30, 'G') + "\n"); }, {"-n"}, {}, 1},
      {"an unreadable source",
       [](const TempHome& h) {
         fs::remove(h.File("MARLIX.HLP"));
         fs::create_directory(h.File("MARLIX.HLP"));
       },
       {"-n"}, {}, 1},
      {"a mistake only a warning names", openBlock, {"-n"}, {}, 0},
      {"the same with warnings", openBlock, {"-nW"}, {"-W"}, 1},
      {"the same, quiet", openBlock, {"-nWq"}, {"-Wq"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempHome checked, normal;
    for (const TempHome* home : {&checked, &normal}) {
      FillHome(*home);
      if (c.spoil != nullptr) c.spoil(*home);
    }
    ProgramOptions options;
    options.setMarlix = false;
    options.arguments = c.check;
    options.arguments.push_back(checked.path);
    const auto before = checked.Snapshot();
    ProgramResult check = RunProgram(options);
    EXPECT_EQ(check.exitCode, c.exitCode);
    EXPECT_EQ(checked.Snapshot(), before);

    // The same console as a run that writes, file names aside.
    options.arguments = c.run;
    options.arguments.push_back(normal.path);
    ProgramResult run = RunProgram(options);
    const bool quiet = std::find(c.check.begin(), c.check.end(), "-nWq") != c.check.end();
    std::string expected = run.output + (quiet ? "" : kChecked);
    for (std::size_t at; (at = expected.find(normal.path)) != std::string::npos;) {
      expected.replace(at, normal.path.size(), checked.path);
    }
    EXPECT_EQ(check.output, expected);
    EXPECT_NE(normal.Snapshot(), before) << "the normal run writes";
  }
}

// With --messages=gnu, every complaint and warning is one line on standard
// error instead of the console's, so that a terminal shows it once; the
// rest of standard output stays as it is.
TEST(CommandLine, GnuMessagesOfAFaultySourceOfEachKind) {
  TempHome home;
  home.Write("T.CHS", "0\n0\n0\nA charset name too long\nB\n");
  home.Write("T.ESC", "; the name\nAn escape name too long\nab \\d300\n");
  home.Write("MARLIX.LNG", "; comment\n\nST_Bogus x\n");
  home.Write("MARLIX.KEY", "Help F1\nF2 Macro Nonsense\n");
  home.Write("T.RAN", "A group name longer than twenty\n- text\n");
  home.Write("MARLIX.HLP", "*B 1,Intro\r\ntext\r\n*B3\r\n");
  const std::string h = home.path + (kWindowsHost ? "\\" : "/");
  const std::string expected =
      h + "T.CHS:4: Name cut to 16 characters: A charset name too long\n" +
      h + "T.ESC:2: Name cut to 19 characters: An escape name too long\n" +
      h + "T.ESC:3: warning: Character value out of range 0 to 255 (stored as 44): \\d300\n" +
      h + "MARLIX.LNG:3: Unknown language: ST_Bogus\n" +
      h + "MARLIX.KEY:1: Invalid key: Help\n" +
      h + "MARLIX.KEY:2: Invalid command: Nonsense\n" +
      h + "T.RAN:1: Name cut to 20 characters: A group name longer than twenty\n" +
      h + "MARLIX.HLP:1: warning: Help block without an end line: *B 1,Intro\n" +
      h + "MARLIX.HLP:3: warning: Not a help block start line (no blank after *B): *B3\n";
  ProgramOptions options;
  options.setMarlix = false;
  options.captureErrors = true;
  options.arguments = {"-W", home.path};
  ProgramResult plain = RunProgram(options);
  options.arguments = {"-W", "--messages=gnu", home.path};
  ProgramResult gnu = RunProgram(options);
  EXPECT_EQ(gnu.errors, expected);
  std::string consoleLines;  // plain's console without its complaints and warnings
  for (std::size_t at = 0; at < plain.output.size();) {
    std::size_t end = plain.output.find('\n', at);
    end = end == std::string::npos ? plain.output.size() : end + 1;
    if (plain.output.compare(at, 2, "  ") != 0) consoleLines += plain.output.substr(at, end - at);
    at = end;
  }
  EXPECT_EQ(gnu.output, consoleLines);
  EXPECT_EQ(plain.errors, "");
  EXPECT_EQ(gnu.exitCode, 0);
  EXPECT_NE(plain.output.find("\n  Unknown language in line 3: ST_Bogus"), std::string::npos);
  EXPECT_NE(plain.output.find("\n  Warning in line 1 of MARLIX.HLP: Help block without an end line: *B 1,Intro"),
            std::string::npos);

  // Where both streams are one (an editor's compilation buffer), each line
  // for standard error still begins a line of its own.
  options.captureErrors = false;
  options.errorsToOutput = true;
  ProgramResult merged = RunProgram(options);
  EXPECT_NE(merged.output.find("\n" + h + "MARLIX.LNG:3: Unknown language: ST_Bogus\n"), std::string::npos)
      << merged.output;
  EXPECT_EQ(merged.output.find("Unknown language in line 3"), std::string::npos) << "said once";
  std::size_t lines = 0;
  for (std::size_t at = merged.output.find(h); at != std::string::npos; at = merged.output.find(h, at + 1)) {
    EXPECT_EQ(merged.output[at - 1], '\n') << merged.output.substr(at, 60);
    ++lines;
  }
  EXPECT_EQ(lines, 9u);
  options.errorsToOutput = false;
  options.captureErrors = true;

  // A failure has no line: it is named by the program.
  fs::remove(home.File("MARLIX.LNG"));
  fs::create_directory(home.File("MARLIX.LNG"));
  options.arguments = {"-q", "--messages=gnu", home.path};
  ProgramResult failed = RunProgram(options);
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_NE(failed.errors.find("velquist: Cannot read " + h + "MARLIX.LNG: Is a directory\n"), std::string::npos)
      << failed.errors;

  // Quiet, both streams one: each message and its copy on a line of their own.
  home.Write("MARLIX.KEY", "F1 Help\n");
  home.Write("T.CHS", "0\n0\n0\nA\nB\n");
  home.Write("T.ESC", "Name\n");
  home.Write("T.RAN", "Group\n");
  home.Write("MARLIX.HLP", "");
  options.captureErrors = false;
  options.errorsToOutput = true;
  EXPECT_EQ(RunProgram(options).output,
            "  Cannot read " + h + "MARLIX.LNG: Is a directory\n"
            "velquist: Cannot read " + h + "MARLIX.LNG: Is a directory\n");
}

TEST(CommandLine, AQuietRunPrintsOnlyWhatIsWrong) {
  TempHome home;
  FillHome(home);
  ProgramOptions options;
  options.setMarlix = false;
  options.arguments = {"-q", home.path};
  if (!kWindowsHost) {  // a pseudo-terminal (on Windows a console: WindowsConsole)
    ProgramResult terminal = RunProgramOnTerminal(options, "C.UTF-8");
    EXPECT_EQ(terminal.output, "") << "no screen clearing on a terminal either";
    EXPECT_EQ(terminal.exitCode, 0);
  }

  home.Write("MARLIX.LNG", "ST_Bogus x\nST_Other y\n");
  ProgramResult result = RunProgram(options);
  EXPECT_EQ(result.output,
            "  Unknown language in line 1 of MARLIX.LNG: ST_Bogus\n"
            "  Unknown language in line 2 of MARLIX.LNG: ST_Other\n");
  EXPECT_EQ(result.exitCode, 0);

  fs::remove(home.File("MARLIX.LNG"));
  fs::create_directory(home.File("MARLIX.LNG"));
  result = RunProgram(options);
  EXPECT_EQ(result.output, "  Cannot read " + home.File("MARLIX.LNG") + ": Is a directory\n");
  EXPECT_EQ(result.exitCode, 1);
}

}  // namespace
