// What the FILEs of velquist-dump stand for: a directory for every compiled
// file in it (with --check), a random index for itself and the one text file
// that velquist wrote with it among case twins (or the one --text names);
// options that do not fit a file; and names in messages, shown safely.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "DumpTestSupport.h"
#include "chartables/CharTables.h"
#include "keyboard/Keyboard.h"
#include "random/RandomSystem.h"

namespace {

const std::string kTry = "Try 'velquist-dump --help' for more information.\n";

// The texts of a dumped random source: its item lines.
std::string Items(const std::string& source) {
  std::string items;
  std::size_t at = 0;
  while ((at = source.find("\n-", at)) != std::string::npos) {
    std::size_t end = source.find('\n', at + 1);
    items += source.substr(at + 1, end - at);
    at = end;
  }
  return items;
}

TEST(DumpOperands, ADirectoryStandsForItsCompiledFilesWithCheck) {
  TempHome home;
  home.Write("MARLIX.KEY", "F1 Help\n");
  home.Write("A.CHS", "1\n2\n0\nFROM\nTO\n");
  RunInHome(home, CompileKeyboard);
  RunInHome(home, CompileCharsetTables);
  DumpRun good = RunDump({"--check", home.path});
  EXPECT_EQ(good.exitCode, 0) << good.err;
  EXPECT_EQ(good.out + good.err, "");

  // Kind by kind in velquist's order: the charset tables before the keyboard.
  home.Write("MARLIX.KBD", home.Read("MARLIX.KBD") + "x");
  home.Write("b.chx", "short");
  home.Write(".hidden.CHX", "not looked at");
  DumpRun bad = RunDump({"--check", "."}, home.path);
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_EQ(bad.err,
            "velquist-dump: ./b.chx: offset 5: the file ends here, but a charset table has 1066 bytes\n"
            "velquist-dump: ./MARLIX.KBD: offset 9: 1 byte after the last record; 1 binding and 0 macros take 9 bytes\n");
  EXPECT_EQ(RunDump({"--check", "--format=keyboard", "."}, home.path).err,
            "velquist-dump: ./MARLIX.KBD: offset 9: 1 byte after the last record; 1 binding and 0 macros take 9 bytes\n");

  std::filesystem::create_directory(home.File("empty"));
  DumpRun empty = RunDump({"--check", "empty"}, home.path);
  EXPECT_EQ(empty.exitCode, 1);
  EXPECT_EQ(empty.err, "velquist-dump: empty: no compiled file in this directory (.CHX .ESX .LNX .KBD .RDX .HLX)\n");

  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"empty"}, {"--format=charset", "MARLIX.KBD", "empty"}}) {
    DumpRun withoutCheck = RunDump(args, home.path);
    EXPECT_EQ(withoutCheck.exitCode, 2);
    EXPECT_EQ(withoutCheck.err,
              "velquist-dump: empty is a directory: give --check to check every compiled file in it, or name a file\n" +
                  kTry);
    EXPECT_EQ(withoutCheck.out, "");
  }
}

// Two random sources whose names differ only in case leave two pairs whose
// names differ only in case; each index is read with the text file that
// velquist wrote with it: the one whose every entry fits.
TEST(DumpOperands, TheTextFileOfAnIndexAmongCaseTwins) {
  TempHome home;
  RandomFiles a = CompileRandomSource("Greeting\n-Hello\n-A text long enough to reach past the other file\n");
  RandomFiles b = CompileRandomSource("Other\n-Hi\n");
  home.Write("v1.2.rDx", a.index);
  home.Write("v1.2.Rln", a.texts);
  home.Write("v1.2.RDX", b.index);
  home.Write("v1.2.RLN", b.texts);

  DumpRun twin = RunDump({"v1.2.rDx"}, home.path);
  EXPECT_EQ(twin.exitCode, 0) << twin.err;
  EXPECT_EQ(Items(twin.out), "- Hello\n- A text long enough to reach past the other file\n") << twin.out;
  EXPECT_NE(twin.out.find("from v1.2.rDx and v1.2.Rln,"), std::string::npos) << twin.out;
  DumpRun exact = RunDump({"v1.2.RDX"}, home.path);  // both fit: the one spelt v1.2.RLN
  EXPECT_EQ(exact.exitCode, 0) << exact.err;
  EXPECT_NE(exact.out.find("from v1.2.RDX and v1.2.RLN,"), std::string::npos) << exact.out;
  EXPECT_EQ(Items(exact.out), "- Hi\n");

  // --text names the text file outright.
  DumpRun named = RunDump({"--text", "v1.2.RLN", "v1.2.rDx"}, home.path);
  EXPECT_EQ(named.exitCode, 1);
  EXPECT_EQ(named.err, "velquist-dump: v1.2.rDx: offset 67: entry 2 of list '-' of \"Greeting\" points to offset 7, past "
                       "the end of v1.2.RLN (4 bytes)\n");
  home.Write("texts.bak", home.Read("v1.2.Rln"));
  DumpRun backup = RunDump({"--text=texts.bak", "v1.2.rDx"}, home.path);
  EXPECT_EQ(backup.exitCode, 0) << backup.err;
  EXPECT_EQ(Items(backup.out), Items(twin.out));
}

