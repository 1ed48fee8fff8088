// --warnings on charset and escape sources: one small source per warning,
// with the line it names; the compiled tables stay byte for byte the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TableTestSupport.h"
#include "chartables/CharTables.h"

namespace {

// The tests compile small faulty sources twice in one home, first plainly and then with the
// warnings option, and let ExpectWarnings compare the two runs. The second run must print what the
// first printed, followed by exactly the expected warnings in their order, and must write the same
// table. Each case is therefore a source with its list of warnings, and an empty list states that
// the source draws none. Repeat and DistinctRecordLines build the long sources that reach the
// entry and record limits.
std::string Repeat(const std::string& text, int count) {
  std::string result;
  for (int i = 0; i < count; ++i) result += text;
  return result;
}

// count record lines, each with a pair of its own ("Aa", "Ab", ...).
std::string DistinctRecordLines(int count) {
  std::string lines;
  for (int i = 0; i < count; ++i) lines += {static_cast<char>('A' + i / 16), static_cast<char>('a' + i % 16), '\n'};
  return lines;
}

// The text "Warning " and the line break before it are added by ExpectWarnings, so each string
// starts with "in line".
struct WarningCase {
  std::string source;
  std::vector<std::string> warnings;  // each "in line <n> of <file>: <problem>: <text>"
};

// Compiles each case with and without warnings and compares.
void ExpectWarnings(const std::vector<WarningCase>& cases, const char* sourceName, const char* outputName,
                    void (*step)(const RunContext&)) {
  for (const WarningCase& c : cases) {
    // Cutting the source to 60 characters keeps the generated ones from flooding a failure
    // message.
    SCOPED_TRACE(c.source.substr(0, 60));
    TempHome home;
    home.Write(sourceName, c.source);
    const std::string complaints = RunInHome(home, step);
    // The table has to be read before the second run, which writes the same file again.
    const std::string plain = home.Read(outputName);
    RunOptions options;
    options.warnings = true;
    // The first run's output, heading included, is the start of what the second must print;
    // warnings are expected only behind it.
    std::string expected = complaints;
    for (const std::string& warning : c.warnings) expected += "\n  Warning " + warning;
    EXPECT_EQ(RunInHome(home, step, options), expected);
    EXPECT_EQ(home.Read(outputName), plain);
  }
}

TEST(TableWarnings, CharsetSources) {
  const std::string header = CharsetHeader(2);  // five lines
  ExpectWarnings(
      {
          {header + "a\nab\\d65\nb \\d66 c\n\\x41\n\\\\\n\\0\nEND\n", {}},
          {header + "a\\d300\n", {"in line 6 of T.CHS: Character value out of range 0 to 255 (stored as 44): \\d300"}},
          {header + "a\\d-1\n", {"in line 6 of T.CHS: Character value out of range 0 to 255 (stored as 255): \\d-1"}},
          {header + "\\x141\n", {"in line 6 of T.CHS: Character value out of range 0 to 255 (stored as 65): \\x141"}},
          {header + "a\\x\n", {"in line 6 of T.CHS: No hexadecimal digit after \\x (it gives 0): \\x"}},
          {header + "a\\xg\n", {"in line 6 of T.CHS: No hexadecimal digit after \\x (it gives 0): \\xg"}},
          {header + "a\\d\n", {"in line 6 of T.CHS: No number after \\d (it gives 0): \\d"}},
          {header + "\\x41\\x42\n",
           {"in line 6 of T.CHS: Text behind an escape is skipped up to the next blank: \\x41\\x42"}},
          {header + "\\0x\n", {"in line 6 of T.CHS: Text behind an escape is skipped up to the next blank: \\0x"}},
          {header + "\\d 65\n",
           {"in line 6 of T.CHS: Blank between \\d and its number: the number is read, and its digits again as "
            "characters: \\d 65"}},
          {header + "\\q\n", {"in line 6 of T.CHS: Unknown escape: the backslash is dropped: \\q"}},
          {header + "a\\\n", {"in line 6 of T.CHS: Backslash at the end of the line (it gives nothing): \\"}},
          {header + "\\d1\n", {"in line 6 of T.CHS: Value 0 or 1 as the first character stores nothing: \\d1"}},
          {header + "abcd\n", {"in line 6 of T.CHS: More than three characters: the rest of the line is not read: abcd"}},
          {"x\n0\n0\nA\nB\n", {"in line 1 of T.CHS: Header line 1 is no number (it gives 0): x"}},
          {"0\n70000\n1\nA\nB\n", {"in line 2 of T.CHS: Header number out of range -32768 to 32767: 70000"}},
          {"0\n0\n", {"in line 2 of T.CHS: Source ends after 2 of its five header lines"}},
          {"", {"in line 1 of T.CHS: Source ends after 0 of its five header lines"}},
          {header + Repeat("a\n", 127) + "b\n",
           {"in line 133 of T.CHS: Table line for entry 255, which no line sets: the rest of the source is not read: "
            "b"}},
          {header + "a " + std::string(253, 'b') + "\n",  // 255 characters before the line feed
           {"in line 6 of T.CHS: More than three characters: the rest of the line is not read: a " +
                std::string(253, 'b'),
            "in line 6 of T.CHS: Line longer than 255 characters: the rest is read as the next line"}},
      },
      "T.CHS", "T.CHX", CompileCharsetTables);
}

TEST(TableWarnings, EscapeSources) {
  ExpectWarnings(
      {
          {"Name\nae \\d228\noe \\0 x\n\\\\ \\\\\nEND\n", {}},
          {"Name\nae x\nea y\nae z\n", {"in line 4 of T.ESC: Pair given twice (first in line 2): ae z"}},
          {"Name\n END\n", {"in line 2 of T.ESC: Indented END is a record line, not the end of the table:  END"}},
          {"Name\nb\n", {"in line 2 of T.ESC: Record line shorter than its pair of two characters: b"}},
          {"Name\nab wxyz\n",
           {"in line 2 of T.ESC: More than three replacement characters: the rest of the line is not read: ab wxyz"}},
          {"Name\nab \\d999\n", {"in line 2 of T.ESC: Character value out of range 0 to 255 (stored as 231): \\d999"}},
          {"Name\nab \\Q\n", {"in line 2 of T.ESC: Unknown escape: the backslash is dropped: \\Q"}},
          {"Name\n" + DistinctRecordLines(255) + "zz more\n",
           {"in line 257 of T.ESC: More than 255 records: the rest of the source is not read: zz more"}},
      },
      "T.ESC", "T.ESX", CompileEscapeTables);
}

}  // namespace
