// Escape sources and the tables they compile to: the name, the records in
// their sorted order, the record cap, and short record lines.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "TableTestSupport.h"
#include "chartables/CharTables.h"
#include "chartables/EscapeTable.h"

namespace {

using Record = std::array<int, 5>;

// Works through the same helper as the charset tests, so each call compiles in a home of its own
// and bytes is empty when no table was written.
CompiledTable CompileEscape(const std::string& source) {
  return CompileText("T.ESC", source, CompileEscapeTables, "T.ESX");
}

// The expected image: name, count and records, every other byte zero.
std::string EscapeImage(const std::string& name, const std::vector<Record>& records) {
  // The size is 20 bytes of name, 2 of count and room for 256 records of 5 bytes: 22 + 1280 =
  // 1302. As a table holds at most 255 records, the last slot stays zero.
  std::string image(1302, '\0');
  // A name has at most 19 characters here, so byte 19 remains the zero that ends it.
  image.replace(0, name.size(), name);
  // The count is stored low byte first: 255 records give 0xFF, then 0.
  image[20] = static_cast<char>(records.size() & 0xFF);
  image[21] = static_cast<char>(records.size() >> 8);
  for (std::size_t r = 0; r < records.size(); ++r) {
    for (std::size_t k = 0; k < 5; ++k) image[22 + 5 * r + k] = static_cast<char>(records[r][k]);
  }
  return image;
}

// Turns the file back into records so that a failed comparison shows them instead of raw bytes.
std::vector<Record> RecordsOf(const std::string& bytes) {
  std::vector<Record> records;
  const unsigned count = ReadU16(bytes, 20);
  // The limit of 256 keeps a wrong count from reading past the file, since 22 + 5 * 256 is exactly
  // its size.
  for (unsigned r = 0; r < count && r < 256; ++r) {
    Record record;
    for (std::size_t k = 0; k < 5; ++k) record[k] = static_cast<unsigned char>(bytes[22 + 5 * r + k]);
    records.push_back(record);
  }
  return records;
}

// The records are listed in sorted order, which need not be the order of the source lines.
struct EscapeCase {
  const char* name;
  std::string source;
  std::string tableName;
  std::vector<Record> records;  // in the order written
};

// Record lines with pairs in ascending order: "Aa", "Ab", ... "Lz", ...
std::string ManyRecordLines(int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i) text += std::string{static_cast<char>('A' + i / 26), static_cast<char>('a' + i % 26)} + " x\n";
  return text;
}
// Must use the same formula as ManyRecordLines, or the expected pairs drift from the source.
std::vector<Record> ManyRecords(int records) {
  std::vector<Record> result;
  for (int i = 0; i < records; ++i) result.push_back({'A' + i / 26, 'a' + i % 26, 'x', 0, 0});
  return result;
}