TEST(DumpOperands, OptionsThatDoNotFitAFile) {
  TempHome home;
  home.Write("MARLIX.KEY", "F1 Help\n");
  RunInHome(home, CompileKeyboard);
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string message;
  };
  const Case cases[] = {
      {{"--all", "--format=keyboard", "F"}, 2, "velquist-dump: --all lists the texts of language files only\n" + kTry},
      {{"--text=T", "--format=charset", "F"}, 2,
       "velquist-dump: --text names the random text file of a random index only\n" + kTry},
      {{"--text=T", "A.RDX", "B.RDX"}, 2,
       "velquist-dump: --text names the random text file of one random index: give one FILE\n" + kTry},
      {{"--all", "MARLIX.KBD"}, 1,
       "velquist-dump: MARLIX.KBD: --all lists the texts of language files only; this is a keyboard file\n"},
      {{"--text=T", "MARLIX.KBD"}, 1,
       "velquist-dump: MARLIX.KBD: --text names the random text file of a random index only; this is a keyboard file\n"},
  };
  for (const Case& c : cases) {
    DumpRun run = RunDump(c.args, home.path);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.message;
    EXPECT_EQ(run.err, c.message);
    EXPECT_EQ(run.out, "");
  }
}

// A name in a message never reaches a terminal as a control: its control
// characters are made visible wherever the message goes (it stays one line),
// and on a terminal of another locale than UTF-8 a byte from 0x80 up (0x9B
// is a control sequence introducer there) is a '?'.
TEST(DumpOperands, NamesInMessagesAreShownSafely) {
  TempHome home;
  const std::string name = "t\x1B]0;owned\x07\x9B" "2J\n.KBD";
  home.Write(name, "no keyboard file");
  const std::string shown = "t\\x1B]0;owned\\x07\x9B" "2J\\n.KBD";
  const std::string message = "velquist-dump: " + shown + ": offset 0: not a keyboard file: it counts 28526 key bindings; "
                              "the compiler writes at most 256";
  DumpRun piped = RunDump({"--check", name}, home.path);
  EXPECT_EQ(piped.exitCode, 1);
  EXPECT_EQ(piped.err, message + "\n");  // redirected: the bytes of the name but its controls, exactly

  DumpRun terminal = RunDumpOnTerminal({"--check", name}, home.path, "C", true);
  EXPECT_EQ(terminal.exitCode, 1);
  std::string onTerminal = message;
  onTerminal.replace(onTerminal.find('\x9B'), 1, "?");
  EXPECT_EQ(terminal.out, onTerminal + "\n");
  DumpRun utf8 = RunDumpOnTerminal({"--check", name}, home.path, "C.UTF-8", true);
  EXPECT_EQ(utf8.out.find('\x1B'), std::string::npos);
  EXPECT_EQ(utf8.out.find('\x9B'), std::string::npos);
  EXPECT_EQ(utf8.out.find('\x07'), std::string::npos);

  // A name that a glob gives may look like an option; its mistake is shown the same way.
  DumpRun option = RunDump({"--\x1B]0;owned\x07", "-\x1B"}, home.path);
  EXPECT_EQ(option.exitCode, 2);
  EXPECT_EQ(option.err, "velquist-dump: unrecognized option '--\\x1B]0;owned\\x07'\n" + kTry);
  EXPECT_EQ(RunDump({"-\x1B"}, home.path).err, "velquist-dump: invalid option -- '\\x1B'\n" + kTry);
}

