// The command line of velquist-dump: help, version, usage errors, how files
// are recognised and found, where the sources go, --check and --grid.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "DumpTestSupport.h"
#include "chartables/CharTables.h"
#include "help/HelpFile.h"
#include "dump/Dump.h"
#include "keyboard/Keyboard.h"
#include "language/Language.h"
#include "random/RandomSystem.h"

namespace {

const std::string kTry = "Try 'velquist-dump --help' for more information.\n";

// A printed source without its first two lines, which name the files it
// came from and is for.
std::string Body(const std::string& source) { return source.substr(source.find('\n', source.find('\n') + 1)); }

// A home holding the examples and their compiled files.
struct ExampleHome {
  TempHome home;
  ExampleHome() {
    for (const auto& entry : std::filesystem::directory_iterator(VELQUIST_SOURCE_DIR "/examples"))
      std::filesystem::copy_file(entry.path(), home.File(entry.path().filename().string()));
    for (auto step : {CompileCharsetTables, CompileKeyboard, CompileRandomSystem, CompileHelpFile}) RunInHome(home, step);
  }
};

TEST(DumpCommandLine, HelpAndVersion) {
  DumpRun help = RunDump({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.out.rfind("Usage: velquist-dump [OPTION]... FILE...\n", 0), 0u) << help.out;
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(RunDump({"-h"}).out, help.out);
  for (const char* option : {"--version", "-V"}) {
    DumpRun version = RunDump({option});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "velquist-dump " VELQUIST_VERSION "\n");
  }
}

TEST(DumpCommandLine, UsageErrors) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"--frob", "F.KBD"}, "velquist-dump: unrecognized option '--frob'\n"},
      {{"-x", "F.KBD"}, "velquist-dump: invalid option -- 'x'\n"},
      {{"F.KBD", "-o"}, "velquist-dump: option requires an argument -- 'o'\n"},
      {{"F.KBD", "--format"}, "velquist-dump: option '--format' requires an argument\n"},
      {{"--all=yes", "F.LNX"}, "velquist-dump: option '--all' doesn't allow an argument\n"},
      {{"--format=text", "F"}, "velquist-dump: unknown format 'text' (charset, escape, language, keyboard, random or help)\n"},
      {{}, "velquist-dump: no file given\n"},
      {{"-c", "-o", "out", "F.KBD"}, "velquist-dump: --check prints nothing, so -o has nothing to write\n"},
      {{"--grid", "--format=keyboard", "F"}, "velquist-dump: --grid shows charset tables only\n"},
  };
  for (const Case& c : cases) {
    DumpRun run = RunDump(c.args);
    EXPECT_EQ(run.exitCode, 2) << c.message;
    EXPECT_EQ(run.err, c.message + kTry);
    EXPECT_EQ(run.out, "");
  }
}

// The extension tells the kind in any letter case; --format overrides it; the
// content confirms it; a name not found as spelt is found without regard to case.
TEST(DumpCommandLine, FilesAreRecognisedAndFound) {
  ExampleHome example;
  const TempHome& home = example.home;
  std::string expected = RunDump({"MARLIX.KBD"}, home.path).out;
  ASSERT_NE(expected.find("Macro"), std::string::npos);
  std::filesystem::rename(home.File("MARLIX.KBD"), home.File("keys.Kbd"));
  EXPECT_EQ(Body(RunDump({"keys.Kbd"}, home.path).out), Body(expected));
  EXPECT_EQ(Body(RunDump({"KEYS.KBD"}, home.path).out), Body(expected));  // found as keys.Kbd
  std::filesystem::copy_file(home.File("keys.Kbd"), home.File("keys.bin"));
  EXPECT_EQ(Body(RunDump({"--format=keyboard", "keys.bin"}, home.path).out), Body(expected));
  EXPECT_EQ(Body(RunDump({"--format=kbd", "keys.bin"}, home.path).out), Body(expected));

  DumpRun unknown = RunDump({"keys.bin"}, home.path);
  EXPECT_EQ(unknown.exitCode, 1);
  EXPECT_EQ(unknown.err, "velquist-dump: keys.bin: no compiled file by its extension (.CHX .ESX .LNX .KBD .RDX .HLX); "
                         "give its kind with --format\n");
  DumpRun foreign = RunDump({"--format=help", "keys.bin"}, home.path);
  EXPECT_EQ(foreign.exitCode, 1);
  EXPECT_EQ(foreign.err, "velquist-dump: keys.bin: offset 0: not a help file: it does not begin with the index marker line \"*I\" CR LF\n");
  DumpRun textFile = RunDump({"MARLIX.RLN"}, home.path);
  EXPECT_EQ(textFile.err, "velquist-dump: MARLIX.RLN: a random text file is read with its index: name the .RDX beside it\n");
  DumpRun missing = RunDump({"nothing.hlx"}, home.path);
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.err, "velquist-dump: nothing.hlx: No such file or directory\n");
}

