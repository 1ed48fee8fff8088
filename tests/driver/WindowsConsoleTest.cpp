// The built program on a Windows console: the screen is cleared, and the
// banner's rule and every code page 437 character appear as themselves
// whatever the console's output code page, since the program writes Unicode.
// (To a pipe the exact bytes go: ProgramRun tests.) The tests need a console:
// under Wine a program has one when it runs on a terminal, so
// scripts/test-windows.sh runs them once more inside script(1).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "TestHome.h"
#include "WindowsRun.h"

namespace {

// Skips (or, where a console is promised, fails) a test without a console.
#define NEED_CONSOLE(screen)                                                                 \
  do {                                                                                       \
    if (!(screen).available) {                                                               \
      if (std::getenv("VELQUIST_NEED_CONSOLE") != nullptr) FAIL() << "no console";           \
      GTEST_SKIP() << "no console here: ctest runs these again on a terminal under Wine";     \
    }                                                                                        \
  } while (false)

TEST(WindowsConsole, TheScreenIsClearedAndTheRuleIsALineInEveryCodePage) {
  const std::wstring rule(79, L'\u2500');
  for (unsigned codePage : {437u, 850u, 1252u, 65001u}) {
    SCOPED_TRACE(codePage);
    TempHome home;
    ProgramOptions options;
    options.marlix = home.path;
    ConsoleScreen screen = RunProgramOnConsole(options, codePage);
    NEED_CONSOLE(screen);
    EXPECT_EQ(screen.exitCode, 0);
    ASSERT_GE(screen.rows.size(), 8u);
    for (const std::wstring& row : screen.rows) EXPECT_EQ(row.find(L"MARKER"), std::wstring::npos);
    EXPECT_EQ(screen.rows[0], L"");
    EXPECT_EQ(screen.rows[1], L"Velquist 2.31 - Marlix Files Compiler.");
    EXPECT_EQ(screen.rows[2], rule);
    EXPECT_EQ(screen.rows[3], L"");
    EXPECT_EQ(screen.rows[4], L"Processing Language Definitions.");
    EXPECT_EQ(screen.rows[7], L"");
    EXPECT_EQ(screen.rows[8], L"Finished!");
  }
}

TEST(WindowsConsole, CodePage437TextFromASourceIsShownAndNeverObeyed) {
  // A language line with an unknown name: the complaint repeats the name,
  // with a box-drawing character, a letter of the code page and an escape
  // character, which the console shows as its picture.
  TempHome home;
  home.Write("MARLIX.LNG", "ST_X\xC9\xCD\x84\x1B[2J text\n");
  ProgramOptions options;
  options.marlix = home.path;
  ConsoleScreen screen = RunProgramOnConsole(options, 1252);
  NEED_CONSOLE(screen);
  std::wstring complaint = L"  Unknown language in line 1: ST_X\u2554\u2550\u00e4\u2190[2J";
  bool shown = false;
  for (const std::wstring& row : screen.rows) shown = shown || row == complaint;
  EXPECT_TRUE(shown);
}

}  // namespace
