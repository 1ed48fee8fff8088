// The built program as a build step: single source files as operands and -o
// (their compiled bytes against a home run's, file by file), the usage errors
// of operands, --strict, failures on standard error with the console sent
// away, what a check foresees, the lines of --verbose, and the console's
// characters in a pipe under each locale.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "TerminalRun.h"
#include "HostSeam.h"
#include "TestHome.h"
#include "driver/Driver.h"
#include "platform/HostContract.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

using Names = std::vector<std::string>;

const std::string kTryHelp = "Try 'velquist --help' for more information.\n";

// One good source of every kind.
void FillSources(const TempHome& home) {
  // Other tests count on these contents, the one of --verbose most: GOOD.RAN gives 11 bytes of
  // texts, "Hello" and "Hi" with CR LF (7 + 4), and MARLIX.KEY gives one key binding and one
  // macro. Change a source only together with those lines.
  home.Write("GOOD.CHS", "0\n0\n2\nA\nB\na\n");
  home.Write("GOOD.ESC", "Good\nae x\noe y\n");
  home.Write("MARLIX.LNG", "ST_ImportFile Import a file\n");
  home.Write("MARLIX.KEY", "F1 Help\nF2 Macro \"macro\"\n");
  home.Write("GOOD.RAN", "Greeting\n- Hello\n- Hi\n");
  home.Write("MARLIX.HLP", "*B 1,Intro\r\nHello\r\n*E\r\n");
}

// Every file of a home run on FillSources, by name.
std::map<std::string, std::string> HomeRunFiles() {
  TempHome home;
  FillSources(home);
  ProgramOptions options;
  options.arguments = {home.path};
  EXPECT_EQ(RunProgram(options).exitCode, 0);
  std::map<std::string, std::string> files;
  // The sources are in the map too; a caller that wants only compiled files leaves out the names
  // its own home already holds.
  for (const std::string& name : home.List()) files[name] = home.Read(name);
  return files;
}

ProgramResult RunWith(const TempHome& home, std::vector<std::string> arguments) {
  ProgramOptions options;
  options.setMarlix = false;
  options.workingDirectory = home.path;
  options.captureErrors = true;
  options.arguments = std::move(arguments);
  return RunProgram(options);
}

// The reference is a run on a whole home; each operand form must give the same bytes, whatever
// name they are written under. For a random source -o names one file of the pair and the other
// gets the matching extension: sub/T.RDX brings sub/T.RLN.
TEST(SourceFiles, EachOperandFormWritesTheBytesOfAHomeRun) {
  const auto compiled = HomeRunFiles();
  const struct {
    std::vector<std::string> arguments;
    std::map<std::string, std::string> written;  // new file: the home run's file of that name
  } cases[] = {
      {{"GOOD.CHS"}, {{"GOOD.CHX", "GOOD.CHX"}}},
      {{"GOOD.ESC"}, {{"GOOD.ESX", "GOOD.ESX"}}},
      {{"MARLIX.LNG"}, {{"MARLIX.LNX", "MARLIX.LNX"}}},
      {{"MARLIX.KEY"}, {{"MARLIX.KBD", "MARLIX.KBD"}}},
      {{"GOOD.RAN"}, {{"GOOD.RLN", "GOOD.RLN"}, {"GOOD.RDX", "GOOD.RDX"}}},
      {{"MARLIX.HLP"}, {{"MARLIX.HLX", "MARLIX.HLX"}}},
      {{"MARLIX.HLP", "GOOD.CHS", "GOOD.RAN"},
       {{"MARLIX.HLX", "MARLIX.HLX"}, {"GOOD.CHX", "GOOD.CHX"}, {"GOOD.RLN", "GOOD.RLN"}, {"GOOD.RDX", "GOOD.RDX"}}},
      {{"good.chs"}, {{"good.CHX", "GOOD.CHX"}}},            // the extension in any case
      {{"marlix.key"}, {{"MARLIX.KBD", "MARLIX.KBD"}}},      // the name found as a home run finds it
      {{"OTHER.LNG"}, {{"OTHER.LNX", "MARLIX.LNX"}}},        // any language source
      {{"-o", "OUT.BIN", "GOOD.CHS"}, {{"OUT.BIN", "GOOD.CHX"}}},
      {{"--output=sub/T.RDX", "GOOD.RAN"}, {{"sub/T.RDX", "GOOD.RDX"}, {"sub/T.RLN", "GOOD.RLN"}}},
      {{"-o", "LANG.OUT", "./MARLIX.LNG"}, {{"LANG.OUT", "MARLIX.LNX"}}},
  };
  for (const auto& c : cases) {
    std::string trace;
    for (const std::string& argument : c.arguments) trace += argument + " ";
    SCOPED_TRACE(trace);
    TempHome home;
    FillSources(home);
    // GOOD.CHS and good.chs stand side by side with the same bytes, so the name of the output
    // shows which one was taken.
    home.Write("good.chs", home.Read("GOOD.CHS"));
    home.Write("OTHER.LNG", home.Read("MARLIX.LNG"));
    home.Write("GONE.RLN", "a stale pair: no source run deletes it");
    home.Write("GONE.RDX", "");
    fs::create_directory(home.File("sub"));
    const Names before = home.List();
    ProgramResult result = RunWith(home, c.arguments);
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_EQ(result.errors, "");
    for (const auto& [name, from] : c.written) EXPECT_EQ(home.Read(name), compiled.at(from)) << name;
    Names after;
    for (const std::string& name : home.List()) {
      if (std::find(before.begin(), before.end(), name) == before.end()) after.push_back(name);
    }
    std::size_t inHome = 0;
    // List gives the names in the home itself, so files written into sub do not appear in it: the
    // sub/T.RDX row writes two files and counts 0 here.
    for (const auto& [name, from] : c.written) inHome += name.find('/') == std::string::npos ? 1 : 0;
    EXPECT_EQ(after.size(), inHome) << "nothing else is written";
    EXPECT_TRUE(home.Exists("GONE.RLN"));
  }
}

