// The command line of velquist-dump's makers: --make-charset (the source on
// standard output alone, the notes on standard error, -o, both directions,
// a round trip through velquist and --grid) and --map (a page on standard
// output or into -o), and their usage mistakes.
#include <gtest/gtest.h>

#include <filesystem>

#include "DumpTestSupport.h"
#include "keyboard/Keyboard.h"

namespace {

// Runs the built program with --make-charset and --map and compares exit code, standard output and
// standard error, mostly to the letter. Exit code 2 goes with a mistake in how options are
// combined or spelt and is followed by the hint in kTry; exit code 1 goes with a well-formed
// request that cannot be met and has no hint. Tests that need files work in a home of their own,
// where the output of one run becomes the input of the next.
const std::string kTry = "Try 'velquist-dump --help' for more information.\n";

TEST(DumpMakers, UsageErrors) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // Each case breaks one rule. For the numbers, 40000 lies above 32767 and 2x has a letter after
  // its digit, and both get the same wording with the rejected text quoted. For --map, no FILE and
  // two FILEs give one and the same message.
  const Case cases[] = {
      {{"--make-charset=CP437:KOI8-R", "F.CHX"},
       "velquist-dump: --make-charset makes a source from the system's converters: give no FILE\n"},
      {{"--make-charset=CP437"}, "velquist-dump: --make-charset takes FROM:TO, two character sets with a colon between them\n"},
      {{"--make-charset=CP437:KOI8-R", "--grid"},
       "velquist-dump: --make-charset takes no other option than -o and those of the source it makes\n"},
      {{"--name-a=X", "F.CHX"},
       "velquist-dump: --number-a, --number-b, --range-mode, --name-a, --name-b and --replacement go with --make-charset\n"},
      {{"--make-charset=CP437:KOI8-R", "--number-b=40000"},
       "velquist-dump: --number-b takes a whole number from -32768 to 32767, not '40000'\n"},
      {{"--make-charset=CP437:KOI8-R", "--range-mode=2x"},
       "velquist-dump: --range-mode takes a whole number from -32768 to 32767, not '2x'\n"},
      {{"--map"}, "velquist-dump: --map draws one keyboard file: give one FILE\n"},
      {{"--map", "A.KBD", "B.KBD"}, "velquist-dump: --map draws one keyboard file: give one FILE\n"},
      {{"--map", "--check", "A.KBD"}, "velquist-dump: --map takes no other option than -o and --format\n"},
      {{"--map", "--format=charset", "A.KBD"}, "velquist-dump: --map draws keyboard files only\n"},
  };
  // No case needs its file to exist: the message is about the options, and nothing may reach
  // standard output.
  for (const Case& c : cases) {
    DumpRun run = RunDump(c.args);
    EXPECT_EQ(run.exitCode, 2) << c.message;
    EXPECT_EQ(run.err, c.message + kTry);
    EXPECT_EQ(run.out, "");
  }
}

TEST(DumpMakers, CharsetRoundTripThroughVelquistAndTheGrid) {
  TempHome home;
  // Both directions: the source on standard output alone.
  DumpRun there = RunDump({"--make-charset=CP866:KOI8-R", "--range-mode=2"}, home.path);
  ASSERT_EQ(there.exitCode, 0) << there.err;
  EXPECT_EQ(there.out.rfind("; Charset table made by velquist-dump", 0), 0u);
  // A note does not make the run fail. CP866 has the no-break space at 0xFF and KOI8-R has it at
  // 0x9A, so entry 255 should become 0x9A; as no table line can set that entry, the program
  // reports it and leaves 0xFF.
  EXPECT_EQ(there.err,
            "velquist-dump: --make-charset=CP866:KOI8-R: entry 255 (U+00A0 NO-BREAK SPACE in CP866) should become 0x9A "
            "in KOI8-R, but no table line sets entry 255: it stays 0xFF\n");
  // Standard output is saved as the source unchanged, so a note that strayed into it would reach
  // the compiler too.
  home.Write("RU.CHS", there.out);
  DumpRun back = RunDump({"--make-charset=KOI8-R:CP866", "-o", "BACK.CHS"}, home.path);
  ASSERT_EQ(back.exitCode, 0) << back.err;
  EXPECT_EQ(back.out, "");
  // The way back meets the same limit with another character: 0xFF in KOI8-R is the hard sign,
  // which CP866 has at 0x9A.
  EXPECT_EQ(back.err,
            "velquist-dump: --make-charset=KOI8-R:CP866: entry 255 (U+042A CYRILLIC CAPITAL LETTER HARD SIGN in KOI8-R) "
            "should become 0x9A in CP866, but no table line sets entry 255: it stays 0xFF\n");
  ASSERT_TRUE(home.Exists("BACK.CHS"));

  ProgramOptions compile;
  compile.workingDirectory = home.path;
  // The made source must compile without a word on either stream, so it has to be valid as it
  // stands, with no editing by hand.
  compile.arguments = {"-q", "RU.CHS"};
  compile.captureErrors = true;
  ProgramResult compiled = RunProgram(compile);
  ASSERT_EQ(compiled.exitCode, 0) << compiled.output << compiled.errors;
  EXPECT_EQ(compiled.output + compiled.errors, "");
  // 1066 bytes is the full size of a compiled charset table.
  ASSERT_EQ(home.Read("RU.CHX").size(), 1066u);

  // The grid names the table and shows CP866's А (0x80) as KOI8-R's 0xE1,
  // which the PC character set draws as ß.
  DumpRun grid = RunDump({"--grid", "RU.CHX"}, home.path);
  ASSERT_EQ(grid.exitCode, 0) << grid.err;
  EXPECT_EQ(grid.out.rfind("RU.CHX: CP866 \u2192 KOI8-R 2\n", 0), 0u) << grid.out;
  EXPECT_NE(grid.out.find("\n8_  \u00DF   "), std::string::npos) << grid.out;

  // The compiled table read back compiles to the same bytes again.
  DumpRun dumped = RunDump({"-o", "AGAIN.CHS", "RU.CHX"}, home.path);
  // From here the options in compile are used again with only the arguments changed, so this run
  // takes place in the same home.
  ASSERT_EQ(dumped.exitCode, 0) << dumped.err;
  compile.arguments = {"-q", "AGAIN.CHS"};
  ASSERT_EQ(RunProgram(compile).exitCode, 0);
  // The compiled files are compared and not the sources, since a printed source begins with lines
  // that name its files and so differs from the made one.
  EXPECT_EQ(home.Read("AGAIN.CHX"), home.Read("RU.CHX"));
}

