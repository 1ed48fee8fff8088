// Whole runs of the built velquist program: the console bytes of a run, where
// the home directory is, and that a compiled file is never lost or left
// half-written when its source cannot be read or the output cannot be written.
#include <gtest/gtest.h>
#include <cctype>

#include <filesystem>
#include <string>
#include <vector>

#include "TerminalRun.h"
#include "TestHome.h"

namespace fs = std::filesystem;

namespace {

using Names = std::vector<std::string>;

// The rule is 79 bytes of 0xC4, the horizontal line of code page 437: the raw form a run gives
// when it does not convert its console.
const std::string kBanner = "\nVelquist 2.31 - Marlix Files Compiler.\n" + std::string(79, '\xC4') + "\n";
// These three headings come in a home run even when their sources are absent. Each begins with its
// line feed rather than ending with one, so a message starting with "\n  " can follow them.
const std::string kHeadings =
    "\nProcessing Language Definitions."
    "\nProcessing Keyboard Definitions."
    "\nProcessing Help File.";
const std::string kFinished = "\n\nFinished!\n";

// One help block: the compiled file is 103 bytes.
const std::string kHelpSource = "*B 1,Intro\r\nHello\r\n*E\r\n";
const std::string kOldHelp = "old compiled help, to be kept byte for byte";

// The user the permission cases run as: root ignores permission bits.
int UnprivilegedUid() { return RunningAsRoot() ? 65534 : -1; }

ProgramResult RunIn(const TempHome& home) {
  ProgramOptions options;
  options.marlix = home.path;
  return RunProgram(options);
}

// The compiled help file of kHelpSource, made in a home of its own.
std::string CompiledHelp() {
  TempHome home;
  home.Write("MARLIX.HLP", kHelpSource);
  EXPECT_EQ(RunIn(home).exitCode, 0);
  return home.Read("MARLIX.HLX");
}

// Counts overlapping matches too, as the search goes on one byte after the last match: "aa" is
// found twice in "aaa".
std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Three ways to name a home: MARLIX set with the run started elsewhere, MARLIX unset, and MARLIX
// empty, which counts as unset. The output must be the same bytes in each.
TEST(ProgramRun, WithoutSourcesTheConsoleShowsBannerHeadingsAndFinished) {
  TempHome home;
  TempHome elsewhere;
  ProgramOptions set;
  set.marlix = home.path;
  set.workingDirectory = elsewhere.path;
  ProgramOptions unset;
  unset.setMarlix = false;
  unset.workingDirectory = home.path;
  ProgramOptions empty;
  empty.marlix = "";
  empty.workingDirectory = home.path;
  for (const ProgramOptions& options : {set, unset, empty}) {
    SCOPED_TRACE(options.setMarlix ? "MARLIX=" + options.marlix : "MARLIX unset");
    ProgramResult result = RunProgram(options);
    EXPECT_EQ(result.output, kBanner + kHeadings + kFinished);
    EXPECT_EQ(result.exitCode, 0);
    // Both directories stay empty, so a run without sources leaves no compiled, temporary or lock
    // file behind.
    EXPECT_EQ(home.List(), Names{});
    EXPECT_EQ(elsewhere.List(), Names{});
  }
}

TEST(ProgramRun, TheHomeDirectoryIsMarlixOrTheWorkingDirectory) {
  const std::string compiled = CompiledHelp();
  ASSERT_EQ(compiled.size(), 103u);
  const struct {
    bool setMarlix;
    std::string suffix;  // appended to the home path in MARLIX
    bool backslashes;    // MARLIX written with backslashes
    bool runInHome;
  } cases[] = {
      {false, "", false, true},  // unset: the working directory
      {true, "", false, false},
      {true, "/", false, false},
      {true, "", true, false},   // \tmp\velquist-test-...: backslashes are separators
  };
  for (const auto& c : cases) {
    TempHome home;
    TempHome elsewhere;
    home.Write("MARLIX.HLP", kHelpSource);
    ProgramOptions options;
    options.setMarlix = c.setMarlix;
    options.marlix = home.path + c.suffix;
    if (c.backslashes) {
      // On POSIX /tmp/home becomes \tmp\home, which the program must read as the same directory.
      for (char& ch : options.marlix) {
        if (ch == '/') ch = '\\';
      }
    }
    // Where MARLIX is set the run starts elsewhere, so a program that fell back to the working
    // directory would leave no MARLIX.HLX in the home.
    options.workingDirectory = c.runInHome ? home.path : elsewhere.path;
    SCOPED_TRACE(c.setMarlix ? "MARLIX=" + options.marlix : "MARLIX unset");
    ProgramResult result = RunProgram(options);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, kBanner + kHeadings + kFinished);
    EXPECT_EQ(home.Read("MARLIX.HLX"), compiled);
    EXPECT_EQ(elsewhere.List(), Names{});
  }
}