// The operands put the help source first, yet the charset tables come first on the console: the
// steps set the order between kinds. A kind without an operand gets no heading, unlike in a home
// run.
TEST(SourceFiles, SourcesComeInTheOrderOfTheStepsEachHeadingOnce) {
  TempHome home;
  FillSources(home);
  home.Write("MORE.CHS", home.Read("GOOD.CHS"));
  ProgramResult result = RunWith(home, {"MARLIX.HLP", "GOOD.CHS", "MORE.CHS"});
  EXPECT_EQ(result.output, "\nVelquist 2.31 - Marlix Files Compiler.\n" + std::string(79, '\xC4') +
                               "\n\nProcessing Charset Tables.\nProcessing Help File.\n\nFinished!\n");
  EXPECT_TRUE(home.Exists("MORE.CHX"));
}

// Within one kind, the sources are compiled in the order they were given.
TEST(SourceFiles, SourcesOfOneKindComeInTheOrderGiven) {
  const struct {
    std::vector<std::string> arguments;
    std::vector<std::string> written;
  } cases[] = {
      {{"B.CHS", "C.CHS", "A.CHS"}, {"B.CHX", "C.CHX", "A.CHX"}},
      {{"C.CHS", "B.CHS", "A.CHS"}, {"C.CHX", "B.CHX", "A.CHX"}},
      {{"B.RAN", "A.CHS", "A.RAN", "C.CHS"}, {"A.CHX", "C.CHX", "B.RLN", "B.RDX", "A.RLN", "A.RDX"}},
  };
  for (const auto& c : cases) {
    TempHome home;
    for (const char* name : {"A", "B", "C"}) {
      home.Write(std::string(name) + ".CHS", "Table\nx\n");
      home.Write(std::string(name) + ".RAN", "G\n- text\n");
    }
    // -q leaves out banner and headings and -v adds a line for each file, so the output is only
    // file lines and the summary.
    std::vector<std::string> arguments = {"-qv"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    ProgramResult result = RunWith(home, arguments);
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    std::vector<std::string> written;
    // For the last row, with four operands of which two are random sources with two files each,
    // this is "  4 sources, 6 files written".
    const std::string summary = "  " + std::to_string(c.arguments.size()) + " sources, " +
                                std::to_string(c.written.size()) + " files written\n";
    ASSERT_GE(result.output.size(), summary.size());
    EXPECT_EQ(result.output.substr(result.output.size() - summary.size()), summary) << "the last line counts";
    // Cut off before the names are read: the summary also starts with two spaces, but it has no
    // colon to end a name.
    result.output.resize(result.output.size() - summary.size());
    // Takes the name between the two spaces and the colon of each line, then goes on from the
    // line's end: "  B.CHX: ..." gives B.CHX.
    for (std::size_t at = 0; (at = result.output.find("  ", at)) != std::string::npos;) {
      const std::size_t colon = result.output.find(':', at);
      written.push_back(result.output.substr(at + 2, colon - at - 2));
      at = result.output.find('\n', colon);
    }
    EXPECT_EQ(written, c.written) << result.output;
  }
}

TEST(SourceFiles, StandardOutputTakesTheCompiledFileAndStandardErrorTheConsole) {
  const auto compiled = HomeRunFiles();
  for (const char* source : {"MARLIX.HLP", "MARLIX.KEY", "GOOD.CHS"}) {
    SCOPED_TRACE(source);
    TempHome home;
    FillSources(home);
    const Names before = home.List();
    ProgramResult result = RunWith(home, {"-o", "-", source});
    EXPECT_EQ(result.exitCode, 0);
    // The compiled name comes from the last letter of the source's: P for .HLP gives HLX, Y for
    // .KEY gives KBD, and S for .CHS gives CHX. back() still sees the source's name, since the
    // assignment comes last.
    std::string name = source;
    name = name.substr(0, name.size() - 3) +
           (name.back() == 'P' ? "HLX" : name.back() == 'Y' ? "KBD" : "CHX");
    EXPECT_EQ(result.output, compiled.at(name));
    EXPECT_NE(result.errors.find("Finished!"), std::string::npos) << "the console goes to standard error";
    EXPECT_EQ(home.List(), before);
  }
}

// Operands are judged before the first source is compiled. GOOD.CHS stands before the bad operand
// in several rows, and still the home must come out as it was.
TEST(SourceFiles, OperandsThatAreNoSourcesAreUsageErrors) {
  const struct {
    std::vector<std::string> arguments;
    std::string error;
  } cases[] = {
      {{"GOOD.CHS", "notes.txt"}, "'notes.txt' is no source: its extension must be .CHS, .ESC, .LNG, .KEY, .RAN or .HLP"},
      {{"GOOD.CHS", "NONE.ESC"}, "cannot find the source 'NONE.ESC'"},
      {{"NONE.ESC"}, "cannot find the source 'NONE.ESC'"},
      {{"GOOD.CHS", "sub"}, "'sub' is a directory: a HOME cannot be given with SOURCE files"},
      {{"-o", "X", "GOOD.CHS", "GOOD.ESC"}, "option '-o' takes exactly one SOURCE operand"},
      {{"-o", "X"}, "option '-o' needs one SOURCE operand, not a HOME"},
      {{"-o", "X", "sub"}, "option '-o' needs one SOURCE operand, not a HOME"},
      {{"-o", "-", "GOOD.RAN"}, "a random source compiles into two files: '-o -' cannot take them"},
      {{"-o", "./GOOD.CHS", "GOOD.CHS"}, "the compiled file './GOOD.CHS' would replace its source"},
      {{"-o", "MARLIX.LNG", "GOOD.RAN"}, "the compiled file 'MARLIX.LNG' would have the name of a source"},
      {{"-o", "sub/new.hlp", "GOOD.CHS"}, "the compiled file 'sub/new.hlp' would have the name of a source"},
      {{"-o", "OTHER.Chs", "GOOD.ESC"}, "the compiled file 'OTHER.Chs' would have the name of a source"},
      {{"--console=ebcdic"}, "invalid argument 'ebcdic' for '--console' (valid: cp437, utf-8, ascii)"},
      {{"MARLIX.KYE"}, "no such source or home 'MARLIX.KYE' (did you mean MARLIX.KEY?)"},  // a typo is no HOME
      {{"GOOD.CHX.bak"}, "no such source or home 'GOOD.CHX.bak'"},
      {{"GOD.RAN"}, "cannot find the source 'GOD.RAN' (did you mean GOOD.RAN?)"},
      {{"-q", "sub/GOOD.CHS"}, "cannot find the source 'sub/GOOD.CHS'"},
      {{"-"}, "a SOURCE read from standard input needs -o FILE (or -o -)"},
      {{"-o", "X.BIN", "-"}, "the kind of the SOURCE read from standard input is unknown: give --kind=KIND, or -o FILE "
                             "with the extension of a compiled file (.CHX, .ESX, .LNX, .KBD, .RDX or .HLX)"},
      {{"-o", "X.KBD", "-", "GOOD.CHS"}, "'-' (standard input) must be the only SOURCE"},
      {{"--kind=ebcdic"}, "invalid argument 'ebcdic' for '--kind' (valid: charset, escape, language, keyboard, random, help)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    TempHome home;
    FillSources(home);
    home.Write("notes.txt", "no source");
    fs::create_directory(home.File("sub"));
    // A snapshot holds the bytes as well as the names, so a source overwritten under its own name
    // would show.
    const auto before = home.Snapshot();
    ProgramResult result = RunWith(home, c.arguments);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors, "velquist: " + c.error + "\n" + kTryHelp);
    EXPECT_EQ(home.Snapshot(), before);
  }
}

// Under --strict a source with complaints (with -W, warnings) keeps its old
// compiled file, as msgfmt leaves no output on an error; the others are
// written.
TEST(SourceFiles, StrictFailsAfterComplaintsAndKeepsThatSourcesOldFile) {
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    int exitCode;
    const char* kept;  // the compiled file not written, or null
  } cases[] = {
      {"a complaint", {"--strict"}, 1, "MARLIX.LNX"},
      {"no complaint", {"--strict"}, 0, nullptr},
      {"a warning without -W", {"--strict"}, 0, nullptr},
      {"a warning with -W", {"--strict", "-W"}, 1, "MARLIX.HLX"},
      {"a complaint without --strict", {}, 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempHome home;
    FillSources(home);
    // The row's name decides what is planted: "complaint" in it gives a bad language source,
    // "warning" an unclosed help block. A row given other words would test something else without
    // failing to compile.
    const std::string what = c.name;
    if (what.find("complaint") != std::string::npos && what != "no complaint") home.Write("MARLIX.LNG", "ST_Bogus x\n");
    if (what.find("warning") != std::string::npos) home.Write("MARLIX.HLP", "*B 1,Open\r\n");
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back(home.path);
    if (c.kept != nullptr) home.Write(c.kept, "old");
    ProgramResult result = RunWith(home, arguments);
    EXPECT_EQ(result.exitCode, c.exitCode);
    // At most one of these seven is held back, the file of the faulty source; the others must be
    // written in the same run even when it ends with 1.
    for (const char* name : {"GOOD.CHX", "GOOD.ESX", "MARLIX.LNX", "MARLIX.KBD", "GOOD.RLN", "GOOD.RDX", "MARLIX.HLX"}) {
      if (c.kept != nullptr && std::string(name) == c.kept) {
        EXPECT_EQ(home.Read(name), "old") << name;
      } else {
        EXPECT_TRUE(home.Exists(name)) << name;
        EXPECT_NE(home.Read(name), "old") << name;
      }
    }
  }
}

TEST(SourceFiles, AFailureIsOnStandardErrorWhenTheConsoleIsSentAway) {
  TempHome home;
  FillSources(home);
  // A directory in the place of the compiled file makes the write fail for root as well, where
  // permission bits would not.
  fs::create_directory(home.File("MARLIX.KBD"));
  ProgramResult result = RunWith(home, {"-q", home.path});
  EXPECT_EQ(result.exitCode, 1);
  const std::string failure = "Cannot write " + home.File("MARLIX.KBD") + ": Is a directory";
  // The failure is told twice: indented on the console, and with the program's name on standard
  // error, where it is seen when standard output goes elsewhere.
  EXPECT_EQ(result.output, "  " + failure + "\n");
  EXPECT_EQ(result.errors, "velquist: " + failure + "\n");
}

TEST(SourceFiles, ACheckForeseesWhatCannotBeWritten) {
  POSIX_ONLY("permission bits and a fifo");
  TempHome home;
  FillSources(home);
  fs::create_directory(home.File("MARLIX.KBD"));
  // A home run refuses a fifo in the place of an output, while a name given to -o may be one.
  ASSERT_TRUE(MakeNamedPipe(home.File("GOOD.CHX")));
  const Names before = home.List();  // (a snapshot would read the fifo)
  ProgramResult result = RunWith(home, {"-nq", home.path});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.output, "  Cannot write " + home.File("GOOD.CHX") + ": Not a regular file\n" +
                               "  Cannot write " + home.File("MARLIX.KBD") + ": Is a directory\n");
  EXPECT_EQ(home.List(), before);
  // The run that writes meets the same.
  result = RunWith(home, {"-q", home.path});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.output.find("Cannot write " + home.File("GOOD.CHX") + ": Not a regular file"), std::string::npos);
  EXPECT_NE(result.output.find("Cannot write " + home.File("MARLIX.KBD") + ": Is a directory"), std::string::npos);

  // A home the user cannot write: every output is foreseen as a failure.
  TempHome readOnly;
  FillSources(readOnly);
  fs::permissions(readOnly.path, static_cast<fs::perms>(0555));
  ProgramOptions options;
  options.arguments = {"-n", readOnly.path};
  options.uid = RunningAsRoot() ? 65534 : -1;
  result = RunProgram(options);
  // Given back before the checks: in a directory without write permission an ordinary user can
  // delete no entries.
  fs::permissions(readOnly.path, static_cast<fs::perms>(0755));
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.output.find("Cannot write " + readOnly.File("MARLIX.HLX") + ": Permission denied"),
            std::string::npos)
      << result.output;
}

