// --warnings on charset and escape sources: one small source per warning,
// with the line it names; the compiled tables stay byte for byte the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TableTestSupport.h"
#include "chartables/CharTables.h"

namespace {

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

struct WarningCase {
  std::string source;
  std::vector<std::string> warnings;  // each "<problem> in line <n> of <file>: <text>"
};

// Compiles each case with and without warnings and compares.
void ExpectWarnings(const std::vector<WarningCase>& cases, const char* sourceName, const char* outputName,
                    void (*step)(const RunContext&)) {
  for (const WarningCase& c : cases) {
    SCOPED_TRACE(c.source.substr(0, 60));
    TempHome home;
    home.Write(sourceName, c.source);
    const std::string complaints = RunInHome(home, step);
    const std::string plain = home.Read(outputName);
    RunOptions options;
    options.warnings = true;
    std::string expected = complaints;
    for (const std::string& warning : c.warnings) expected += "\n  Warning: " + warning;
    EXPECT_EQ(RunInHome(home, step, options), expected);
    EXPECT_EQ(home.Read(outputName), plain);
  }
}

TEST(TableWarnings, CharsetSources) {
  const std::string header = CharsetHeader(2);  // five lines
  ExpectWarnings(
      {
          {header + "a\nab\\d65\nb \\d66 c\n\\x41\n\\\\\n\\0\nEND\n", {}},
          {header + "a\\d300\n", {"Character value out of range 0 to 255 (stored as 44) in line 6 of T.CHS: \\d300"}},
          {header + "a\\d-1\n", {"Character value out of range 0 to 255 (stored as 255) in line 6 of T.CHS: \\d-1"}},
          {header + "\\x141\n", {"Character value out of range 0 to 255 (stored as 65) in line 6 of T.CHS: \\x141"}},
          {header + "a\\x\n", {"No hexadecimal digit after \\x (it gives 0) in line 6 of T.CHS: \\x"}},
          {header + "a\\xg\n", {"No hexadecimal digit after \\x (it gives 0) in line 6 of T.CHS: \\xg"}},
          {header + "a\\d\n", {"No number after \\d (it gives 0) in line 6 of T.CHS: \\d"}},
          {header + "\\x41\\x42\n",
           {"Text behind an escape is skipped up to the next blank in line 6 of T.CHS: \\x41\\x42"}},
          {header + "\\0x\n", {"Text behind an escape is skipped up to the next blank in line 6 of T.CHS: \\0x"}},
          {header + "\\d 65\n",
           {"Blank between \\d and its number: the number is read, and its digits again as characters in line 6 of "
            "T.CHS: \\d 65"}},
          {header + "\\q\n", {"Unknown escape: the backslash is dropped in line 6 of T.CHS: \\q"}},
          {header + "a\\\n", {"Backslash at the end of the line (it gives nothing) in line 6 of T.CHS: \\"}},
          {header + "\\d1\n", {"Value 0 or 1 as the first character stores nothing in line 6 of T.CHS: \\d1"}},
          {header + "abcd\n", {"More than three characters: the rest of the line is not read in line 6 of T.CHS: abcd"}},
          {"x\n0\n0\nA\nB\n", {"Header line 1 is no number (it gives 0) in line 1 of T.CHS: x"}},
          {"0\n70000\n1\nA\nB\n", {"Header number out of range -32768 to 32767 in line 2 of T.CHS: 70000"}},
          {"0\n0\n", {"Source ends after 2 of its five header lines in line 2 of T.CHS"}},
          {"", {"Source ends after 0 of its five header lines in line 1 of T.CHS"}},
          {header + Repeat("a\n", 127) + "b\n",
           {"Table line for entry 255, which no line sets: the rest of the source is not read in line 133 of T.CHS: "
            "b"}},
          {header + "a " + std::string(253, 'b') + "\n",  // 255 characters before the line feed
           {"More than three characters: the rest of the line is not read in line 6 of T.CHS: a " +
                std::string(253, 'b'),
            "Line longer than 255 characters: the rest is read as the next line in line 6 of T.CHS"}},
      },
      "T.CHS", "T.CHX", CompileCharsetTables);
}

TEST(TableWarnings, EscapeSources) {
  ExpectWarnings(
      {
          {"Name\nae \\d228\noe \\0 x\n\\\\ \\\\\nEND\n", {}},
          {"Name\nae x\nea y\nae z\n", {"Pair given twice (first in line 2) in line 4 of T.ESC: ae z"}},
          {"Name\n END\n", {"Indented END is a record line, not the end of the table in line 2 of T.ESC:  END"}},
          {"Name\nb\n", {"Record line shorter than its pair of two characters in line 2 of T.ESC: b"}},
          {"Name\nab wxyz\n",
           {"More than three replacement characters: the rest of the line is not read in line 2 of T.ESC: ab wxyz"}},
          {"Name\nab \\d999\n", {"Character value out of range 0 to 255 (stored as 231) in line 2 of T.ESC: \\d999"}},
          {"Name\nab \\Q\n", {"Unknown escape: the backslash is dropped in line 2 of T.ESC: \\Q"}},
          {"Name\n" + DistinctRecordLines(255) + "zz more\n",
           {"More than 255 records: the rest of the source is not read in line 257 of T.ESC: zz more"}},
      },
      "T.ESC", "T.ESX", CompileEscapeTables);
}

}  // namespace