TEST(DumpCommandLine, RandomIndexWithItsTextFileInAnotherCase) {
  ExampleHome example;
  const TempHome& home = example.home;
  std::string expected = RunDump({"MARLIX.RDX"}, home.path).out;
  ASSERT_NE(expected.find("Quotes"), std::string::npos);
  std::filesystem::rename(home.File("MARLIX.RDX"), home.File("marlix.rdx"));
  std::filesystem::rename(home.File("MARLIX.RLN"), home.File("Marlix.rln"));
  DumpRun run = RunDump({"marlix.rdx"}, home.path);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(Body(run.out), Body(expected));
  std::filesystem::remove(home.File("Marlix.rln"));
  DumpRun missing = RunDump({"marlix.rdx"}, home.path);
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.err, "velquist-dump: marlix.rdx: offset 0: its random text file marlix.RLN is missing\n");
}

TEST(DumpCommandLine, OutputFileCheckAndSeveralFiles) {
  ExampleHome example;
  const TempHome& home = example.home;
  std::string keyboard = RunDump({"MARLIX.KBD"}, home.path).out;
  std::string help = RunDump({"MARLIX.HLX"}, home.path).out;

  DumpRun written = RunDump({"-o", "keys.txt", "MARLIX.KBD", "MARLIX.HLX"}, home.path);
  EXPECT_EQ(written.exitCode, 0) << written.err;
  EXPECT_EQ(written.out, "");
  EXPECT_EQ(home.Read("keys.txt"), keyboard + help);

  std::string before = home.Read("MARLIX.KBD");
  DumpRun itself = RunDump({"--output=MARLIX.KBD", "MARLIX.KBD"}, home.path);
  EXPECT_EQ(itself.exitCode, 1);
  EXPECT_EQ(itself.err, "velquist-dump: MARLIX.KBD: -o names this file itself; its source would replace it\n");
  EXPECT_EQ(home.Read("MARLIX.KBD"), before);
  EXPECT_EQ(RunDump({"-o", "MARLIX.KBD", "marlix.kbd"}, home.path).exitCode, 1);  // the same file, found by case
  EXPECT_EQ(home.Read("MARLIX.KBD"), before);

  DumpRun good = RunDump({"--check", "MARLIX.KBD", "LATIN1.CHX"}, home.path);
  EXPECT_EQ(good.exitCode, 0);
  EXPECT_EQ(good.out + good.err, "");
  home.Write("BROKEN.CHX", home.Read("LATIN1.CHX").substr(0, 1000));
  DumpRun bad = RunDump({"-c", "BROKEN.CHX"}, home.path);
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_EQ(bad.out, "");
  EXPECT_EQ(bad.err, "velquist-dump: BROKEN.CHX: offset 1000: the file ends here, but a charset table has 1066 bytes\n");

  // A file that cannot be read does not stop the others.
  DumpRun mixed = RunDump({"BROKEN.CHX", "MARLIX.KBD"}, home.path);
  EXPECT_EQ(mixed.exitCode, 1);
  EXPECT_EQ(mixed.out, keyboard);
  EXPECT_EQ(mixed.err, bad.err);
}

TEST(DumpCommandLine, GridOfACharsetTable) {
  ExampleHome example;
  DumpRun grid = RunDump({"--grid", "LATIN1.CHX"}, example.home.path);
  EXPECT_EQ(grid.exitCode, 0) << grid.err;
  EXPECT_EQ(grid.out.rfind("LATIN1.CHX: IBMPC \u2192 LATIN-1 2\n", 0), 0u) << grid.out;
  // Row 8: C for 0x80, "ue" for 0x81, nothing (the empty set) for 0x88; the
  // identity elsewhere in its PC character (0x8C is î).
  EXPECT_NE(grid.out.find("\n8_  C   ue  e   a   ae  a   aa  c   \u2205   ee  \\   \u2205   \u00EE   \u00EC   \u00C4   \u00C5\n"),
            std::string::npos)
      << grid.out;
  // Control bytes as their pictures; 0x00, the space and 0xFF (blanks all
  // three on a PC screen) as signs of their own, which the legend names.
  EXPECT_NE(grid.out.find("\n0_  \u2400   \u263A   \u263B"), std::string::npos) << grid.out;
  EXPECT_NE(grid.out.find("\n2_  \u2420   !   \""), std::string::npos) << grid.out;
  EXPECT_NE(grid.out.find("\n\u2205 nothing   \u2400 0x00   \u2420 space (0x20)   \u237D no-break space (0xFF)\n"
                          "every other byte as its PC character (code page 437)\n"),
            std::string::npos)
      << grid.out;
  DumpRun notCharset = RunDump({"--grid", "MARLIX.KBD"}, example.home.path);
  EXPECT_EQ(notCharset.exitCode, 1);
  EXPECT_EQ(notCharset.err, "velquist-dump: MARLIX.KBD: --grid shows charset tables only; this is a keyboard file\n");
}