// Four homes that cannot be used: a path on an absent drive, the same in lower case with slashes,
// the drive alone, and a name of 5001 bytes. The run still prints its headings and ends with exit
// code 1.
TEST(ProgramRun, AnUnusableHomeIsNamedOnceAndNothingIsWritten) {
  const std::string tooLong = "/" + std::string(5000, 'm');
  const std::string drive = AbsentDrive();  // "C:" on POSIX
  ASSERT_FALSE(drive.empty());
  std::string lowerDrive = drive;
  lowerDrive[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(drive[0])));
  for (const std::string& marlix : {drive + "\\MAIL", lowerDrive + "/mail/", drive, tooLong}) {
    SCOPED_TRACE(marlix.substr(0, 20));
    // Sources in the working directory and (on POSIX) under a directory named
    // like the drive must stay unread: the home directory is not the working
    // directory.
    TempHome home;
    home.Write("MARLIX.HLP", kHelpSource);
    if (!kWindowsHost) {
      fs::create_directories(home.File(drive + "/MAIL"));
      home.Write(drive + "/MAIL/MARLIX.HLP", kHelpSource);
      home.Write(drive + "/MARLIX.HLP", kHelpSource);
    }
    ProgramOptions options;
    options.marlix = marlix;
    options.workingDirectory = home.path;
    ProgramResult result = RunProgram(options);
    EXPECT_EQ(result.output.rfind(kBanner + "\n  ", 0), 0u) << "the message follows the banner";
    // A message starts with a line feed and two spaces and a heading with a line feed and a
    // letter, so this counts messages only.
    EXPECT_EQ(Occurrences(result.output, "\n  "), 1u) << result.output.substr(0, 400);
    EXPECT_EQ(result.output.substr(result.output.size() - kHeadings.size() - kFinished.size()), kHeadings + kFinished);
    EXPECT_EQ(home.List(), (kWindowsHost ? Names{"MARLIX.HLP"} : Names{drive, "MARLIX.HLP"}));
    if (!kWindowsHost) {
      EXPECT_FALSE(home.Exists(drive + "/MAIL/MARLIX.HLX"));
      EXPECT_FALSE(home.Exists(drive + "/MARLIX.HLX"));
    }
    EXPECT_EQ(result.exitCode, 1) << "nothing could be compiled: not a success";
  }
}

// With 0555 the directory can be listed and its files read, but no name in it can be created or
// replaced, so the new file can reach neither a temporary name nor the final one.
TEST(ProgramRun, AReadOnlyHomeKeepsTheOldCompiledFile) {
  POSIX_ONLY("permission bits of a directory, as another user (on Windows: WindowsFaults)");
  TempHome home;
  home.Write("MARLIX.HLP", kHelpSource);
  home.Write("MARLIX.HLX", kOldHelp);
  fs::permissions(home.path, static_cast<fs::perms>(0555));
  ProgramOptions options;
  options.marlix = home.path;
  // As root the run is switched to another user; otherwise -1 leaves the user as it is.
  options.uid = UnprivilegedUid();
  ProgramResult result = RunProgram(options);
  EXPECT_EQ(result.output, kBanner + kHeadings + "\n  Cannot write " + home.File("MARLIX.HLX") + ": Permission denied" +
                               kFinished);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(home.Read("MARLIX.HLX"), kOldHelp);
  // The list also shows that no temporary file stays behind.
  EXPECT_EQ(home.List(), (Names{"MARLIX.HLP", "MARLIX.HLX"}));
}