// The first line that is neither blank nor a comment is the name, even when it reads END. After
// that, the first two bytes of a line are its pair, taken raw, so a blank or a backslash counts;
// escapes are decoded only from the third byte on. Unlike in charset tables, a first value of 0 or
// 1 is stored. In the case with a later record, "!!" would sort in front of "Aa", so reading it by
// mistake would show at once.
std::vector<EscapeCase> EscapeCases() {
  return {
      {"empty source", "", "", {}},
      {"comments and blank lines only", "; note\n\n  \t\n;\n", "", {}},
      {"name only", "  German  \n", "German", {}},
      {"END as the name", "END\nab x\nEND\ncd y\n", "END", {{'a', 'b', 'x', 0, 0}}},
      {"a, e and backslash-d 228", "N\nae \\d228\n", "N", {{'a', 'e', 0xE4, 0, 0}}},
      {"the pair is taken before any white space", "N\naex\n", "N", {{'a', 'e', 'x', 0, 0}}},
      {"a pair beginning with a blank", "N\n ax\n", "N", {{' ', 'a', 'x', 0, 0}}},
      {"a pair beginning with a backslash", "N\n\\dx\n", "N", {{'\\', 'd', 'x', 0, 0}}},
      {"a pair of bytes of 0x80 and above", "N\n\xE4\xFF y\n", "N", {{0xE4, 0xFF, 'y', 0, 0}}},
      {"comment indented by one blank", "N\n ;note\n", "N", {{' ', ';', 'n', 'o', 't'}}},
      {"backslash-0 then a letter", "N\nab\\0 c\n", "N", {{'a', 'b', 0, 'c', 0}}},
      {"backslash-d 0 is stored", "N\nab\\d0\n", "N", {{'a', 'b', 0, 0, 0}}},
      {"backslash-d 1 is stored", "N\nab \\d1 z\n", "N", {{'a', 'b', 1, 'z', 0}}},
      {"backslash-x 0 is stored", "N\nab \\x0 z\n", "N", {{'a', 'b', 0, 'z', 0}}},
      {"backslash q", "N\nab \\q\n", "N", {{'a', 'b', 'q', 0, 0}}},
      {"four letters give the first three", "N\nab wxyz\n", "N", {{'a', 'b', 'w', 'x', 'y'}}},
      {"a line without replacement bytes", "N\nab\n", "N", {{'a', 'b', 0, 0, 0}}},
      {"more than 255 record lines", "N\n" + ManyRecordLines(300) + "END\n", "N", ManyRecords(255)},
      {"255 records, then a later record is not read", "N\n" + ManyRecordLines(255) + "!! y\n", "N", ManyRecords(255)},
      {"END in the first column, any case, with a comment", "N\nab x\neNd ; stop\ncd y\n", "N", {{'a', 'b', 'x', 0, 0}}},
      {"END indented is a record", "N\n END\n", "N", {{' ', 'E', 'N', 'D', 0}}},
      {"b,a is written after a,b", "N\nba x\nab y\n", "N", {{'a', 'b', 'y', 0, 0}, {'b', 'a', 'x', 0, 0}}},
      {"high bytes sort after low ones", "N\n\x80" "a x\nza y\n", "N", {{'z', 'a', 'y', 0, 0}, {0x80, 'a', 'x', 0, 0}}},
      {"equal pairs are ordered by their bytes", "N\nab z\nab y\n", "N", {{'a', 'b', 'y', 0, 0}, {'a', 'b', 'z', 0, 0}}},
      // Equal up to a shared 0 byte: the source order stays, either way round.
      {"equal records keep their order", "N\nab \\0 y\nab \\0 x\n", "N", {{'a', 'b', 0, 'y', 0}, {'a', 'b', 0, 'x', 0}}},
      {"equal records keep their order, reversed", "N\nab \\0 x\nab \\0 y\n", "N", {{'a', 'b', 0, 'x', 0}, {'a', 'b', 0, 'y', 0}}},
      {"a semicolon at the third byte cuts", "N\nab;c\n", "N", {{'a', 'b', 0, 0, 0}}},
      {"a NUL byte ends the line", "N\n" + std::string("abx\0yz\n", 7), "N", {{'a', 'b', 'x', 0, 0}}},
      {"a line beginning with a NUL byte is blank", "N\n" + std::string("\0ab x\n", 6), "N", {}},
      {"a name of 19 characters fits", "ABCDEFGHIJKLMNOPQRS\n", "ABCDEFGHIJKLMNOPQRS", {}},
  };
}

TEST(EscapeTable, SourcesGiveTheirRecords) {
  for (const EscapeCase& escapeCase : EscapeCases()) {
    SCOPED_TRACE(escapeCase.name);
    CompiledTable compiled = CompileEscape(escapeCase.source);
    EXPECT_EQ(compiled.console, "\nProcessing Escape Character Tables.");
    ASSERT_EQ(compiled.bytes.size(), 1302u);
    // This check comes first for its readable output; the image below adds the name, the padding
    // and the unused record slots.
    EXPECT_EQ(RecordsOf(compiled.bytes), escapeCase.records);
    EXPECT_EQ(compiled.bytes, EscapeImage(escapeCase.tableName, escapeCase.records));
  }
}

