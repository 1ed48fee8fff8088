// Charset sources and the tables they compile to: table lines to entries,
// header lines to header fields, and the cutting of long names.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "TableTestSupport.h"
#include "chartables/CharTables.h"
#include "chartables/CharsetTable.h"

namespace {

// Every test here builds a charset source in memory, runs the compiler on it in a fresh home
// through CompileCharset, and checks the printed text and the bytes of the resulting file. The
// table cases start from 256 identity entries and lay a short list of overrides over them, so one
// comparison proves both what a source sets and what it must leave alone. The header cases read
// the fields in front of the entries and require the entries to stay the identity. No case depends
// on another, because nothing is shared between two compiles.
constexpr std::size_t kEntriesOffset = 42;

// Unused chars are 0. A count of 0 goes with the entry's own number as first character, as in
// {128, 0, {128, 0, 0}}: the line took the entry but stored nothing, so only the count differs
// from the identity.
struct EntryOverride {
  int index;
  int count;
  int chars[3];
};

using Entries = std::array<std::array<int, 4>, 256>;

// An identity entry is a count of 1 and the entry's own number, so entry 65 is {1, 65, 0, 0}.
Entries IdentityEntries() {
  Entries entries{};
  for (int i = 0; i < 256; ++i) entries[i] = {1, i, 0, 0};
  return entries;
}

// Needs the full 1066 bytes, since it indexes without a check of its own; both callers assert the
// size first.
Entries EntriesOf(const std::string& bytes) {
  Entries entries{};
  for (std::size_t i = 0; i < 256; ++i) {
    for (std::size_t k = 0; k < 4; ++k) {
      // Entry 128 starts at 42 + 4 * 128 = 554, with its count there and its characters at 555 to
      // 557. The cast keeps a byte such as 0xE4 at 228 where plain char is signed.
      entries[i][k] = static_cast<unsigned char>(bytes[kEntriesOffset + 4 * i + k]);
    }
  }
  return entries;
}

// If the compiler writes no file, bytes is empty and the size assertion of the calling test fails.
CompiledTable CompileCharset(const std::string& source) {
  return CompileText("T.CHS", source, CompileCharsetTables, "T.CHX");
}

struct EntryCase {
  const char* name;
  std::string source;
  std::vector<EntryOverride> overrides;  // every other entry is the identity
};

// Table lines that give entry first+i the single character i+2 (a number
// above 1, so it is stored as a first character), for i = 0 to lines-1.
std::string NumberedLines(int lines) {
  // The value is i + 2, so 254 lines is the most that fits a byte: the last is \d255, and one more
  // would give \d256, which is stored as 0.
  std::string text;
  for (int i = 0; i < lines; ++i) text += "\\d" + std::to_string(i + 2) + "\n";
  return text;
}
// The counterpart of NumberedLines: first must be the entry where the range_mode starts the table,
// which is 128 for modes 0 and 2 and 0 for mode 1.
std::vector<EntryOverride> NumberedEntries(int first, int lines) {
  std::vector<EntryOverride> entries;
  for (int i = 0; i < lines; ++i) entries.push_back({first + i, 1, {i + 2, 0, 0}});
  return entries;
}
// Both lists come in by value, so the caller's stay unchanged. Overrides are applied in list
// order, so a later one for the same entry would win.
std::vector<EntryOverride> Plus(std::vector<EntryOverride> entries, std::vector<EntryOverride> more) {
  entries.insert(entries.end(), more.begin(), more.end());
  return entries;
}

std::vector<EntryCase> EntryCases() {
  // Range_mode 2 puts the first table line on entry 128, which is why most cases expect their
  // result there.
  const std::string h2 = CharsetHeader(2);
  // Some rules the cases pin down: a semicolon cuts the line only from the third byte on, so "  ;
  // note" becomes a blank line that still takes entry 128, while " ;note" stores ';', 'n', 'o'. A
  // 0 or 1 is dropped as the first character but stored after one. END leaves the next entry with
  // count 0, whereas plain end of file leaves it the identity. Sources holding a NUL byte are
  // built with an explicit length, because a string made from the bare literal would stop at that
  // byte.
  return {
      {"five header lines alone give the identity", h2, {}},
      {"range_mode 0 starts at entry 128", CharsetHeader(0) + "x\n", {{128, 1, {'x', 0, 0}}}},
      {"range_mode 2, 127 lines, end of file", h2 + NumberedLines(127), NumberedEntries(128, 127)},
      {"range_mode 2, 127 lines and END", h2 + NumberedLines(127) + "END\n",
       Plus(NumberedEntries(128, 127), {{255, 0, {255, 0, 0}}})},
      {"range_mode 2, a 128th line is not applied", h2 + NumberedLines(127) + "QRS\n",
       Plus(NumberedEntries(128, 127), {{255, 0, {255, 0, 0}}})},
      {"range_mode 1, ten lines and END", CharsetHeader(1) + NumberedLines(10) + "END\n",
       Plus(NumberedEntries(0, 10), {{10, 0, {10, 0, 0}}})},
      {"range_mode 1, ten lines without END", CharsetHeader(1) + NumberedLines(10), NumberedEntries(0, 10)},
      {"range_mode 1, 256 lines stop before entry 255", CharsetHeader(1) + NumberedLines(254) + "ab\n" + "cd\n",
       Plus(NumberedEntries(0, 254), {{254, 2, {'a', 'b', 0}}, {255, 0, {255, 0, 0}}})},
      {"three letters", h2 + "abc\n", {{128, 3, {'a', 'b', 'c'}}}},
      {"four letters give the first three", h2 + "abcd\n", {{128, 3, {'a', 'b', 'c'}}}},
      {"letters separated by white space", h2 + " a \tb  c \n", {{128, 3, {'a', 'b', 'c'}}}},
      {"backslash-x glued to a second one", h2 + "\\x41\\x42\n", {{128, 1, {0x41, 0, 0}}}},
      {"backslash-0 alone", h2 + "\\0\n", {{128, 0, {128, 0, 0}}}},
      {"backslash-0 then a letter", h2 + "\\0 a\n", {{128, 1, {'a', 0, 0}}}},
      {"backslash-d 1 alone", h2 + "\\d1\n", {{128, 0, {128, 0, 0}}}},
      {"backslash-x 0 alone", h2 + "\\x0\n", {{128, 0, {128, 0, 0}}}},
      {"backslash-d 256 as the first byte is a 0", h2 + "\\d256\n", {{128, 0, {128, 0, 0}}}},
      {"a letter, then backslash-d 1", h2 + "a \\d1\n", {{128, 2, {'a', 1, 0}}}},
      {"a letter, then backslash-d 256", h2 + "a \\d256\n", {{128, 2, {'a', 0, 0}}}},
      {"a letter, then backslash-d -1", h2 + "a \\d-1\n", {{128, 2, {'a', 0xFF, 0}}}},
      {"backslash-x 141", h2 + "\\x141\n", {{128, 1, {0x41, 0, 0}}}},
      {"backslash-x with lower-case digits", h2 + "\\xe4\n", {{128, 1, {0xE4, 0, 0}}}},
      {"backslash-d reads across a blank", h2 + "\\d 65\n", {{128, 3, {65, '6', '5'}}}},
      {"two backslashes", h2 + "\\\\ a\n", {{128, 2, {'\\', 'a', 0}}}},
      {"two backslashes skip the rest of the word", h2 + "\\\\ab c\n", {{128, 2, {'\\', 'c', 0}}}},
      {"backslash q", h2 + "\\q\n", {{128, 1, {'q', 0, 0}}}},
      {"backslash D is no number", h2 + "\\D65\n", {{128, 3, {'D', '6', '5'}}}},
      {"a backslash at the end of the line", h2 + "a\\\n", {{128, 1, {'a', 0, 0}}}},
      {"bytes of 0x80 and above are plain", h2 + "\xE4\xFF\n", {{128, 2, {0xE4, 0xFF, 0}}}},
      {"a semicolon as the second byte", h2 + "a;b\n", {{128, 3, {'a', ';', 'b'}}}},
      {"a semicolon as the third byte", h2 + "ab;c\n", {{128, 2, {'a', 'b', 0}}}},
      {"lower-case END with blanks and a comment", h2 + "x\n  end ; the rest\ny\n",
       {{128, 1, {'x', 0, 0}}, {129, 0, {129, 0, 0}}}},
      {"END with more after it is a table line", h2 + "ENDE\n", {{128, 3, {'E', 'N', 'D'}}}},
      {"comments and blank lines take no entry", h2 + "; note\n\n \t\nx\n", {{128, 1, {'x', 0, 0}}}},
      {"comment indented by two blanks as a table line", h2 + "  ; note\nx\n",
       {{128, 0, {128, 0, 0}}, {129, 1, {'x', 0, 0}}}},
      {"comment indented by one blank as a table line", h2 + " ;note\n", {{128, 3, {';', 'n', 'o'}}}},
      {"a NUL byte ends the line", h2 + std::string("ab\0cd\n", 6), {{128, 2, {'a', 'b', 0}}}},
      {"a line beginning with a NUL byte is blank", h2 + std::string("\0zz\nq\n", 6), {{128, 1, {'q', 0, 0}}}},
      {"a long line is taken in pieces of 255", h2 + std::string(255, 'a') + "bcd\n",
       {{128, 3, {'a', 'a', 'a'}}, {129, 3, {'b', 'c', 'd'}}}},
      {"carriage returns are dropped", CharsetHeader(2) + "a\r\r\nb\r\n", {{128, 1, {'a', 0, 0}}, {129, 1, {'b', 0, 0}}}},
      {"Ctrl-Z ends the source", h2 + "a\n\x1A" "b\n", {{128, 1, {'a', 0, 0}}}},
  };
}

TEST(CharsetTable, SourcesGiveTheirEntries) {
  for (const EntryCase& entryCase : EntryCases()) {
    SCOPED_TRACE(entryCase.name);
    CompiledTable compiled = CompileCharset(entryCase.source);
    // The header takes 42 bytes and the 256 entries 4 bytes each: 42 + 1024 = 1066. A wrong size
    // ends the whole test, as the reads below would run past the end.
    ASSERT_EQ(compiled.bytes.size(), 1066u);
    // The heading alone means that the source drew no complaint.
    EXPECT_EQ(compiled.console, "\nProcessing Charset Tables.");
    Entries expected = IdentityEntries();
    for (const EntryOverride& o : entryCase.overrides) expected[o.index] = {o.count, o.chars[0], o.chars[1], o.chars[2]};
    Entries actual = EntriesOf(compiled.bytes);
    // Comparing entry by entry makes a failure name the entry instead of printing the whole table.
    for (int i = 0; i < 256; ++i) EXPECT_EQ(actual[i], expected[i]) << "entry " << i;
  }
}

// The numbers are those expected back from the file, after narrowing to the field, not those in
// the source. The names are given without their zero padding, and nameB includes the appended
// range_mode.
struct HeaderCase {
  const char* name;
  std::string source;
  long numberA;
  int numberB;
  int rangeMode;
  const char* nameA;
  const char* nameB;
};

TEST(CharsetTable, HeaderLinesGiveTheHeaderFields) {
  // The narrowing cases work out as 70000 - 65536 = 4464, 65537 - 65536 = 1 and 4294967297 - 2^32
  // = 1. A range_mode other than 0 is appended to the second name after a blank, and it is the
  // narrowed value that is appended: 65537 gives "B 1".
  const std::vector<HeaderCase> cases = {
      {"plain values", "123456789\n-2\n2\n  Alpha  \nBeta\n", 123456789, -2, 2, "Alpha", "Beta 2"},
      {"range_mode 0 adds nothing to name_b", "1\n2\n0\nA\nABC\n", 1, 2, 0, "A", "ABC"},
      {"range_mode -1 is appended with its sign", "1\n2\n-1\nA\nABC\n", 1, 2, -1, "A", "ABC -1"},
      {"numbers as the standard conversion reads them", " +7x\n  -12abc\nx\nA\nB\n", 7, -12, 0, "A", "B"},
      {"16-bit fields keep the low 16 bits", "0\n70000\n65537\nA\nB\n", 0, 4464, 1, "A", "B 1"},
      {"the 32-bit field wraps around", "4294967297\n0\n0\nA\nB\n", 1, 0, 0, "A", "B"},
      {"END as header lines", "END\nEND\nEND\nEND\nEND\n", 0, 0, 0, "END", "END"},
      {"indented comments as header lines", "  ; n\n  ; n\n  ; n\n  ; n\n  ; n\n", 0, 0, 0, "", ""},
      {"fewer than five header lines", "5\n6\n", 5, 6, 0, "", ""},
      {"a name of 16 characters fits", "0\n0\n0\nABCDEFGHIJKLMNOP\nB\n", 0, 0, 0, "ABCDEFGHIJKLMNOP", "B"},
  };
  for (const HeaderCase& headerCase : cases) {
    SCOPED_TRACE(headerCase.name);
    CompiledTable compiled = CompileCharset(headerCase.source);
    ASSERT_EQ(compiled.bytes.size(), 1066u);
    EXPECT_EQ(compiled.console, "\nProcessing Charset Tables.");
    // The unsigned reads are cast to the signed type of the same width first, so that a stored
    // 0xFFFE compares as -2 and not as 65534.
    EXPECT_EQ(static_cast<long>(static_cast<std::int32_t>(ReadU32(compiled.bytes, 0))), headerCase.numberA);
    EXPECT_EQ(static_cast<std::int16_t>(ReadU16(compiled.bytes, 4)), headerCase.numberB);
    EXPECT_EQ(static_cast<std::int16_t>(ReadU16(compiled.bytes, 6)), headerCase.rangeMode);
    // Each name field has 17 bytes: up to 16 characters and at least one zero. Comparing all 17
    // also proves the padding, for "Alpha" 5 characters and 12 zeros.
    EXPECT_EQ(compiled.bytes.substr(8, 17), std::string(headerCase.nameA) + std::string(17 - std::strlen(headerCase.nameA), '\0'));
    // The second name starts at 8 + 17 = 25 and ends right before the entries at 42.
    EXPECT_EQ(compiled.bytes.substr(25, 17), std::string(headerCase.nameB) + std::string(17 - std::strlen(headerCase.nameB), '\0'));
    EXPECT_EQ(EntriesOf(compiled.bytes), IdentityEntries());
  }
}

// A name too long for its field is cut to fit, keeping the range_mode behind
// name_b whole, and the cut is reported with its line.
TEST(CharsetTable, LongNamesAreCutWithAComplaint) {
  CompiledTable compiled = CompileCharset("; header\n0\n0\n2\nABCDEFGHIJKLMNOPQ\nabcdefghijklmnop\n");
  ASSERT_EQ(compiled.bytes.size(), 1066u);
  EXPECT_EQ(compiled.console,
            "\nProcessing Charset Tables."
            "\n  Name cut to 16 characters in line 5 of T.CHS: ABCDEFGHIJKLMNOPQ"
            "\n  Name cut to 14 characters in line 6 of T.CHS: abcdefghijklmnop");
  EXPECT_EQ(compiled.bytes.substr(8, 17), std::string("ABCDEFGHIJKLMNOP") + '\0');
  EXPECT_EQ(compiled.bytes.substr(25, 17), std::string("abcdefghijklmn 2") + '\0' );
  // The widest range_mode still leaves room for a name.
  compiled = CompileCharset("0\n0\n-32768\nA\nabcdefghijklmnop\n");
  // The suffix " -32768" takes 7 of the 16 places, so 9 characters of the name remain.
  EXPECT_EQ(compiled.bytes.substr(25, 17), std::string("abcdefghi -32768") + '\0');
}

}  // namespace