// A source that exists but cannot be read is a failure with exit code 1, unlike an absent one,
// which the bare run passes over in silence with 0.
TEST(ProgramRun, AnUnreadableSourceIsNamedAndItsCompiledFileKept) {
  POSIX_ONLY("permission bits, as another user (on Windows a locked source: WindowsFaults)");
  TempHome home;
  home.Write("MARLIX.HLP", kHelpSource);
  home.Write("MARLIX.HLX", kOldHelp);
  fs::permissions(home.File("MARLIX.HLP"), fs::perms::none);
  ProgramOptions options;
  options.marlix = home.path;
  options.uid = UnprivilegedUid();
  ProgramResult result = RunProgram(options);
  EXPECT_EQ(result.output, kBanner + kHeadings + "\n  Cannot read " + home.File("MARLIX.HLP") + ": Permission denied" +
                               kFinished);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(home.Read("MARLIX.HLX"), kOldHelp);
  EXPECT_EQ(home.List(), (Names{"MARLIX.HLP", "MARLIX.HLX"}));
}

TEST(ProgramRun, AWriteCutShortByTheFileSizeLimitLeavesTheOldFile) {
  POSIX_ONLY("a file-size limit (ulimit -f)");
  std::string source;
  // Enough blocks that the compiled file is larger than the largest limit below; a smaller one
  // would be written whole and the run would succeed.
  for (int id = 1; id <= 200; ++id) source += "*B " + std::to_string(id) + ",Topic\r\nSome help text.\r\n*E\r\n";
  for (long limit : {0L, 100L, 10000L}) {  // nothing, a little, most of the file
    SCOPED_TRACE(limit);
    TempHome home;
    home.Write("MARLIX.HLP", source);
    home.Write("MARLIX.HLX", kOldHelp);
    ProgramOptions options;
    options.marlix = home.path;
    options.fileSizeLimit = limit;
    ProgramResult result = RunProgram(options);
    // Passing the limit raises SIGXFSZ, which ends a process by default. A signal of 0 together
    // with the message "File too large" shows that the program outlives it and reports the failed
    // write.
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.output, kBanner + kHeadings + "\n  Cannot write " + home.File("MARLIX.HLX") + ": File too large" +
                                 kFinished);
    EXPECT_EQ(home.Read("MARLIX.HLX"), kOldHelp);
    EXPECT_EQ(home.List(), (Names{"MARLIX.HLP", "MARLIX.HLX"}));
  }
}

// The source is found in any case. A new compiled file gets the name in capitals, even beside
// marlix.hlp; one that exists is replaced under the spelling it has, so no second file appears
// next to it.
TEST(ProgramRun, NamesOfAnyCaseAreReadAndReplaced) {
  const std::string compiled = CompiledHelp();
  const struct {
    std::string source;
    std::string existing;  // empty: no compiled file yet
    // In byte order, where capitals come before small letters.
    Names after;
  } cases[] = {
      {"marlix.hlp", "", {"MARLIX.HLX", "marlix.hlp"}},
      {"marlix.hlp", "marlix.hlx", {"marlix.hlp", "marlix.hlx"}},
      {"Marlix.Hlp", "MaRlIx.HlX", {"MaRlIx.HlX", "Marlix.Hlp"}},
      {"MARLIX.HLP", "MARLIX.HLX", {"MARLIX.HLP", "MARLIX.HLX"}},  // a stale output replaced
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source + " " + c.existing);
    TempHome home;
    home.Write(c.source, kHelpSource);
    if (!c.existing.empty()) home.Write(c.existing, kOldHelp);
    ProgramResult result = RunIn(home);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, kBanner + kHeadings + kFinished);
    EXPECT_EQ(home.List(), c.after);
    std::string output = c.existing.empty() ? "MARLIX.HLX" : c.existing;
    EXPECT_EQ(home.Read(output), compiled);
  }
}

TEST(ProgramRun, SourcesDifferingOnlyInCaseKeepTheirOwnOutputs) {
  POSIX_ONLY("names that differ only in case (one name to Windows)");
  // Two sources whose names differ only in case compile into outputs of their
  // own: the second never replaces what the first has just written.
  TempHome home;
  home.Write("X.RAN", "First\n- one\n");
  home.Write("x.ran", "Second\n- two\n");
  home.Write("T.CHS", "0\n0\n0\nUpper\nUpper\n");
  home.Write("t.chs", "0\n0\n0\nlower\nlower\n");
  ProgramResult result = RunIn(home);
  EXPECT_EQ(result.exitCode, 0) << result.output;
  // The stem keeps the spelling of its source and only the extension is in capitals: t.chs gives
  // t.CHX. A search for an existing output in any case would take T.CHX for it here and lose the
  // first source's result.
  EXPECT_EQ(home.List(), (Names{"T.CHS", "T.CHX", "X.RAN", "X.RDX", "X.RLN", "t.CHX", "t.chs", "x.RDX", "x.RLN", "x.ran"}));
  EXPECT_EQ(home.Read("X.RLN"), "one\r\n");
  EXPECT_EQ(home.Read("x.RLN"), "two\r\n");
  EXPECT_EQ(home.Read("T.CHX").substr(8, 5), "Upper");
  EXPECT_EQ(home.Read("t.CHX").substr(8, 5), "lower");
}