// Both arguments have the right FROM:TO form, so these are refusals with exit code 1 and not usage
// errors: one name is unknown to iconv, the other is a known set whose characters can take several
// bytes.
TEST(DumpMakers, RefusalsOnTheCommandLine) {
  DumpRun unknown = RunDump({"--make-charset=NO-SUCH-SET:KOI8-R"});
  EXPECT_EQ(unknown.exitCode, 1);
  EXPECT_EQ(unknown.out, "");
  EXPECT_EQ(unknown.err,
            "velquist-dump: --make-charset=NO-SUCH-SET:KOI8-R: \"NO-SUCH-SET\" is no character set that iconv knows "
            "(iconv -l lists them)\n");
  DumpRun wide = RunDump({"--make-charset=KOI8-R:UTF-8"});
  EXPECT_EQ(wide.exitCode, 1);
  EXPECT_NE(wide.err.find("UTF-8 is not a character set of one byte per character"), std::string::npos) << wide.err;
}

TEST(DumpMakers, MapOnStandardOutputAndIntoAFile) {
  TempHome home;
  home.Write("MARLIX.KEY", "F1 Help\n@X ReadAskExit\n");
  RunInHome(home, CompileKeyboard);
  DumpRun page = RunDump({"--map", "MARLIX.KBD"}, home.path);
  ASSERT_EQ(page.exitCode, 0) << page.err;
  EXPECT_EQ(page.out.rfind("<!DOCTYPE html>\n", 0), 0u);
  EXPECT_NE(page.out.find("id=\"plain-F1\""), std::string::npos);
  DumpRun written = RunDump({"--map", "-o", "map.html", "MARLIX.KBD"}, home.path);
  EXPECT_EQ(written.exitCode, 0) << written.err;
  // With -o the page must be byte for byte the one that went to standard output.
  EXPECT_EQ(home.Read("map.html"), page.out);
  // The output name differs from the input only in the case of its letters and still counts as the
  // same file; the message uses the spelling given as FILE.
  DumpRun itself = RunDump({"--map", "-o", "marlix.KBD", "MARLIX.KBD"}, home.path);
  EXPECT_EQ(itself.exitCode, 1);
  EXPECT_EQ(itself.err, "velquist-dump: MARLIX.KBD: -o names this file itself; the page would replace it\n");
  // The first two bytes announce one key binding and a single byte follows, so the file ends
  // inside it. Only the start of the message is compared, which leaves the offset open.
  home.Write("BAD.KBD", std::string("\x01\x00\x00", 3));
  DumpRun bad = RunDump({"--map", "BAD.KBD"}, home.path);
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_EQ(bad.out, "");
  EXPECT_EQ(bad.err.rfind("velquist-dump: BAD.KBD: offset ", 0), 0u) << bad.err;
  // No X.CHX exists in this home, so the kind is told from the extension and refused before a
  // missing file could be reported.
  DumpRun other = RunDump({"--map", "X.CHX"}, home.path);
  EXPECT_EQ(other.err, "velquist-dump: X.CHX: --map draws keyboard files only; this is a charset file\n");
}

}  // namespace