// On a terminal the grid is the same text as redirected: all of it on a
// UTF-8 terminal (DEL as its house picture too), and in the C locale each
// character outside ASCII a '?'.
TEST(DumpCommandLine, GridOnATerminalInEachLocale) {
  ExampleHome example;
  const std::string piped = RunDump({"--grid", "LATIN1.CHX"}, example.home.path).out;
  ASSERT_NE(piped.find("\u2302"), std::string::npos) << "the grid shows DEL";
  std::string ascii;
  for (std::size_t at = 0; at < piped.size(); ++at) {
    const unsigned char c = static_cast<unsigned char>(piped[at]);
    if (c < 0x80) {
      ascii += piped[at];
    } else if ((c & 0xC0) != 0x80) {
      ascii += '?';  // the first byte of a character in UTF-8; the others follow it
    }
  }
  const struct {
    const char* locale;
    std::string shown;
  } cases[] = {{"C.UTF-8", piped}, {"C", ascii}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    DumpRun terminal = RunDumpOnTerminal({"--grid", "LATIN1.CHX"}, example.home.path, c.locale);
    EXPECT_EQ(terminal.exitCode, 0) << terminal.err;
    EXPECT_EQ(terminal.out, c.shown);
  }
}

// Redirected, a source goes out byte for byte; on a terminal, the PC
// characters become the terminal's and control bytes from a file (an escape
// sequence, say) are shown, never obeyed.
TEST(DumpCommandLine, SourcesOnATerminal) {
  TempHome home;
  home.Write("MARLIX.LNG", "WT_Area \x1B[31mred\x84\\r\n");
  RunInHome(home, CompileLanguage);
  home.Write("MARLIX.HLP", "*B 1,Intro\r\nHello\r\n*E\r\n");
  RunInHome(home, CompileHelpFile);
  DumpResult inProcess = DumpFile(home.File("MARLIX.LNX"), DumpKind::Language);
  DumpRun piped = RunDump({"MARLIX.LNX"}, home.path);
  EXPECT_EQ(Body(piped.out), Body(inProcess.text));
  EXPECT_NE(piped.out.find("WT_Area             \x1B[31mred\x84\\r\n"), std::string::npos);
  // Whatever the locale: a redirected source is a file's content.
  const char* was = std::getenv("LC_ALL");
  const std::string saved = was != nullptr ? was : "";
  setenv("LC_ALL", "C.UTF-8", 1);
  DumpRun pipedUtf8 = RunDump({"MARLIX.LNX"}, home.path);
  if (was != nullptr) setenv("LC_ALL", saved.c_str(), 1); else unsetenv("LC_ALL");
  EXPECT_EQ(pipedUtf8.out, piped.out);

  DumpRun utf8 = RunDumpOnTerminal({"MARLIX.LNX", "MARLIX.HLX"}, home.path, "en_US.UTF-8");
  EXPECT_EQ(utf8.exitCode, 0);
  EXPECT_NE(utf8.out.find("WT_Area             \u2190[31mred\u00E4\\r\n"), std::string::npos) << utf8.out;
  EXPECT_NE(utf8.out.find("*B 1,Intro\nHello\n*E\n"), std::string::npos) << utf8.out;  // CR LF ends a line
  EXPECT_EQ(utf8.out.find('\x1B'), std::string::npos);
  DumpRun plain = RunDumpOnTerminal({"MARLIX.LNX"}, home.path, "C");
  // In a locale that is not UTF-8 only ASCII is safe: 0x84 is a C1 control in the ISO 8859 sets.
  EXPECT_NE(plain.out.find("WT_Area             ?[31mred?\\r\n"), std::string::npos) << plain.out;
}

}  // namespace