TEST(ProgramRun, OnAUtf8TerminalTheScreenIsClearedAndTheRuleIsALine) {
  POSIX_ONLY("a pseudo-terminal (on Windows a console: WindowsConsole)");
  TempHome home;
  ProgramOptions options;
  options.marlix = home.path;
  ProgramResult result = RunProgramOnTerminal(options, "C.UTF-8");
  std::string rule;
  for (int i = 0; i < 79; ++i) rule += "\xE2\x94\x80";  // U+2500 in UTF-8
  const std::string expected =
      "\x1b[H\x1b[2J" "\nVelquist 2.31 - Marlix Files Compiler.\n" + rule + "\n" + kHeadings + kFinished;
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, expected);
}

TEST(ProgramRun, ATerminalThatCannotBeClearedOrIsAnEditorsIsNotCleared) {
  POSIX_ONLY("a pseudo-terminal");
  TempHome home;
  const struct {
    const char* term;
    bool insideEmacs;
    bool cleared;
  } cases[] = {{"xterm", false, true}, {"", false, false}, {"dumb", false, false}, {"xterm", true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.term) + (c.insideEmacs ? " in Emacs" : ""));
    ProgramOptions options;
    options.marlix = home.path;
    options.term = c.term;
    options.insideEmacs = c.insideEmacs;
    ProgramResult result = RunProgramOnTerminal(options, "C");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output.rfind("\x1b[H\x1b[2J", 0) == 0, c.cleared);
    // Without clearing there is no ESC at all in the output, not merely none at its start.
    EXPECT_EQ(result.output.find('\x1b') == std::string::npos, !c.cleared);
  }
}

// Sources whose complaints carry the bytes a terminal may obey: C1 controls
// (0x9B opens a control sequence and 0x9D an operating-system command on many
// terminals, 0x85 is a line break), ESC, BEL, DEL and the UTF-8 form of 0x9B;
// and a source whose file name would forge the end of a run.
const std::string kForgedName = "x\n\nFinished!\n.RAN";
void WriteUnsafeSources(const TempHome& home) {
  home.Write("MARLIX.LNG",
             "\x9B" "31mRed text\n\x9D" "0;title\x07 text\n\x1B[2J text\n\xC2\x9B" "1m text\n\x85 text\nA\x7F text\n");
  // The overlong group name brings a complaint, and the complaint brings the forged file name onto
  // the console.
  home.Write(kForgedName, "AGroupNameFarTooLongToKeep\n- text\n");
}

// The code points of UTF-8 text; false when it is not well-formed.
bool DecodeUtf8(const std::string& text, std::vector<unsigned>& codes) {
  for (std::size_t i = 0; i < text.size();) {
    auto c = static_cast<unsigned char>(text[i]);
    // The high bits of the first byte give the number of bytes to follow: 110 one, 1110 two, 11110
    // three. 0xE2 >> 4 is 14, so two follow. A byte that fits none, such as a lone 0x9B, gives -1.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // Rejects a sequence cut off by the end of the text; for a single byte the bound is one
    // higher, so the last byte passes.
    if (extra < 0 || i + extra >= text.size() + (extra == 0 ? 1 : 0)) return false;
    // Keeps the value bits of the first byte: the mask is 0x1F, 0x0F or 0x07 for one to three more
    // bytes. E2 94 80 starts with 2, becomes 0x94 and ends as 0x2500.
    unsigned code = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = code << 6 | (next & 0x3F);
    }
    codes.push_back(code);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return true;
}

