// --warnings on keyboard sources: one small source per warning, with the
// line it names; the compiled file stays byte for byte the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestHome.h"
#include "keyboard/Keyboard.h"

namespace {

// Compiles each source twice in the same home, first plain and then with options.warnings set. The
// first run supplies the complaints and the compiled bytes that the second must repeat; the case
// adds only the warnings, which are expected behind all complaints and in the listed order.
TEST(KeyboardWarnings, OneSourcePerWarning) {
  // "F1 Help " has 8 characters, and 8 + 1015 = 1023 fills the line buffer. Only the line feed is
  // left over, and that is enough for the warning.
  const std::string longLine = "F1 Help " + std::string(1015, ' ');  // 1023 characters before its line feed
  // Rows with an empty list show what must stay silent, such as one-character keys, a comment
  // behind the command, and a macro of exactly 79 items, where 80 draw a warning. Keys are
  // compared by their completed codes, not by their words: Enter and ^M are both 0x320D and count
  // as bound twice.
  const struct {
    std::string source;
    std::vector<std::string> warnings;  // each "in line <n> of MARLIX.KEY: <problem>: <text>"
  } cases[] = {
      {"F1 Help\na ReadAskExit\n1 Help ; comment\n$1C0D EditNewline\nF2 Macro \"Hi\" Enter\n", {}},
      {"F1 Help\n; comment\nf1 ReadAskExit\n",
       {"in line 3 of MARLIX.KEY: Key bound twice (first in line 1): f1"}},
      {"F2 Help\nF2 Macro \"x\"\n", {"in line 2 of MARLIX.KEY: Key bound twice (first in line 1): F2"}},
      {"Enter EditNewline\n^M Help\n", {"in line 2 of MARLIX.KEY: Key bound twice (first in line 1): ^M"}},
      {"Foo ReadAskExit\n", {"in line 1 of MARLIX.KEY: Unknown key name, taken as the key of its first character: Foo"}},
      {"$12G Help\n$12345 Help\n",
       {"in line 1 of MARLIX.KEY: Key code after $ is not one to four hexadecimal digits: $12G",
        "in line 2 of MARLIX.KEY: Key code after $ is not one to four hexadecimal digits: $12345"}},
      {"F1 Help now\n", {"in line 1 of MARLIX.KEY: Text after the command is not read: now"}},
      {"F1 ReadToggleRealMsgnoX\n",
       {"in line 1 of MARLIX.KEY: Word longer than 19 characters, taken as ReadToggleRealMsgno: ReadToggleRealMsgnoX"}},
      {"F2 Macro ReadToggleRealMsgnoXY\n",
       {"in line 1 of MARLIX.KEY: Word longer than 19 characters, taken as ReadToggleRealMsgno: ReadToggleRealMsgnoXY"}},
      {"F2 Macro \"" + std::string(80, 'a') + "\"\n",
       {"in line 1 of MARLIX.KEY: Macro longer than 79 items: the rest is dropped: F2"}},
      {"F2 Macro \"" + std::string(79, 'a') + "\"\n", {}},
      {"F2 Macro \"abc\n", {"in line 1 of MARLIX.KEY: Quoted text not closed before the end of the line: F2"}},
      {longLine + "\n",
       {"in line 1 of MARLIX.KEY: Line longer than 1023 characters: the rest is read as the next line"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source.substr(0, 60));
    TempHome home;
    home.Write("MARLIX.KEY", c.source);
    const std::string complaints = RunInHome(home, CompileKeyboard);
    const std::string plain = home.Read("MARLIX.KBD");
    RunOptions options;
    options.warnings = true;
    std::string expected = complaints;
    for (const std::string& warning : c.warnings) expected += "\n  Warning " + warning;
    EXPECT_EQ(RunInHome(home, CompileKeyboard, options), expected);
    // The second run has written the file again, so this compares two separate compilations of one
    // source.
    EXPECT_EQ(home.Read("MARLIX.KBD"), plain);
  }
}

}  // namespace