// Lines too short for a pair still make a record (0 for the missing bytes,
// no replacement bytes) and count toward the 255, silently like every other
// record line; the bytes of an earlier, longer line never show through.
TEST(EscapeTable, ShortRecordLinesMakeEmptyRecordsSilently) {
  // The line "q" gives 'q' and four zeros. The indented comment is cut at its third byte, which
  // leaves two blanks and gives a record of zeros. Sorting then puts the zeros first and 'q' after
  // 'a'.
  CompiledTable compiled = CompileEscape("N\nq\n  ; indented comment\nab x\n");
  EXPECT_EQ(compiled.console, "\nProcessing Escape Character Tables.");
  const std::vector<Record> records = {{0, 0, 0, 0, 0}, {'a', 'b', 'x', 0, 0}, {'q', 0, 0, 0, 0}};
  EXPECT_EQ(RecordsOf(compiled.bytes), records);
  EXPECT_EQ(compiled.bytes, EscapeImage("N", records));
}

TEST(EscapeTable, LongNameIsCutWithAComplaint) {
  // The name has 20 characters, one more than fits in front of the closing zero. The record behind
  // it must still be compiled.
  CompiledTable compiled = CompileEscape("ABCDEFGHIJKLMNOPQRST\nab x\n");
  EXPECT_EQ(compiled.console,
            "\nProcessing Escape Character Tables."
            "\n  Name cut to 19 characters in line 1 of T.ESC: ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(compiled.bytes, EscapeImage("ABCDEFGHIJKLMNOPQRS", {{'a', 'b', 'x', 0, 0}}));
}

// Line numbers count every line read, far beyond what 16 bits would hold.
TEST(EscapeTable, ComplaintsCountEveryLine) {
  std::string source;
  for (int i = 0; i < 40000; ++i) source += ";\n";
  source += "ABCDEFGHIJKLMNOPQRSTU\n";
  CompiledTable compiled = CompileEscape(source);
  EXPECT_EQ(compiled.console,
            "\nProcessing Escape Character Tables."
            "\n  Name cut to 19 characters in line 40001 of T.ESC: ABCDEFGHIJKLMNOPQRSTU");
}

TEST(EscapeTable, CompareEscapeRecordsComparesUpToASharedZero) {
  // The sign is that of a against b: -1 when a sorts first, 0 when neither does.
  struct CompareCase {
    Record a, b;
    int sign;
  };
  // The first differing byte decides, unless both records have a 0 at the same place before it. So
  // 'x' and 'y' behind a shared 0 compare equal, while 0 against 1 is a real difference. Bytes
  // compare as unsigned: 'z' is 0x7A and sorts before 0x80.
  const std::vector<CompareCase> cases = {
      {{'a', 'b', 'x', 0, 0}, {'a', 'b', 'x', 0, 0}, 0},
      {{'a', 'b', 0, 'x', 0}, {'a', 'b', 0, 'y', 0}, 0},
      {{'a', 'b', 'x', 'y', 'z'}, {'a', 'b', 'x', 'y', 'z'}, 0},
      {{'a', 'b', 0, 0, 0}, {'b', 'a', 0, 0, 0}, -1},
      {{'z', 0, 0, 0, 0}, {0x80, 0, 0, 0, 0}, -1},
      {{'a', 'b', 'x', 'y', 'y'}, {'a', 'b', 'x', 'y', 'z'}, -1},
      {{'a', 'b', 0, 0, 0}, {'a', 'b', 1, 0, 0}, -1},
  };
  for (const CompareCase& c : cases) {
    EscapeRecord a, b;
    for (std::size_t k = 0; k < 5; ++k) {
      // Filling the records byte by byte relies on EscapeRecord being five consecutive bytes in
      // the order pair, then replacement.
      reinterpret_cast<std::uint8_t*>(&a)[k] = static_cast<std::uint8_t>(c.a[k]);
      reinterpret_cast<std::uint8_t*>(&b)[k] = static_cast<std::uint8_t>(c.b[k]);
    }
    // Only the sign of the result matters to a sort, so any int is reduced to -1, 0 or 1 before
    // comparing.
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    EXPECT_EQ(sign(CompareEscapeRecords(&a, &b)), c.sign);
    // Swapping the arguments must flip the sign, or a sort using this function could give an
    // inconsistent order.
    EXPECT_EQ(sign(CompareEscapeRecords(&b, &a)), -c.sign);
  }
}

}  // namespace