TEST(ProgramRun, OnATerminalNothingIsObeyedInAnyLocale) {
  POSIX_ONLY("a pseudo-terminal and a file name holding line feeds (on Windows a console: WindowsConsole)");
  TempHome home;
  WriteUnsafeSources(home);
  ProgramOptions options;
  options.marlix = home.path;
  const std::string clear = "\x1b[H\x1b[2J";
  for (const char* locale : {"C", "POSIX", "de_DE.ISO-8859-1", "C.UTF-8"}) {
    SCOPED_TRACE(locale);
    ProgramResult result = RunProgramOnTerminal(options, locale);
    EXPECT_EQ(result.exitCode, 0);
    ASSERT_EQ(result.output.compare(0, clear.size(), clear), 0);
    std::string shown = result.output.substr(clear.size());
    std::vector<unsigned> codes;
    if (std::string(locale) == "C.UTF-8") {
      ASSERT_TRUE(DecodeUtf8(shown, codes));
    } else {
      for (char c : shown) codes.push_back(static_cast<unsigned char>(c));
      EXPECT_NE(shown.find(std::string(79, '-')), std::string::npos) << "the rule keeps its shape";
    }
    for (unsigned code : codes) {
      // 0x9B is caught here in both its forms: as a single byte in the other locales, and as C2
      // 9B, which DecodeUtf8 turns into the code 0x9B.
      bool control = (code < 0x20 && code != '\n' && code != '\t') || (code >= 0x7F && code < 0xA0);
      // Outside UTF-8 a byte from 0x80 up may mean something else to each terminal, so none may be
      // sent.
      bool unknown = std::string(locale) != "C.UTF-8" && code >= 0x80;
      EXPECT_FALSE(control || unknown) << "code " << code;
    }
    // The forged name, printed raw, would add a second line beginning with Finished!.
    EXPECT_EQ(Occurrences(result.output, "\nFinished!"), 1u) << "a forged line";
    EXPECT_NE(shown.find(" of x\\n\\nFinished!\\n.RAN: "), std::string::npos) << shown;
  }
}

TEST(ProgramRun, OnATerminalInCodePage437NoC1ControlIsSent) {
  // --console=cp437 gives a terminal the code page's bytes, but never one of
  // 0x80 to 0x9F (C1 controls to an 8-bit terminal, and the second byte of a
  // UTF-8 C1 control, NEL or line separator): each is shown as \xHH.
  POSIX_ONLY("a pseudo-terminal (on Windows a console: WindowsConsole)");
  TempHome home;
  WriteUnsafeSources(home);
  ProgramOptions options;
  options.marlix = home.path;
  options.arguments = {"--console=cp437"};
  // The option wins over the locale: what is expected is the same in both.
  for (const char* locale : {"C", "C.UTF-8"}) {
    SCOPED_TRACE(locale);
    ProgramResult result = RunProgramOnTerminal(options, locale);
    EXPECT_EQ(result.exitCode, 0);
    for (char c : result.output) {
      const auto code = static_cast<unsigned char>(c);
      EXPECT_FALSE(code >= 0x80 && code < 0xA0) << "code " << unsigned(code);
    }
    EXPECT_NE(result.output.find("Unknown language in line 1: \\x9B31mRed"), std::string::npos) << result.output;
    // 0xC2 alone is a printable code page byte and passes; only the 0x9B after it is spelt out,
    // which also breaks up the UTF-8 control.
    EXPECT_NE(result.output.find("Unknown language in line 4: \xC2\\x9B1m"), std::string::npos);
    EXPECT_NE(result.output.find(std::string(79, '\xC4')), std::string::npos) << "the rule stays the code page's";
  }
}

TEST(ProgramRun, ToAPipeTheBytesStayAsTheyAre) {
  TempHome home;
  WriteUnsafeSources(home);
  ProgramResult result = RunIn(home);
  EXPECT_EQ(result.exitCode, 0);
  // In a pipe nothing is escaped: the bytes of the sources and the line feeds of the file name
  // come through as they are.
  for (const std::string& part : {std::string("\n  Unknown language in line 1: \x9B" "31mRed"),
                                  std::string("\n  Unknown language in line 4: \xC2\x9B" "1m"),
                                  std::string("\n  Unknown language in line 6: A\x7F"),
                                  " of " + kForgedName + ": AGroupNameFarTooLongToKeep"}) {
    if (kWindowsHost && part.find(kForgedName) != std::string::npos) continue;  // no Windows name holds a line feed
    EXPECT_NE(result.output.find(part), std::string::npos) << part;
  }
}

}  // namespace
