// --warnings on language sources: a name defined twice, printf directives
// that differ from the default text's, a quote that nothing closes, a line
// taken in pieces; the compiled file stays byte for byte the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestHome.h"
#include "language/Language.h"
#include "language/TextDirectives.h"

namespace {

const std::string kHeading = "\nProcessing Language Definitions.";

TEST(TextDirectives, KindsOfArguments) {
  const struct {
    const char* text;
    const char* kinds;
    const char* written;
  } cases[] = {
      {"no directives", "", ""},
      {"100%% sure", "", ""},
      {"Edit - Line %d, Column %d. %s", "d d s", "%d %d %s"},
      {"%i %u %x %X %o %c %hd", "d d d d d d d", "%i %u %x %X %o %c %hd"},
      {"%-5d|%05.2f|%+ld|%Lg|%*d|%.*s", "d f ld Lf * d * s", "%-5d %05.2f %+ld %Lg %*d %.*s"},
      {"%Fs %Np %n", "s p n", "%Fs %Np %n"},
      {"%", "%", "%"},          // unfinished: stands as written
      {"50% off", "d", "% o"},  // as printf reads it: a blank flag and the conversion o
      {"%y and %3k", "%y %3k", "%y %3k"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TextDirectives directives = DirectivesOf(c.text);
    EXPECT_EQ(directives.kinds, c.kinds);
    EXPECT_EQ(directives.written, c.written);
  }
}

TEST(LanguageWarnings, OneSourcePerWarning) {
  const std::string longLine = "ST_ImportFile " + std::string(1009, 'x');  // 1023 characters before its line feed
  const struct {
    std::string source;
    std::vector<std::string> warnings;  // each "in line <n> of MARLIX.LNG: <problem>: <text>"
  } cases[] = {
      {"ST_ImportStatus Lese %s\nST_EditStatus Zeile %u, Spalte %u. %s\nWT_ImportPick \" Import \"\n", {}},
      {"ST_ImportFile one\n; comment\nst_importfile two\n",
       {"in line 3 of MARLIX.LNG: Language name defined twice (first in line 1): st_importfile"}},
      {"ST_ImportStatus Importing %d\n",
       {"in line 1 of MARLIX.LNG: Format directives differ from the default text (%s expected, %d given): "
        "ST_ImportStatus"}},
      {"ST_EditStatus Line %d\n",
       {"in line 1 of MARLIX.LNG: Format directives differ from the default text (%d %d %s expected, %d given): "
        "ST_EditStatus"}},
      {"ST_ImportFile Import %s\n",
       {"in line 1 of MARLIX.LNG: Format directives differ from the default text (none expected, %s given): "
        "ST_ImportFile"}},
      {"ST_ImportFile \"Import a file\n",
       {"in line 1 of MARLIX.LNG: Text begins with a quote that does not end it (the quote is kept): \"Import a file"}},
      {longLine + "\n",
       {"in line 1 of MARLIX.LNG: Line longer than 1023 characters: the rest is read as the next line"}},
      {longLine, {}},  // cut at the end of the file: nothing is read as another line
      // Complaints come first, then the source's warnings in line order.
      {"ST_ImportStatus %d\nST_Bogus x\nST_ImportStatus %s\n",
       {"in line 1 of MARLIX.LNG: Format directives differ from the default text (%s expected, %d given): "
        "ST_ImportStatus",
        "in line 3 of MARLIX.LNG: Language name defined twice (first in line 1): ST_ImportStatus"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source.substr(0, 60));
    TempHome home;
    home.Write("MARLIX.LNG", c.source);
    const std::string complaints = RunInHome(home, CompileLanguage);
    const std::string plain = home.Read("MARLIX.LNX");
    RunOptions options;
    options.warnings = true;
    std::string expected = complaints;
    for (const std::string& warning : c.warnings) expected += "\n  Warning " + warning;
    EXPECT_EQ(RunInHome(home, CompileLanguage, options), expected);
    EXPECT_EQ(home.Read("MARLIX.LNX"), plain);
  }
}

// The line that tells how many warnings of a source were not shown belongs
// to that source: the sources compiled after it do not repeat it.
TEST(LanguageWarnings, TheCountOfWarningsNotShownIsToldOnce) {
  TempHome home;
  std::string source;
  for (int line = 0; line < 1003; ++line) source += "ST_ImportFile \"x\n";
  home.Write("MARLIX.LNG", source);
  home.Write("MARLIX.KEY", "F1 Help\nF1 Menu\n");
  home.Write("MARLIX.HLP", "*B 1,One\r\nText\r\n*E\r\n");
  ProgramOptions options;
  options.arguments = {"-W", home.path};
  const ProgramResult result = RunProgram(options);
  EXPECT_EQ(result.exitCode, 0);
  const std::string more = "\n  Warning: MARLIX.LNG: 1005 more warnings not shown (only the first 1000 are kept)";
  const std::size_t at = result.output.find(more);
  ASSERT_NE(at, std::string::npos) << result.output.substr(result.output.size() - 300);
  EXPECT_EQ(result.output.find("more warnings", at + more.size()), std::string::npos)
      << result.output.substr(at);
  EXPECT_LT(at, result.output.find("\nProcessing Keyboard Definitions."));
}

}  // namespace