TEST(SourceFiles, VerboseNamesEachFileWrittenAndEachStaleOneDeleted) {
  TempHome home;
  FillSources(home);
  home.Write("GONE.RLN", "stale");
  home.Write("GONE.RDX", "");
  // One template for the reports below. The words in capitals are places to fill in, and the
  // deleted pair stands where the random step begins, before GOOD.RLN.
  const std::string lines =
      "  GOOD.CHX: 256 entries, WRITTEN\n"
      "  GOOD.ESX: 2 pairs, WRITTEN\n"
      "  MARLIX.LNX: 276 texts, 1 of them from the source, WRITTEN\n"
      "  MARLIX.KBD: 1 key binding, 1 macro, WRITTEN\n"
      "  GONE.RLN: DELETED\n"
      "  GONE.RDX: DELETED\n"
      "  GOOD.RLN: 11 bytes of texts, WRITTEN\n"
      "  GOOD.RDX: 1 group, 2 texts, WRITTEN\n"
      "  MARLIX.HLX: 1 block, WRITTEN\n";
  // Both loops end only because the words put in are in small letters: a replacement that held
  // WRITTEN or DELETED would be found again for ever.
  auto with = [&](const std::string& written, const std::string& deleted) {
    std::string text = lines;
    for (std::size_t at; (at = text.find("WRITTEN")) != std::string::npos;) text.replace(at, 7, written);
    for (std::size_t at; (at = text.find("DELETED")) != std::string::npos;) text.replace(at, 7, deleted);
    return text;
  };
  const auto before = home.Snapshot();
  ProgramResult check = RunWith(home, {"-nqv", home.path});
  EXPECT_EQ(check.output, with("would be written", "would be deleted") +
                              "  6 sources, 7 files would be written, 2 would be deleted\n");
  EXPECT_EQ(check.exitCode, 0);
  EXPECT_EQ(home.Snapshot(), before);
  ProgramResult run = RunWith(home, {"-qv", home.path});
  EXPECT_EQ(run.output, with("written", "deleted") + "  6 sources, 7 files written, 2 deleted\n");
  EXPECT_FALSE(home.Exists("GONE.RLN"));
  // The same sources again: every compiled file comes out the same and is left as it was.
  std::string again = with("unchanged", "deleted");
  // The first run has deleted the stale pair, so its two lines are cut from the expected text:
  // from the start of GONE.RLN's line up to GOOD.RLN's.
  again.erase(again.find("  GONE.RLN"), again.find("  GOOD.RLN") - again.find("  GONE.RLN"));
  EXPECT_EQ(RunWith(home, {"-qv", home.path}).output, again + "  6 sources, 0 files written, 7 unchanged\n");
  // A check sees the drift a run would make, file by file, as a run finds it.
  EXPECT_EQ(RunWith(home, {"-nqv", home.path}).output, again + "  6 sources, 0 files would be written, 7 unchanged\n");
  // --up-to-date turns the same comparison into an exit code: 0 when a run would change nothing, 1
  // when it would write or delete a file.
  ProgramResult upToDate = RunWith(home, {"--up-to-date", home.path});
  EXPECT_EQ(upToDate.exitCode, 0) << upToDate.output;
  // Without its second line the keyboard source loses the macro and keeps the binding; together
  // with a new stale pair this makes one file to write and two to delete, while six stay
  // unchanged.
  home.Write("MARLIX.KEY", "F1 Help\n");
  home.Write("OLD.RLN", "stale");
  home.Write("OLD.RDX", "");
  const auto drifted = home.Snapshot();
  std::string drift = again;
  // 33 is the length of the text searched for, "1 key binding, 1 macro, unchanged"; change both
  // together.
  drift.replace(drift.find("1 key binding, 1 macro, unchanged"), 33, "1 key binding, 0 macros, would be written");
  drift.insert(drift.find("  GOOD.RLN"), "  OLD.RLN: would be deleted\n  OLD.RDX: would be deleted\n");
  EXPECT_EQ(RunWith(home, {"-nqv", home.path}).output,
            drift + "  6 sources, 1 file would be written, 6 unchanged, 2 would be deleted\n");
  upToDate = RunWith(home, {"--up-to-date", "-q", home.path});
  EXPECT_EQ(upToDate.exitCode, 1);
  EXPECT_EQ(upToDate.output, "  " + home.File("MARLIX.KBD") + ": would be written\n  " + home.File("OLD.RLN") +
                                 ": would be deleted\n  " + home.File("OLD.RDX") + ": would be deleted\n");
  EXPECT_EQ(home.Snapshot(), drifted) << "a check writes nothing";
  // The language source now brings a complaint. The run after it writes the files and deletes the
  // stale pair, so the checks that follow start from a settled home and can fail only over the
  // complaint.
  home.Write("MARLIX.LNG", "ST_Bogus x\n");
  EXPECT_EQ(RunWith(home, {"-q", home.path}).exitCode, 0);
  EXPECT_EQ(RunWith(home, {"--up-to-date", "-q", home.path}).exitCode, 0) << "complaints alone change no file";
  EXPECT_EQ(RunWith(home, {"--up-to-date", "--strict", "-q", home.path}).exitCode, 1);
  ProgramResult one = RunWith(home, {"-v", "-o", "-", "GOOD.CHS"});
  EXPECT_NE(one.errors.find("\n  standard output: 256 entries, written\n"), std::string::npos) << one.errors;
}

