// End-to-end checks of the language compiler: small MARLIX.LNG sources in a
// temporary home, the bytes of the MARLIX.LNX they give, the complaints on the
// console and the texts left in the working text table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "TestHome.h"
#include "common/Registry.h"
#include "driver/Driver.h"
#include "language/Language.h"
#include "platform/RunHost.h"

namespace {

// A run without complaints prints exactly this text. Each complaint is appended as a line feed,
// two blanks and the message, so the tests can build the expected console by plain concatenation.
const std::string kHeading = "\nProcessing Language Definitions.";

// Everything here is a copy, so a test can go on checking it after the run has been released.
struct Result {
  std::string console;
  std::string file;  // MARLIX.LNX, "" when missing
  bool fileExists = false;
  bool runFailed = false;
  std::vector<std::string> texts;  // the working text table after the call
  int registered = 0;              // live registry entries after the call
};

// The run is started with release=false so that its text table and registry can still be looked
// at. The order matters: slots, failure state and registry count are taken first, then ReleaseRun
// frees the run, and the compiled file is read from disk last.
Result Compile(const TempHome& home) {
  Result result;
  result.console = RunInHome(home, CompileLanguage, /*release=*/false);
  result.runFailed = RunFailed();
  // A defined slot points into a text owned by the registry, so it must be copied into a
  // std::string before ReleaseRun frees it.
  for (int slot = 0; slot < kTextSlots; ++slot) result.texts.emplace_back(WorkingTexts[slot]);
  result.registered = InspectRegistry().live;
  ReleaseRun();
  // An empty compiled file and a missing one both read as "", and this flag tells them apart.
  result.fileExists = home.Exists("MARLIX.LNX");
  result.file = home.Read("MARLIX.LNX");
  return result;
}

// Each call gets a home of its own, so no compiled file of an earlier case can pass for the result
// of this one.
Result CompileSource(const std::string& source) {
  TempHome home;
  home.Write("MARLIX.LNG", source);
  return Compile(home);
}

// The compiled file for the default texts with some slots replaced.
std::string ExpectedFile(const std::map<int, std::string>& replaced = {}) {
  // Five bytes without a terminator. The texts follow in slot order, each closed by a NUL, so the
  // size is 5 plus the length + 1 of each slot.
  std::string file = "2.30 ";
  for (int slot = 0; slot < kTextSlots; ++slot) {
    auto it = replaced.find(slot);
    file += it != replaced.end() ? it->second : std::string(DefaultTextTable[slot]);
    file.push_back('\0');
  }
  return file;
}

TEST(LanguageCompiler, SourcesWithoutDefinitionsGiveTheDefaultFile) {
  const std::string sources[] = {
      "",
      "; only comments\n\n   ; indented comment\n\t\n   \n;last line without line feed",
      "; DOS lines\r\n\r\n\x1A" "ST_ImportFile after the end of the file\r\n",
  };
  for (const std::string& source : sources) {
    Result result = CompileSource(source);
    EXPECT_EQ(result.console, kHeading);
    // ExpectedFile is built from the same DefaultTextTable as the compiler's defaults, so the
    // comparison below can't notice a default text that has changed its length. The fixed size
    // does: 5 bytes of prefix and 7080 of texts with their terminators.
    ASSERT_EQ(result.file.size(), 7085u);
    EXPECT_EQ(result.file, ExpectedFile());
    EXPECT_EQ(result.registered, 0);
  }
}

TEST(LanguageCompiler, ValuesQuotesEscapesAndCase) {
  struct Case {
    std::string line;
    std::string text;  // what slot 2 (WT_ImportPick) carries afterwards
  };
  // Blanks around the value go first, then one pair of outer quotes of either kind, even mixed:
  // ""doubled"" keeps its inner pair. A quote at one end alone stays, but a value that is just one
  // quote becomes empty. The escapes are lower-case \n and \r; a backslash does not escape
  // another, so a\\nb gives a, a backslash, a line feed and b. The NUL case passes its length, 22,
  // because a std::string made from the bare literal would end at the NUL.
  const Case cases[] = {
      {"WT_ImportPick   \" Import \"", " Import "},
      {"WT_ImportPick    Import  ", "Import"},
      {"WT_ImportPick\tTabbed", "Tabbed"},
      {"WT_ImportPick \"mixed'", "mixed"},
      {"WT_ImportPick 'mixed\"", "mixed"},
      {"WT_ImportPick \"open", "\"open"},
      {"WT_ImportPick open\"", "open\""},
      {"WT_ImportPick \"", ""},
      {"WT_ImportPick \"\"", ""},
      {"WT_ImportPick \"\"doubled\"\"", "\"doubled\""},
      {"WT_ImportPick in \"the\" middle", "in \"the\" middle"},
      {"WT_ImportPick a\\nb", "a\nb"},
      {"WT_ImportPick a\\Nb", "a\\Nb"},
      {"WT_ImportPick a\\\\nb", "a\\\nb"},
      {"WT_ImportPick a\\rb\\R", "a\rb\\R"},
      {"WT_ImportPick \"\\r\\n\"", "\r\n"},
      {"WT_ImportPick a\\tb\\", "a\\tb\\"},
      {"WT_ImportPick raw\rcarriage\rreturns\r", "rawcarriagereturns"},
      {"WT_ImportPick x ; not a comment", "x ; not a comment"},
      {"   WT_ImportPick   inner   blanks  ", "inner   blanks"},
      {"wt_importpick lower", "lower"},
      {"WT_IMPORTPICK upper", "upper"},
      {"wT_iMPORTpICK mixed", "mixed"},
      {"WT_ImportPick %d%% %s @version", "%d%% %s @version"},
      {"WT_ImportPick \xFF" "cp437\xFF", "\xFF" "cp437\xFF"},
      {std::string("WT_ImportPick cut\0here", 22), "cut"},
  };
  for (const Case& c : cases) {
    Result result = CompileSource(c.line + "\n");
    EXPECT_EQ(result.console, kHeading) << c.line;
    EXPECT_EQ(result.texts[2], c.text) << c.line;
    // Comparing the whole file also shows that no slot other than 2 has changed.
    EXPECT_EQ(result.file, ExpectedFile({{2, c.text}})) << c.line;
  }
}

TEST(LanguageCompiler, NamesReachTheirSlots) {
  // The map hands the names out alphabetically, IL_GenHexdump (70) before ST_ImportFile (0), so
  // the source is not in slot order and the file has to be ordered by slot regardless.
  const std::map<std::string, int> names = {
      {"ST_ImportFile", 0}, {"WL_Wait", 59},  {"ST_ReadEchotag", 67}, {"IL_GenHexdump", 70},  {"ST_ProcessCC", 77},
      {"WT_Akas", 261},     {"WT_Lookup", 263}, {"MI_QuitNo", 267},    {"MS_EditCmd", 270},  {"MS_SkippingTwit", 275},
  };
  std::string source;
  std::map<int, std::string> replaced;
  for (const auto& [name, slot] : names) {
    source += name + " text of " + name + "\n";
    replaced[slot] = "text of " + name;
  }
  Result result = CompileSource(source);
  EXPECT_EQ(result.console, kHeading);
  EXPECT_EQ(result.file, ExpectedFile(replaced));
}

TEST(LanguageCompiler, EveryNameDefinedLeavesOnlyTheUnreachedSlots) {
  std::string source;
  // The angle brackets keep a value from matching a default text by chance, which the search for
  // untouched slots below relies on.
  for (const LanguageName& entry : LanguageNameTable) source += std::string(entry.name) + " <" + entry.name + ">\n";
  Result result = CompileSource(source);
  EXPECT_EQ(result.console, kHeading);
  // A second definition of a slot replaces the first in the registry, so two names sharing one
  // slot would make this count smaller than the number of names.
  EXPECT_EQ(result.registered, kLanguageNameCount);
  std::vector<int> defaults;
  for (int slot = 0; slot < kTextSlots; ++slot)
    if (result.texts[slot] == DefaultTextTable[slot]) defaults.push_back(slot);
  const std::vector<int> expected = {36, 37, 38, 39, 40, 51, 52, 53, 54, 55, 56, 57, 60, 61,
                                     62, 63, 64, 65, 66, 71, 72, 73, 74, 75, 76, 262, 268, 269};
  EXPECT_EQ(defaults, expected);
  EXPECT_EQ(result.texts[67], "<ST_ReadEchotag>");
  EXPECT_EQ(result.texts[270], "<MS_EditCmd>");
  EXPECT_EQ(result.texts[275], "<MS_SkippingTwit>");
  std::map<int, std::string> replaced;
  // The expected file comes from the run's own table, so this checks that the file mirrors the
  // table. Whether the texts are right is up to the checks above.
  for (int slot = 0; slot < kTextSlots; ++slot) replaced[slot] = result.texts[slot];
  EXPECT_EQ(result.file, ExpectedFile(replaced));
}

TEST(LanguageCompiler, ComplaintsCountEveryLine) {
  const std::string longName(600, 'N');
  const std::string pieceRest(91, 'a');
  struct Case {
    std::string source;
    std::string complaints;
    std::map<int, std::string> replaced;
  };
  const Case cases[] = {
      {"; comment\n\n   \n  ; another\nXX_Unknown some text\nST_ImportFile kept\n",
       "\n  Unknown language in line 5: XX_Unknown",
       {{0, "kept"}}},
      {"ST_ImportFile first\r\nST_ImportFileX second\r\n\r\nWT_ImportPick\r\nWT_ImportPick   \r\nXX_Bare\n",
       "\n  Unknown language in line 2: ST_ImportFileX\n  Missing text in line 4: WT_ImportPick"
       "\n  Missing text in line 5: WT_ImportPick\n  Unknown language in line 6: XX_Bare",
       {{0, "first"}}},
      {"ST_ImportFile first\nST_ImportFile\n", "\n  Missing text in line 2: ST_ImportFile", {{0, "first"}}},
      {"ST_ImportFile_and_a_bit_more long\n" + longName + " value\n",
       "\n  Unknown language in line 1: ST_ImportFile_and_a_bit_more\n  Unknown language in line 2: " + longName,
       {}},
      // A line longer than 1023 characters is read in pieces, each counted.
      {"ST_ImportFile " + std::string(1100, 'a') + "\nXX_Next x\n",
       "\n  Unknown language in line 2: " + pieceRest + "\n  Unknown language in line 3: XX_Next",
       {{0, std::string(1009, 'a')}}},
      // Exactly 1023 characters: the line feed that does not fit is a blank
      // line of its own; 1022 characters and the line feed are one line.
      {"ST_ImportFile " + std::string(1009, 'a') + "\nXX_Next x\n",
       "\n  Unknown language in line 3: XX_Next",
       {{0, std::string(1009, 'a')}}},
      {"ST_ImportFile " + std::string(1008, 'a') + "\nXX_Next x\n",
       "\n  Unknown language in line 2: XX_Next",
       {{0, std::string(1008, 'a')}}},
      {std::string(40000, '\n') + "XX_Far away\n", "\n  Unknown language in line 40001: XX_Far", {}},
  };
  for (const Case& c : cases) {
    Result result = CompileSource(c.source);
    EXPECT_EQ(result.console, kHeading + c.complaints);
    EXPECT_EQ(result.file, ExpectedFile(c.replaced));
    // Complaints about single lines do not fail the run, and the file is still written with the
    // good definitions.
    EXPECT_FALSE(result.runFailed);
  }
}

TEST(LanguageCompiler, LastDefinitionWinsAndTheRegistryHoldsOneTextASlot) {
  TempHome home;
  home.Write("MARLIX.LNG", "ST_ImportFile one\nST_ImportFile two\nWT_ImportPick three\n");
  // Compile is not used here because it releases the run before the registry entries could be
  // examined.
  RunInHome(home, CompileLanguage, /*release=*/false);
  RegistryView view = InspectRegistry();
  ASSERT_NE(view.table, nullptr);
  // "one" gave its place to "two" and was freed.
  EXPECT_EQ(view.live, 2);
  EXPECT_EQ(view.count, 2);
  std::vector<std::string> stored;
  for (int i = 0; i < view.count; ++i) stored.emplace_back(static_cast<const char*>(view.table[i]));
  EXPECT_EQ(stored, (std::vector<std::string>{"two", "three"}));
  // These compare addresses, not characters: a defined slot shares the registry's text, and an
  // undefined one points at the default itself.
  EXPECT_EQ(WorkingTexts[0], view.table[0]);
  EXPECT_EQ(WorkingTexts[2], view.table[1]);
  EXPECT_EQ(WorkingTexts[1], DefaultTextTable[1]);
  ReleaseRun();
  EXPECT_EQ(InspectRegistry().table, nullptr);  // every stored text freed with it
  EXPECT_EQ(home.Read("MARLIX.LNX"), ExpectedFile({{0, "two"}, {2, "three"}}));
}

TEST(LanguageCompiler, MissingSourceLeavesTheCompiledFileAlone) {
  TempHome home;
  Result nothing = Compile(home);
  EXPECT_EQ(nothing.console, kHeading);
  EXPECT_FALSE(nothing.fileExists);
  home.Write("MARLIX.LNX", "old compiled file");
  Result old = Compile(home);
  EXPECT_EQ(old.console, kHeading);
  EXPECT_EQ(old.file, "old compiled file");
  // Neither run may leave a temporary file or create an empty source.
  EXPECT_EQ(home.List(), std::vector<std::string>{"MARLIX.LNX"});
}

TEST(LanguageCompiler, SourceNameInAnyCase) {
  TempHome home;
  home.Write("marlix.lng", "MS_EditCmd Editor %s\n");
  Result result = Compile(home);
  EXPECT_EQ(result.file, ExpectedFile({{270, "Editor %s"}}));
}

// A source that brings the texts to total bytes with terminators, by giving
// names in table order values of at most 1000 characters.
std::string SourceForTotal(std::size_t total) {
  std::string source;
  // The limit applies to the texts with their terminators, so the 5 bytes of prefix are taken off:
  // 7085 - 5 = 7080. total must not be smaller, or the unsigned subtraction below wraps around.
  std::size_t sum = ExpectedFile().size() - 5;
  for (const LanguageName& entry : LanguageNameTable) {
    if (sum == total) break;
    std::size_t defaultLength = std::strlen(DefaultTextTable[SlotOfLanguageId(entry.id)]);
    // Each name grows its slot to 1000 characters until the remainder fits into one. With a
    // default of 10 characters and 300 bytes to go, the length is 310 and the sum meets total
    // exactly. The cap also keeps a line under the 1023 characters at which it would be split.
    std::size_t length = std::min<std::size_t>(1000, defaultLength + (total - sum));
    sum += length - defaultLength;
    source += std::string(entry.name) + " " + std::string(length, 'x') + "\n";
  }
  return source;
}

TEST(LanguageCompiler, TextsMustStayBelow64K) {
  TempHome home;
  home.Write("MARLIX.LNG", SourceForTotal(65535));
  Result largest = Compile(home);
  EXPECT_EQ(largest.console, kHeading);
  EXPECT_EQ(largest.file.size(), 5u + 65535u);
  EXPECT_EQ(largest.file.substr(0, 5), "2.30 ");

  // One byte more, in the same home, so that the file just written is there to be preserved.
  home.Write("MARLIX.LNG", SourceForTotal(65536));
  Result tooLarge = Compile(home);
  EXPECT_EQ(tooLarge.console,
            kHeading + "\n  Language texts too long: 65536 bytes with terminators, the limit is 65535; MARLIX.LNX not written");
  EXPECT_TRUE(tooLarge.runFailed);
  EXPECT_EQ(tooLarge.file, largest.file);  // the previous compiled file stays
}

TEST(LanguageCompiler, RepeatedDefinitionsNeverFillTheRegistry) {
  // Far more definition lines than the registry has entries: every name
  // defined again gives its earlier text back first, so the registry holds
  // one text for each name defined, however long the source, and no line is
  // refused.
  std::string source;
  const int repeats = kRegistryMaxEntries + 4000;
  for (int line = 1; line <= repeats; ++line) {
    source += "ST_ImportFile text " + std::to_string(line) + "\n";
    if (line % 3 == 0) source += "WT_ImportPick pick " + std::to_string(line) + "\n";
  }
  source += "ST_ReadEchotag last\n";
  Result result = CompileSource(source);
  EXPECT_EQ(result.console, kHeading);
  EXPECT_FALSE(result.runFailed);
  EXPECT_EQ(result.registered, 3);
  EXPECT_EQ(result.texts[0], "text " + std::to_string(repeats));
  // The last pick comes from the highest multiple of 3 in the loop: with 10 repeats that would be
  // 10 - 1 = 9.
  EXPECT_EQ(result.texts[2], "pick " + std::to_string(repeats - repeats % 3));
  EXPECT_EQ(result.texts[67], "last");
}

TEST(LanguageCompiler, ExampleSourceCompilesCleanly) {
  std::ifstream example(std::string(VELQUIST_SOURCE_DIR) + "/examples/MARLIX.LNG", std::ios::binary);
  ASSERT_TRUE(example.good());
  std::stringstream bytes;
  bytes << example.rdbuf();
  Result result = CompileSource(bytes.str());
  EXPECT_EQ(result.console, kHeading);
  // A source of nothing but comments would print the bare heading too, so the example must also be
  // seen to define something.
  EXPECT_GT(result.registered, 0);
  EXPECT_NE(result.file, ExpectedFile());
}

}  // namespace
