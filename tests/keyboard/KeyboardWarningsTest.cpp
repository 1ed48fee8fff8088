// --warnings on keyboard sources: one small source per warning, with the
// line it names; the compiled file stays byte for byte the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestHome.h"
#include "keyboard/Keyboard.h"

namespace {

TEST(KeyboardWarnings, OneSourcePerWarning) {
  const std::string longLine = "F1 Help " + std::string(1015, ' ');  // 1023 characters before its line feed
  const struct {
    std::string source;
    std::vector<std::string> warnings;  // each "<problem> in line <n> of MARLIX.KEY: <text>"
  } cases[] = {
      {"F1 Help\na ReadAskExit\n1 Help ; comment\n$1C0D EditNewline\nF2 Macro \"Hi\" Enter\n", {}},
      {"F1 Help\n; comment\nf1 ReadAskExit\n",
       {"Key bound twice (first in line 1) in line 3 of MARLIX.KEY: f1"}},
      {"F2 Help\nF2 Macro \"x\"\n", {"Key bound twice (first in line 1) in line 2 of MARLIX.KEY: F2"}},
      {"Enter EditNewline\n^M Help\n", {"Key bound twice (first in line 1) in line 2 of MARLIX.KEY: ^M"}},
      {"Foo ReadAskExit\n", {"Unknown key name, taken as the key of its first character in line 1 of MARLIX.KEY: Foo"}},
      {"$12G Help\n$12345 Help\n",
       {"Key code after $ is not one to four hexadecimal digits in line 1 of MARLIX.KEY: $12G",
        "Key code after $ is not one to four hexadecimal digits in line 2 of MARLIX.KEY: $12345"}},
      {"F1 Help now\n", {"Text after the command is not read in line 1 of MARLIX.KEY: now"}},
      {"F1 ReadToggleRealMsgnoX\n",
       {"Word longer than 19 characters, taken as ReadToggleRealMsgno in line 1 of MARLIX.KEY: ReadToggleRealMsgnoX"}},
      {"F2 Macro ReadToggleRealMsgnoXY\n",
       {"Word longer than 19 characters, taken as ReadToggleRealMsgno in line 1 of MARLIX.KEY: ReadToggleRealMsgnoXY"}},
      {"F2 Macro \"" + std::string(80, 'a') + "\"\n",
       {"Macro longer than 79 items: the rest is dropped in line 1 of MARLIX.KEY: F2"}},
      {"F2 Macro \"" + std::string(79, 'a') + "\"\n", {}},
      {"F2 Macro \"abc\n", {"Quoted text not closed before the end of the line in line 1 of MARLIX.KEY: F2"}},
      {longLine + "\n",
       {"Line longer than 1023 characters: the rest is read as the next line in line 1 of MARLIX.KEY"}},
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
    for (const std::string& warning : c.warnings) expected += "\n  Warning: " + warning;
    EXPECT_EQ(RunInHome(home, CompileKeyboard, options), expected);
    EXPECT_EQ(home.Read("MARLIX.KBD"), plain);
  }
}

}  // namespace