TEST(DumpOperands, TheOutputIsWrittenWhereItsNameLeads) {
  POSIX_ONLY("links and devices");
  TempHome home;
  home.Write("MARLIX.KEY", "F1 Help\n");
  RunInHome(home, CompileKeyboard);
  std::filesystem::create_directory(home.File("elsewhere"));
  home.Write("elsewhere/real.key", "old");
  std::filesystem::create_symlink("elsewhere/real.key", home.File("link.key"));
  home.Write("notes.key", "keep");
  const std::string source = RunDump({"MARLIX.KBD"}, home.path).out;
  ASSERT_NE(source, "");
  for (const char* output : {"link.key", "NOTES.KEY", "/dev/null"}) {
    SCOPED_TRACE(output);
    DumpRun run = RunDump({"-o", output, "MARLIX.KBD"}, home.path);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out + run.err, "");
  }
  EXPECT_EQ(RunDump({"-o", "/dev/stdout", "MARLIX.KBD"}, home.path).out, source);
  EXPECT_TRUE(std::filesystem::is_symlink(home.File("link.key")));
  EXPECT_EQ(home.Read("elsewhere/real.key"), source);
  EXPECT_EQ(home.Read("notes.key"), "keep");
  EXPECT_EQ(home.Read("NOTES.KEY"), source);
  DumpRun given = RunDump({"MARLIX.KEY"}, home.path);
  EXPECT_EQ(given.exitCode, 1);
  EXPECT_EQ(given.err, "velquist-dump: MARLIX.KEY: a keyboard source, which velquist-dump does not read; its compiled "
                       "file is MARLIX.KBD (velquist MARLIX.KEY writes it)\n");
}

// In a directory the user may enter but not list, a random index is still
// dumped, but its standard output is the source alone: the listing's failure
// (which leaves the dump unsure of a case twin of its text file) goes to
// standard error in velquist-dump's name, and the exit status is 1.
TEST(DumpOperands, AListingFailureStaysOffTheSource) {
  POSIX_ONLY("permission bits");
  if (!RunningAsRoot()) GTEST_SKIP() << "needs root to run as a second user (nobody), whom permission bits bind";
  TempHome home;
  std::filesystem::create_directory(home.File("D"));
  home.Write("D/X.RAN", "Group\n- one\n");
  TempHome compiled;
  compiled.Write("X.RAN", "Group\n- one\n");
  RunInHome(compiled, CompileRandomSystem);
  home.Write("D/X.RDX", compiled.Read("X.RDX"));
  home.Write("D/X.RLN", compiled.Read("X.RLN"));
  const std::string source = RunDump({"D/X.RDX"}, home.path).out;
  std::filesystem::permissions(home.path, std::filesystem::perms(0755));
  std::filesystem::permissions(home.File("D"), std::filesystem::perms(0711));
  DumpRun run = RunDumpLimited({"D/X.RDX"}, home.path, -1, 0, 65534);
  EXPECT_EQ(run.out, source);
  EXPECT_EQ(run.err, "velquist-dump: Cannot read D/: Permission denied\n");
  EXPECT_EQ(run.exitCode, 1);
  DumpRun check = RunDumpLimited({"--check", "D"}, home.path, -1, 0, 65534);
  EXPECT_EQ(check.err, "velquist-dump: Cannot read D/: Permission denied\n") << "why, not that nothing is there";
  EXPECT_EQ(check.exitCode, 1);
  std::filesystem::permissions(home.File("D"), std::filesystem::perms(0755));
}

// Bytes of 128 and above in charset and escape tables come back as tokens
// (the source is ASCII), or with --raw-bytes as themselves; each compiles
// back into the same file.
TEST(DumpOperands, HighBytesAreTokensUnlessRawBytesAreAsked) {
  TempHome home;
  home.Write("T.ESC", "German\nae \\d132\noe \\d148 x\n");
  home.Write("T.CHS", "0\n0\n2\nFrom\nTo\n\\xE4\n");
  RunInHome(home, CompileEscapeTables);
  RunInHome(home, CompileCharsetTables);
  for (const char* file : {"T.ESX", "T.CHX"}) {
    SCOPED_TRACE(file);
    const std::string tokens = RunDump({file}, home.path).out;
    EXPECT_TRUE(std::none_of(tokens.begin(), tokens.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }));
    const std::string raw = RunDump({"--raw-bytes", file}, home.path).out;
    EXPECT_NE(raw, tokens);
    const std::string source = std::string(file).substr(0, 2) + (file[3] == 'S' ? "ESC" : "CHS");
    for (const std::string& dumped : {tokens, raw}) {
      TempHome again;
      again.Write(source, dumped);
      RunInHome(again, file[3] == 'S' ? CompileEscapeTables : CompileCharsetTables);
      EXPECT_EQ(again.Read(file), home.Read(file));
    }
  }
  EXPECT_NE(RunDump({"T.ESX"}, home.path).out.find("ae \\x84\noe \\x94 x\n"), std::string::npos);
}

}  // namespace
