// Charset sources made from the system's converters: compiled by the charset
// compiler, each entry compared with what iconv itself makes of its byte;
// transliterations, replacements, the header options, and the refusals of
// names iconv does not know and of sets of more than one byte a character.
#include <gtest/gtest.h>

#include <cstring>

#include "DumpTestSupport.h"
#include "chartables/CharTables.h"
#include "chartables/CharsetTable.h"
#include "dump/CharsetMaker.h"

#if __has_include(<iconv.h>)
#include <iconv.h>
#define TEST_HAVE_ICONV 1
#endif

namespace {

CharsetRequest Request(const std::string& from, const std::string& to) {
  CharsetRequest request;
  request.from = from;
  request.to = to;
  return request;
}

#ifdef TEST_HAVE_ICONV
// The compiled table of a made source; fails the test when it was refused.
CharsetTable Compiled(const CharsetRequest& request, std::string* source = nullptr) {
  CharsetMade made = MakeCharsetSource(request);
  EXPECT_TRUE(made.result.ok) << made.result.message;
  if (source != nullptr) *source = made.result.text;
  std::string bytes = CompileIn(CompileCharsetTables, "MADE.CHS", made.result.text, "MADE.CHX");
  CharsetTable table{};
  EXPECT_EQ(bytes.size(), sizeof table);
  if (bytes.size() == sizeof table) std::memcpy(&table, bytes.data(), sizeof table);
  return table;
}

std::string Characters(const CharsetEntry& entry) {
  return std::string(reinterpret_cast<const char*>(entry.chars), entry.count > 3 ? 3 : entry.count);
}

// What iconv converts the byte into, exactly (no transliteration); nothing
// when it cannot.
std::optional<std::string> IconvConverts(const std::string& from, const std::string& to, unsigned char byte) {
  iconv_t cd = iconv_open(to.c_str(), from.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  char in = static_cast<char>(byte), out[16];
  char* inAt = &in;
  char* outAt = out;
  std::size_t inLeft = 1, outLeft = sizeof out;
  std::size_t done = iconv(cd, &inAt, &inLeft, &outAt, &outLeft);
  iconv_close(cd);
  if (done == static_cast<std::size_t>(-1) || done != 0) return std::nullopt;
  return std::string(out, static_cast<std::size_t>(outAt - out));
}

// Whether FROM's byte is a character at all.
bool IsCharacter(const std::string& from, unsigned char byte) { return IconvConverts(from, "UTF-32LE", byte).has_value(); }
#endif

TEST(CharsetMaker, EveryEntryAsIconvConvertsItsByte) {
#ifndef TEST_HAVE_ICONV
  GTEST_SKIP() << "no iconv on this system (the refusal is tested below)";
#else
  for (auto [from, to] : {std::pair{"CP437", "ISO-8859-1"}, std::pair{"CP866", "KOI8-R"}, std::pair{"KOI8-R", "CP866"},
                          std::pair{"CP1252", "CP850"}}) {
    SCOPED_TRACE(std::string(from) + ":" + to);
    CharsetTable table = Compiled(Request(from, to));
    EXPECT_STREQ(table.name_a, from);
    EXPECT_STREQ(table.name_b, to);
    int exact = 0;
    for (int i = 0; i < 256; ++i) {
      SCOPED_TRACE("entry " + std::to_string(i));
      const CharsetEntry& entry = table.entries[static_cast<std::size_t>(i)];
      if (i < 128 || i == 255) {  // no table line sets these: the identity
        EXPECT_EQ(entry.count, 1);
        EXPECT_EQ(entry.chars[0], i);
        continue;
      }
      std::optional<std::string> converted = IconvConverts(from, to, static_cast<unsigned char>(i));
      if (converted) {
        EXPECT_EQ(Characters(entry), *converted);
        ++exact;
      } else if (!IsCharacter(from, static_cast<unsigned char>(i))) {
        EXPECT_EQ(entry.count, 0);
      } else {  // a transliteration of up to three characters (∙ as ·), or the replacement
        EXPECT_GE(entry.count, 1);
      }
    }
    EXPECT_GT(exact, 40);  // the sets share many of their characters
  }
#endif
}

TEST(CharsetMaker, TransliterationsAndTheReplacement) {
#ifndef TEST_HAVE_ICONV
  GTEST_SKIP() << "no iconv on this system";
#else
  // CP437 0xAE is «, 0xAB is ½ (" 1/2 " is too long), 0xB3 a box line.
  CharsetRequest request = Request("CP437", "ASCII");
  std::string source;
  CharsetTable table = Compiled(request, &source);
  EXPECT_EQ(Characters(table.entries[0xAE]), "<<");
  EXPECT_EQ(Characters(table.entries[0xB3]), "|");
  EXPECT_EQ(Characters(table.entries[0xAB]), "?");
  EXPECT_NE(source.find("\\x3C \\x3C       ; 0xAE U+00AB LEFT-POINTING DOUBLE ANGLE QUOTATION MARK, transliterated \"<<\"\n"),
            std::string::npos)
      << source;
  EXPECT_NE(source.find("; 0xAB U+00BD VULGAR FRACTION ONE HALF, not in ASCII: the replacement\n"), std::string::npos);
  // Three characters are kept: the euro sign of CP1252 as EUR.
  EXPECT_EQ(Characters(Compiled(Request("CP1252", "ASCII")).entries[0x80]), "EUR");
  // Letters without their accents where the C locale has no transliteration
  // and C.UTF-8 has one: À of Latin-1 as A in the PC character set.
  EXPECT_EQ(Characters(Compiled(Request("ISO-8859-1", "CP437")).entries[0xC0]), "A");
  // A replacement of the user's, and none at all.
  request.replacement = "_";
  EXPECT_EQ(Characters(Compiled(request).entries[0xAB]), "_");
  request.replacement = "";
  EXPECT_EQ(Compiled(request).entries[0xAB].count, 0);
  EXPECT_EQ(Characters(Compiled(request).entries[0xAE]), "<<");
#endif
}

TEST(CharsetMaker, HeaderOptionsAndTheWholeRange) {
#ifndef TEST_HAVE_ICONV
  GTEST_SKIP() << "no iconv on this system";
#else
  CharsetRequest request = Request("CP866", "KOI8-R");
  request.numberA = -70000;
  request.numberB = 12;
  request.rangeMode = 1;
  request.nameA = "DOS Cyrillic";
  request.nameB = "KOI8";
  std::string source;
  CharsetTable table = Compiled(request, &source);
  EXPECT_EQ(table.number_a, -70000);
  EXPECT_EQ(table.number_b, 12);
  EXPECT_EQ(table.range_mode, 1);
  EXPECT_STREQ(table.name_a, "DOS Cyrillic");
  EXPECT_STREQ(table.name_b, "KOI8 1");  // the compiler appends range_mode
  // From entry 0 on: ASCII as itself, 0x01 as the raw byte (no number 1 is
  // stored first), 0x00 as no character (nothing stores it first).
  EXPECT_EQ(table.entries[0].count, 0);
  EXPECT_EQ(Characters(table.entries[1]), "\x01");
  EXPECT_EQ(Characters(table.entries['A']), "A");
  EXPECT_EQ(Characters(table.entries[';']), ";");
  EXPECT_EQ(Characters(table.entries['\\']), "\\");
  EXPECT_EQ(Characters(table.entries[0x80]), "\xE1");  // А
  EXPECT_EQ(table.entries[255].count, 1);              // never set by a line
  // Plain ASCII, no line a reader would take in two pieces.
  std::size_t start = 0;
  while (start < source.size()) {
    std::size_t end = source.find('\n', start);
    EXPECT_LE(end - start, 255u);
    start = end + 1;
  }
  for (char c : source) EXPECT_TRUE((c >= 0x20 && c < 0x7F) || c == '\n' || c == '\x01') << static_cast<int>(c);
#endif
}

TEST(CharsetMaker, Refusals) {
  CharsetRequest request = Request("FOO-NO-SUCH-SET", "CP437");
  CharsetMade made = MakeCharsetSource(request);
  EXPECT_FALSE(made.result.ok);
  if (!CharsetMakerAvailable()) {
    EXPECT_EQ(made.result.message,
              "not available on this system: its C library has no character set converters (iconv)");
    return;
  }
  EXPECT_EQ(made.result.message, "\"FOO-NO-SUCH-SET\" is no character set that iconv knows (iconv -l lists them)");
  struct Case {
    const char *from, *to, *message;
  };
  const Case cases[] = {
      {"CP437", "UTF-8",
       "UTF-8 is not a character set of one byte per character (the byte 0xC2 is no character alone but a part of a "
       "longer sequence); a charset table holds one entry per byte"},
      {"SHIFT-JIS", "CP437",
       "SHIFT-JIS is not a character set of one byte per character (the byte 0x81 is no character alone but a part of "
       "a longer sequence); a charset table holds one entry per byte"},
      {"CP437", "ISO-8859-1//TRANSLIT",
       "\"ISO-8859-1//TRANSLIT\": give the character set's name alone, without a //TRANSLIT or //IGNORE suffix"},
      {"", "CP437", "no FROM character set given"},
  };
  for (const Case& c : cases) {
    made = MakeCharsetSource(Request(c.from, c.to));
    EXPECT_FALSE(made.result.ok);
    EXPECT_EQ(made.result.message, c.message);
  }
  request = Request("CP437", "ISO-8859-1");
  request.replacement = "four";
  EXPECT_EQ(MakeCharsetSource(request).result.message, "the replacement \"four\" has more than three characters");
  request.replacement = "\xE9";
  EXPECT_EQ(MakeCharsetSource(request).result.message,
            "the replacement \"\\xE9\" holds a character that is not printable ASCII");
  request.replacement = "?";
  request.rangeMode = 2;
  request.nameB = "fifteen chars..";  // with " 2" behind it, 17 in a field of 16
  EXPECT_EQ(MakeCharsetSource(request).result.message,
            "the name \"fifteen chars..\" (--name-b) has 15 characters; its field holds 14: give a shorter one with --name-b");
  request.nameB = "ab;c";
  EXPECT_EQ(MakeCharsetSource(request).result.message,
            "the name \"ab;c\" (--name-b) holds a \";\" that would start a comment in its source line");
}

TEST(CharsetMaker, NamesWithAColonAndTheLastEntry) {
  CharsetRequest request;
  std::string why;
  EXPECT_FALSE(SplitCharsetPair("CP437", request, why));
  EXPECT_EQ(why, "--make-charset takes FROM:TO, two character sets with a colon between them");
  EXPECT_FALSE(SplitCharsetPair("CP437:", request, why));
  EXPECT_EQ(why, "--make-charset takes FROM:TO, and TO is empty");
  if (!CharsetMakerAvailable()) return;
  ASSERT_TRUE(SplitCharsetPair("ISO_8859-1:1987:CP437", request, why));
  EXPECT_EQ(request.from, "ISO_8859-1:1987");
  EXPECT_EQ(request.to, "CP437");
  // CP437's 0xFF is the no-break space, 0xA0 in Latin-1; no table line sets
  // entry 255, and the maker says so.
  CharsetMade made = MakeCharsetSource(Request("CP437", "ISO-8859-1"));
  ASSERT_EQ(made.notes.size(), 1u);
  EXPECT_EQ(made.notes[0],
            "entry 255 (U+00A0 NO-BREAK SPACE in CP437) should become 0xA0 in ISO-8859-1, but no table line sets entry "
            "255: it stays 0xFF");
  EXPECT_NE(made.result.text.find("; Note: " + made.notes[0] + ".\n"), std::string::npos);
  EXPECT_TRUE(MakeCharsetSource(Request("KOI8-R", "CP866")).notes.size() == 1);  // KOI8-R 0xFF is Ъ
  EXPECT_TRUE(MakeCharsetSource(Request("ISO-8859-1", "CP1252")).notes.empty());
}

}  // namespace
