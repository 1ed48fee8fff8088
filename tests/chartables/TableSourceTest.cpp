// What the two table compilers share: ParseHex, the search for sources with
// its heading, and the files written beside the sources.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "TableTestSupport.h"
#include "chartables/CharTables.h"
#include "chartables/TableSource.h"
#include "platform/RunHost.h"

namespace {

TEST(TableSource, ParseHex) {
  const std::vector<std::pair<const char*, unsigned>> cases = {
      {"41", 0x41},   {"  \t7f", 0x7F}, {"aBcD", 0xABCD}, {"12345", 0x2345}, {"", 0},
      {"g1", 0},      {"1g2", 1},       {"\xA0" "1", 0},  {"-1", 0},         {"FFFFF", 0xFFFF},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(ParseHex(text), value) << text;
}

TEST(TableSource, NoSourcesPrintAndWriteNothing) {
  TempHome home;
  home.Write("T.TXT", "x\n");
  EXPECT_EQ(RunInHome(home, CompileCharsetTables), "");
  EXPECT_EQ(RunInHome(home, CompileEscapeTables), "");
  EXPECT_EQ(home.List(), std::vector<std::string>{"T.TXT"});
}

// One heading for each kind, and every source of either kind gets its table
// beside it with the same base name.
TEST(TableSource, TwoSourcesOfEachKindInLowerCaseNames) {
  TempHome home;
  home.Write("one.chs", CharsetHeader(2) + "a\n");
  home.Write("two.chs", CharsetHeader(2) + "b\n");
  home.Write("one.esc", "One\nab x\n");
  home.Write("two.esc", "Two\nab y\n");
  EXPECT_EQ(RunInHome(home, CompileCharsetTables), "\nProcessing Charset Tables.");
  EXPECT_EQ(RunInHome(home, CompileEscapeTables), "\nProcessing Escape Character Tables.");
  EXPECT_EQ(home.List(), (std::vector<std::string>{"one.CHX", "one.ESX", "one.chs", "one.esc", "two.CHX", "two.ESX",
                                                    "two.chs", "two.esc"}));
  for (const char* name : {"one.CHX", "two.CHX"}) EXPECT_EQ(home.Read(name).size(), 1066u) << name;
  for (const char* name : {"one.ESX", "two.ESX"}) EXPECT_EQ(home.Read(name).size(), 1302u) << name;
  EXPECT_EQ(home.Read("one.CHX")[42 + 4 * 128 + 1], 'a');
  EXPECT_EQ(home.Read("two.CHX")[42 + 4 * 128 + 1], 'b');
  EXPECT_EQ(home.Read("one.ESX").substr(0, 3), std::string("One"));
  EXPECT_EQ(home.Read("two.ESX")[24], 'y');
}

// A compiled table replaces the one already there, whatever its spelling.
TEST(TableSource, AnOldTableIsReplaced) {
  TempHome home;
  home.Write("t.chs", CharsetHeader(2) + "a\n");
  home.Write("t.chx", "old");
  RunInHome(home, CompileCharsetTables);
  EXPECT_EQ(home.List(), (std::vector<std::string>{"t.chs", "t.chx"}));
  EXPECT_EQ(home.Read("t.chx").size(), 1066u);
}

std::string ReadExample(const char* name) {
  std::ifstream in(std::string(VELQUIST_SOURCE_DIR) + "/examples/" + name, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

TEST(TableSource, ExamplesCompileWithoutComplaints) {
  TempHome home;
  home.Write("LATIN1.CHS", ReadExample("LATIN1.CHS"));
  home.Write("GERMAN.ESC", ReadExample("GERMAN.ESC"));
  EXPECT_EQ(RunInHome(home, CompileCharsetTables), "\nProcessing Charset Tables.");
  EXPECT_EQ(RunInHome(home, CompileEscapeTables), "\nProcessing Escape Character Tables.");
  const std::string charset = home.Read("LATIN1.CHX");
  ASSERT_EQ(charset.size(), 1066u);
  EXPECT_NE(ReadU16(charset, 6), 0u) << "the example sets a range_mode";
  const std::string escape = home.Read("GERMAN.ESX");
  ASSERT_EQ(escape.size(), 1302u);
  EXPECT_GT(ReadU16(escape, 20), 0u);
}

TEST(TableSource, LineNumbersGoPast2To31) {
  // Every line of a source counts, and a source may hold more lines than a
  // 32-bit counter reaches: the count goes on from 2,147,483,647 (with an int
  // it would wrap, or stop a sanitizer build).
  TempHome home;
  home.Write("BIG.CHS", "; a comment\n\nline\n");
  ResetRunStatus();
  ConsoleCaptureBegin();
  TableReader reader;
  reader.file = OpenInput((home.path + "/BIG.CHS").c_str(), InputMode::Text);
  ASSERT_NE(reader.file, nullptr);
  reader.lineNumber = 2147483647 - 1;
  ASSERT_NE(NextSignificantLine(reader), nullptr);
  ReportTableLine(reader, "Checked", reader.buffer);
  CloseInput(reader.file);
  EXPECT_EQ(ConsoleCaptureEnd(), "\n  Checked in line 2147483649 of BIG.CHS: line");
}

}  // namespace