TEST(SourceFiles, TheConsoleInAPipeFollowsTheLocale) {
  POSIX_ONLY("locales");
  TempHome home;
  home.Write("MARLIX.LNG", "ST_Caf\x82 x\n");  // CP437 0x82 is an e with an acute accent
  const std::string rule = std::string(79, '\xC4');
  // C, POSIX and an absent locale pass the code page's bytes on. UTF-8 converts them, 0x82 to C3
  // A9 and 0xC4 to E2 94 80. ISO-8859-1 gets plain ASCII, with - for the rule and ? for the
  // letter. A --console option overrides the locale.
  const struct {
    std::string locale;
    std::vector<std::string> options;
    std::string ruleShown, eShown;
  } cases[] = {
      {"C", {}, rule, "\x82"},
      {"POSIX", {}, rule, "\x82"},
      {"", {}, rule, "\x82"},  // no locale at all
      {"C.UTF-8", {}, [] { std::string s; for (int i = 0; i < 79; ++i) s += "\xE2\x94\x80"; return s; }(), "\xC3\xA9"},
      {"de_DE.ISO-8859-1", {}, std::string(79, '-'), "?"},
      {"C", {"--console=utf-8"}, [] { std::string s; for (int i = 0; i < 79; ++i) s += "\xE2\x94\x80"; return s; }(),
       "\xC3\xA9"},
      {"C.UTF-8", {"--console=cp437"}, rule, "\x82"},
      {"C.UTF-8", {"--console=ascii"}, std::string(79, '-'), "?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale + (c.options.empty() ? "" : " " + c.options.front()));
    ProgramOptions options;
    options.locale = c.locale;
    options.arguments = c.options;
    options.arguments.push_back(home.path);
    ProgramResult result = RunProgram(options);
    EXPECT_EQ(result.output, "\nVelquist 2.31 - Marlix Files Compiler.\n" + c.ruleShown +
                                 "\n\nProcessing Language Definitions."
                                 "\n  Unknown language in line 1: ST_Caf" + c.eShown +
                                 "\nProcessing Keyboard Definitions.\nProcessing Help File.\n\nFinished!\n");
  }
}

TEST(SourceFiles, ANameWithControlsIsShownSafelyWhereverTheConsoleIsNotRawBytes) {
  POSIX_ONLY("a line feed in a file name");
  TempHome home;
  fs::create_directory(home.File("a\nb"));
  home.Write("a\nb/MARLIX.LNG", "");
  fs::permissions(home.File("a\nb/MARLIX.LNG"), fs::perms::none);
  for (const char* locale : {"C.UTF-8", "C"}) {
    SCOPED_TRACE(locale);
    ProgramOptions options;
    options.locale = locale;
    options.captureErrors = true;
    options.arguments = {"-q", home.File("a\nb")};
    options.uid = RunningAsRoot() ? 65534 : -1;
    ProgramResult result = RunProgram(options);
    const std::string shown = home.path + "/a\\nb/MARLIX.LNG: Permission denied";
    EXPECT_EQ(result.errors, "velquist: Cannot read " + shown + "\n") << "one line, in any locale";
    // Standard error is escaped in both locales. Standard output is compared only under UTF-8,
    // because in the C locale a pipe gets raw bytes and the line feed stays.
    if (std::string(locale) == "C.UTF-8") {
      EXPECT_EQ(result.output, "  Cannot read " + shown + "\n");
    }
  }
}

// A gnu line on a terminal's standard error, the console sent away: the
// terminal test is made on standard error itself, and the line stays one.
TEST(SourceFiles, GnuLinesOnATerminalsStandardErrorAreOneLineEach) {
  POSIX_ONLY("a pseudo-terminal");
  TempHome home;
  fs::create_directory(home.File("a\nb"));
  home.Write("a\nb/MARLIX.LNG", "ST_Bogus x\n");
  // A directory where the keyboard source should be cannot be read as a file even by root; it
  // gives the failure line, while the bad language name gives the gnu line.
  fs::create_directory(home.File("a\nb/MARLIX.KEY"));
  ProgramOptions options;
  options.setMarlix = false;
  // Only standard error is the terminal, so what the terminal received, result.output, is the two
  // lines and nothing of the console.
  options.errorsOnTerminal = true;
  options.arguments = {"-W", "--messages=gnu", home.File("a\nb")};
  ProgramResult result = RunProgramOnTerminal(options, "C.UTF-8");
  const std::string directory = home.path + "/a\\nb/";
  EXPECT_EQ(result.output, directory + "MARLIX.LNG:1: Unknown language: ST_Bogus\n" + "velquist: Cannot read " + directory +
                               "MARLIX.KEY: Is a directory\n");
  EXPECT_EQ(result.exitCode, 1);
}

// A home run that finds no source says so in every form but the bare run,
// and --strict makes that a failure.
TEST(SourceFiles, AHomeWithNoSourceIsToldSoOutsideTheBareRun) {
  TempHome home;
  home.Write("notes.txt", "no source");
  ProgramResult quiet = RunWith(home, {"-q", home.path});
  EXPECT_EQ(quiet.exitCode, 0);
  EXPECT_EQ(quiet.output, "  No source found in " + home.File("") + "\n");
  EXPECT_EQ(RunWith(home, {"-q", "--strict", home.path}).exitCode, 1);
  // Bare means MARLIX alone and no argument: with -q and a HOME the message comes, here it must
  // not.
  ProgramOptions bare;
  bare.marlix = home.path;
  ProgramResult plain = RunProgram(bare);
  EXPECT_EQ(plain.exitCode, 0);
  EXPECT_EQ(plain.output.find("No source found"), std::string::npos) << "the bare run stays as it was";
}

// The directory that -o writes into is locked by the run, as a home is,
// and its journal settled there first: runs writing into one directory
// wait for each other instead of clashing on the journal's name, and a run
// killed between the two renames of a pair there is mended by the next.
TEST(SourceFiles, ParallelRunsIntoOneDirectoryNeitherClashNorPartAPair) {
  TempHome home;
  fs::create_directory(HostFsPath(home.File("out")));
  constexpr int kRuns = 16;
  // The runs are all started before the first is waited for, so they overlap on the one directory
  // out.
  std::vector<StartedProgram> started;
  for (int i = 0; i < kRuns; ++i) {
    const std::string base = "X" + std::to_string(i);
    fs::create_directory(HostFsPath(home.File("s" + std::to_string(i))));
    home.Write("s" + std::to_string(i) + "/" + base + ".RAN", "Greeting\n- Hello " + base + "\n");
    ProgramOptions options;
    options.setMarlix = false;
    options.workingDirectory = home.path;
    options.captureErrors = true;
    options.arguments = {"-q", "-o", "out/" + base + ".RDX", "s" + std::to_string(i) + "/" + base + ".RAN"};
    started.push_back(LaunchProgram(options));
  }
  for (int i = 0; i < kRuns; ++i) {
    ProgramResult result = FinishProgram(started[i]);
    EXPECT_EQ(result.exitCode, 0) << i;
    // A run that waits for another says so on standard error, and only that.
    std::string said = result.output + result.errors;
    const std::string waiting = "velquist: Another run of Velquist is using ";
    // Cuts each waiting line out, its line feed included: the count runs from at to one past the
    // next line feed. A run may wait several times or not at all, so the number of lines is not
    // checked.
    for (std::size_t at; (at = said.find(waiting)) != std::string::npos;) said.erase(at, said.find('\n', at) + 1 - at);
    EXPECT_EQ(said, "") << i;
    const std::string base = "out/X" + std::to_string(i);
    EXPECT_EQ(home.Read(base + ".RLN"), "Hello X" + std::to_string(i) + "\r\n");
    // Each source has one group with one text, so the index has the same size in the sixteen runs,
    // and a file cut short would show.
    EXPECT_EQ(home.Read(base + ".RDX").size(), 2u + 61u + 4u);
  }
  EXPECT_EQ(home.List().size(), static_cast<std::size_t>(kRuns + 1));
  EXPECT_FALSE(home.Exists("out/.velquist-journal"));
}

#ifndef _WIN32
// A hook for the system calls. It kills the process at the moment the index file would get its
// final name, which comes after the .RLN has got its own. SIGKILL cannot be caught, so no cleanup
// runs; 0 lets the other calls go on.
int KillAtIndexRename(std::string_view call, const std::string& path) {
  if (KindOfCall(call) == CallKind::Rename && path.find("Q.RDX") != std::string::npos) raise(SIGKILL);
  return 0;
}
#endif

TEST(SourceFiles, APairPartedByAKillInTheOutputDirectoryIsMendedByTheNextRunThere) {
  POSIX_ONLY("fork and SIGKILL");
#ifndef _WIN32
  TempHome home;
  fs::create_directory(home.File("out"));
  fs::create_directory(home.File("si"));
  home.Write("si/Q.RAN", "Greeting\n- Hello\n");
  home.Write("si/R.RAN", "Farewell\n- Bye\n");
  ASSERT_EQ(RunWith(home, {"-q", "-o", "out/Q.RDX", "si/Q.RAN"}).exitCode, 0);
  const std::string texts = home.Read("out/Q.RLN"), index = home.Read("out/Q.RDX");
  // Other texts and another count, so both files of the new pair differ from the old ones and a
  // mixture is recognised.
  home.Write("si/Q.RAN", "Other\n- Something else\n- and more\n");
  // The run is made in a forked child and not by the built program, because the hook lives in the
  // memory of the process that sets it. The child's chdir leaves the test's own working directory
  // alone.
  pid_t child = fork();
  if (child == 0) {
    // _exit and not exit: the child must not run the exit handlers or flush the buffers it has
    // copied from the test process.
    if (chdir(home.path.c_str()) != 0) _exit(2);
    SetSystemCallFault(KillAtIndexRename);
    char program[] = "velquist", quiet[] = "-q", option[] = "-o", output[] = "out/Q.RDX", source[] = "si/Q.RAN";
    char* argv[] = {program, quiet, option, output, source, nullptr};
    _exit(RunVelquist(5, argv));
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // If the rename never came, the child would end by itself and what follows would prove nothing,
  // hence the ASSERT.
  ASSERT_TRUE(WIFSIGNALED(status)) << "killed between the two renames";
  // The new texts are in place while the index is still the old one: the pair is parted.
  ASSERT_NE(home.Read("out/Q.RLN"), texts);
  // The next run compiles another source into the same directory: the mending goes by the
  // directory, not by the name written.
  ProgramResult next = RunWith(home, {"-q", "-o", "out/R.RDX", "si/R.RAN"});
  EXPECT_EQ(next.exitCode, 0) << next.output;
  EXPECT_EQ(next.output + next.errors, "");
  // Mending goes back to the old pair, not on to the new one, and is done without a word on the
  // console.
  EXPECT_EQ(home.Read("out/Q.RLN"), texts);
  EXPECT_EQ(home.Read("out/Q.RDX"), index);
  EXPECT_EQ(home.List(), (Names{"out", "si"}));
  Names outputs;
  // The iterator gives names that start with a dot too, so a journal left behind would fail the
  // comparison; its order is unspecified, hence the sort.
  for (const auto& entry : fs::directory_iterator(home.File("out"))) outputs.push_back(entry.path().filename());
  std::sort(outputs.begin(), outputs.end());
  EXPECT_EQ(outputs, (Names{"Q.RDX", "Q.RLN", "R.RDX", "R.RLN"}));
#endif
}

// Outside the bare run an unknown name is followed by the closest known one
// and a key without a command says so; the bare run's lines stay as they were.
TEST(SourceFiles, AnUnknownNameIsFollowedByTheClosestOutsideTheBareRun) {
  TempHome home;
  // Three lines for three outcomes: a name near a known one, a key without a command, and a name
  // with nothing near enough to suggest.
  home.Write("MARLIX.KEY", "F1 ReadReplyMgs\nF2\nF3 Nonsense\n");
  home.Write("MARLIX.LNG", "ST_ImprotFile x\n");
  ProgramResult quiet = RunWith(home, {"-q", home.path});
  EXPECT_EQ(quiet.output,
            "  Unknown language in line 1 of MARLIX.LNG: ST_ImprotFile (did you mean ST_ImportFile?)\n"
            "  Invalid command in line 1 of MARLIX.KEY: ReadReplyMgs (did you mean ReadReplyMsg?)\n"
            "  No command after the key in line 2 of MARLIX.KEY: F2\n"
            "  Invalid command in line 3 of MARLIX.KEY: Nonsense\n");
  ProgramOptions bare;
  bare.marlix = home.path;
  const std::string console = RunProgram(bare).output;
  // The bare run names neither the file nor a likely name, and for the key without a command it
  // prints an empty command after the colon and the space.
  EXPECT_NE(console.find("\n  Unknown language in line 1: ST_ImprotFile\n"), std::string::npos) << console;
  EXPECT_NE(console.find("\n  Invalid command in line 1: ReadReplyMgs\n  Invalid command in line 2: \n"),
            std::string::npos)
      << console;
}

// --output-dir=DIR: every compiled file of the home in DIR, the same bytes
// as a run in the home writes there; the home not touched, the stale pair in
// DIR deleted and the one in the home left alone.
TEST(SourceFiles, AnOutputDirectoryTakesEveryCompiledFileOfTheHome) {
  const auto compiled = HomeRunFiles();
  TempHome home, out;
  FillSources(home);
  home.Write("OLD.RLN", "a stale pair in the home");
  home.Write("OLD.RDX", "");
  out.Write("GONE.RLN", "a stale pair in the output directory");
  out.Write("GONE.RDX", "");
  const auto before = home.Snapshot();
  ProgramResult result = RunWith(home, {"-q", "--output-dir=" + out.path, home.path});
  EXPECT_EQ(result.exitCode, 0) << result.output << result.errors;
  EXPECT_EQ(home.Snapshot(), before);
  // The map runs in the order of the names, so this list comes out sorted, as List gives it, and
  // can be compared directly.
  std::vector<std::string> written;
  for (const auto& [name, bytes] : compiled) {
    if (!home.Exists(name)) {
      written.push_back(name);
      EXPECT_EQ(out.Read(name), bytes) << name;
    }
  }
  EXPECT_EQ(out.List(), written) << "nothing else, the stale pair gone";
  // A missing output directory is not created. It ends the run with 1, a failure, and not with the
  // 2 of a usage error.
  ProgramResult missing = RunWith(home, {"-q", "--output-dir=" + out.File("none"), home.path});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.output, "  The output directory " + out.File("none") + " does not exist: no files are read or written.\n");
}

}  // namespace
