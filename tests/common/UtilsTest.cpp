// The text, path and memory utilities: white space (bytes of 128 and above are
// never white space), quotes, separators, the in-place search and replace
// functions and the scan-code table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/CloseNames.h"
#include "common/Utils.h"

namespace {

// A writable copy of text with room to grow, as the in-place functions need.
struct Buffer {
  explicit Buffer(const std::string& text) : bytes(text.size() + 64, '\0') {
    std::memcpy(bytes.data(), text.data(), text.size());
  }
  char* get() { return bytes.data(); }
  std::string str() const { return std::string(bytes.data()); }
  std::vector<char> bytes;
};

struct TextCase {
  std::string input;
  std::string expected;
};

TEST(Utils, SkipSpaceStopsAtTheFirstByteThatIsNotWhiteSpace) {
  const struct {
    std::string text;
    std::size_t offset;
  } cases[] = {
      {"", 0},                     // empty: the text itself
      {" \t \t", 4},               // only blanks and tabs: the terminator
      {"\xFF" "abc", 0},           // 255 is not white space
      {"\xA0x", 0},                // nor the Latin-1 no-break space
      {"\x85x", 0},                // nor NEL
      {" \t\n\v\f\rx y", 6},       // all six white-space characters
      {"\x1C" "x", 0},             // other control characters are not white space
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Buffer text(c.text);
    EXPECT_EQ(SkipSpace(text.get()), text.get() + c.offset);
    EXPECT_EQ(text.str(), c.text);
  }
}

TEST(Utils, IsBlankHoldsOnlyForWhiteSpace) {
  const struct {
    std::string text;
    int blank;
  } cases[] = {
      {"", 1}, {"\n", 1}, {" \t\n\v\f\r", 1}, {"\xFF", 0}, {"  \xFF  ", 0}, {" x ", 0}, {"\xA0", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsBlank(c.text.c_str()), c.blank);
  }
}

TEST(Utils, TrimLeftMovesTheTextToTheFront) {
  const TextCase cases[] = {
      {"", ""},
      {" \t\n", ""},
      {" \t word ", "word "},
      {"\xFF word", "\xFF word"},
      {"\v\fx\r", "x\r"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    Buffer text(c.input);
    EXPECT_EQ(TrimLeft(text.get()), text.get());
    EXPECT_EQ(text.str(), c.expected);
  }
}

TEST(Utils, TrimRightCutsTrailingWhiteSpaceOnly) {
  const TextCase cases[] = {
      {"word \t\r\n", "word"},
      {" \t\r\n", ""},
      {"", ""},
      {"word\xFF", "word\xFF"},     // a trailing 255 stays
      {"word \xFF", "word \xFF"},
      {"\v\fword\v\f", "\v\fword"},
      {"a b", "a b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    Buffer text(c.input);
    EXPECT_EQ(TrimRight(text.get()), text.get());
    EXPECT_EQ(text.str(), c.expected);
  }
}

TEST(Utils, TrimRightNeverReadsBeforeTheText) {
  // White space just before the text must not make the text's own start move.
  char bytes[] = " \t\t ";
  EXPECT_STREQ(TrimRight(bytes + 2), "");
  EXPECT_EQ(bytes[0], ' ');
  EXPECT_EQ(bytes[1], '\t');
}

TEST(Utils, StripQuotesRemovesOneOuterPair) {
  const TextCase cases[] = {
      {"\"word'", "word"},          // the two kinds may be mixed
      {"'word'", "word"},
      {"\"word", "\"word"},         // quote at the start only
      {"word\"", "word\""},         // quote at the end only
      {"\"", ""},                   // a lone quote
      {"\"\"", ""},                 // two quotes alone
      {"\"\"word\"\"", "\"word\""}, // only the outer pair
      {"\"a \"b\" c\"", "a \"b\" c"},
      {"", ""},
      {"word", "word"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    Buffer text(c.input);
    EXPECT_EQ(StripQuotes(text.get()), text.get());
    EXPECT_EQ(text.str(), c.expected);
  }
}

TEST(Utils, AddBackslashEndsThePathInExactlyOneBackslash) {
  const TextCase cases[] = {
      {"C:\\MAIL", "C:\\MAIL\\"},
      {"C:/MAIL/", "C:\\MAIL\\"},   // the final slash becomes the backslash
      {"D:", "D:\\"},
      {"\\", "\\"},
      {"/", "\\"},
      {"a/b/c", "a\\b\\c\\"},
      {"mail\\", "mail\\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    Buffer text(c.input);
    EXPECT_EQ(AddBackslash(text.get()), text.get());
    EXPECT_EQ(text.str(), c.expected);
  }
}

TEST(Utils, ReplaceCharComparesBytesAsUnsignedValues) {
  Buffer text("\xC4x\xC4y");
  EXPECT_EQ(ReplaceChar(text.get(), 0xC4, '-'), 2);
  EXPECT_EQ(text.str(), "-x-y");
  Buffer signedFrom("\xC4x");
  EXPECT_EQ(ReplaceChar(signedFrom.get(), static_cast<char>(0xC4), '-'), 1);
  EXPECT_EQ(signedFrom.str(), "-x");
  Buffer none("abc");
  EXPECT_EQ(ReplaceChar(none.get(), 'z', 'y'), 0);
}

TEST(Utils, HomePathJoinsWithoutSeparatorIntoOneBuffer) {
  char* first = HomePath("", "MARLIX.HLP");
  EXPECT_STREQ(first, "MARLIX.HLP");
  char* second = HomePath("\\home\\mail\\", "*.CHS");
  EXPECT_EQ(second, first);
  EXPECT_STREQ(second, "\\home\\mail\\*.CHS");
  // A result longer than the buffer is cut, never written past its end.
  std::string longDirectory(kPathBufferSize + 100, 'd');
  EXPECT_EQ(std::strlen(HomePath(longDirectory.c_str(), "X")), kPathBufferSize - 1);
}

TEST(Utils, FindSubstringIsCaseSensitiveAndLeftmost) {
  const struct {
    std::string needle;
    std::string haystack;
    long offset;  // -1: null
  } cases[] = {
      {"abcd", "abc", -1},   // needle longer than haystack
      {"", "", -1},          // empty haystack
      {"x", "", -1},
      {"", "abc", 0},        // empty needle: the first character
      {"B", "abc", -1},      // case-sensitive
      {"bc", "abcbc", 1},    // the first occurrence
      {"cd", "abc", -1},     // a partial match at the end
      {"c", "abc", 2},
      {"\xC4", "a\xC4", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.needle + " in " + c.haystack);
    Buffer haystack(c.haystack);
    char* found = FindSubstring(c.needle.c_str(), haystack.get());
    if (c.offset < 0) {
      EXPECT_EQ(found, nullptr);
    } else {
      EXPECT_EQ(found, haystack.get() + c.offset);
    }
  }
}

TEST(Utils, DeleteSubstringRemovesTheFirstOccurrence) {
  Buffer text("abcabc");
  EXPECT_EQ(DeleteSubstring("bc", text.get()), text.get());
  EXPECT_EQ(text.str(), "aabc");
  EXPECT_EQ(DeleteSubstring("abc", text.get()), text.get());
  EXPECT_EQ(text.str(), "a");
  EXPECT_EQ(DeleteSubstring("zz", text.get()), nullptr);
  EXPECT_EQ(text.str(), "a");
}

TEST(Utils, InsertStringAtEveryPosition) {
  const struct {
    std::string insert;
    std::size_t position;
    std::string expected;
  } cases[] = {
      {"XY", 0, "XYabc"}, {"XY", 1, "aXYbc"}, {"XY", 3, "abcXY"}, {"", 1, "abc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    Buffer text("abc");
    EXPECT_EQ(InsertString(c.insert.c_str(), text.get(), c.position), text.get());
    EXPECT_EQ(text.str(), c.expected);
  }
}

TEST(Utils, ReplaceFirstReplacesOnlyTheFirstOccurrence) {
  Buffer text("one two two");
  EXPECT_EQ(ReplaceFirst(text.get(), "two", "2"), text.get());
  EXPECT_EQ(text.str(), "one 2 two");
  EXPECT_EQ(ReplaceFirst(text.get(), "two", "three"), text.get());
  EXPECT_EQ(text.str(), "one 2 three");
  EXPECT_EQ(ReplaceFirst(text.get(), "four", "4"), nullptr);
  EXPECT_EQ(text.str(), "one 2 three");
}

TEST(Utils, ReplaceAllReplacesWhatWasThereBeforeTheCall) {
  const struct {
    std::string text;
    std::string find;
    std::string replacement;
    std::string expected;
  } cases[] = {
      {"\\\\n", "\\n", "\n", "\\\n"},       // backslash, backslash, n: a backslash and a line feed
      {"aaa", "aa", "b", "ba"},             // no overlapping matches
      {"abab", "b", "bb", "abbabb"},        // replacement holding find: once each
      {"abb", "ab", "a", "ab"},             // text made by a replacement is not searched again
      {"aXbXc", "X", "", "abc"},
      {"ab", "ab", "a longer text", "a longer text"},
      {"abc", "c", "CC", "abCC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " / " + c.find);
    Buffer text(c.text);
    EXPECT_EQ(ReplaceAll(text.get(), c.find.c_str(), c.replacement.c_str()), text.get());
    EXPECT_EQ(text.str(), c.expected);
  }
}

TEST(Utils, ReplaceAllWithoutOccurrenceGivesNullAndLeavesTheText) {
  Buffer text("xyz");
  EXPECT_EQ(ReplaceAll(text.get(), "q", "r"), nullptr);
  EXPECT_EQ(text.str(), "xyz");
}

TEST(Utils, CharScanCodeSpotValues) {
  const struct {
    int character;
    int code;
  } cases[] = {
      {'A', 0x1E}, {'a', 0x1E}, {'Z', 0x2C}, {'M', 0x32}, {'1', 0x02}, {'9', 0x0A}, {'0', 0x0B},
      {'!', 0x02}, {')', 0x0B}, {' ', 0x39}, {'@', 0x03}, {'_', 0x0C}, {'`', 0x29}, {'~', 0x29},
      {'[', 0x1A}, {';', 0x27}, {'/', 0x35}, {'?', 0x35},
      {13, 0x32},   // carriage return: Ctrl with M, not Enter
      {9, 0x17},    // tab: Ctrl with I
      {27, 0x1A},   // escape: Ctrl with [
      {0, 0x03},    // Ctrl with @
      {127, 0x0E},  // Backspace
      {128, 0}, {0xC4, 0}, {255, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.character);
    EXPECT_EQ(CharScanCode(c.character), c.code);
  }
}

TEST(Utils, CharScanCodeOfAControlCharacterIsThatOfTheKeyCtrlCombinesWith) {
  for (int c = 0; c < 32; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(CharScanCode(c), CharScanCode(c + 64));
  }
  for (int c = 'a'; c <= 'z'; ++c) EXPECT_EQ(CharScanCode(c), CharScanCode(c - 'a' + 'A')) << char(c);
}

TEST(Utils, GrowBufferAllocatesAndResizesKeepingTheContents) {
  auto* block = static_cast<char*>(GrowBuffer(nullptr, 4));
  ASSERT_NE(block, nullptr);
  std::memcpy(block, "abcd", 4);
  block = static_cast<char*>(GrowBuffer(block, 100000));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(std::string(block, 4), "abcd");
  block[99999] = 'z';
  block = static_cast<char*>(GrowBuffer(block, 2));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(std::string(block, 2), "ab");
  FreeAndNull(&block);
  EXPECT_EQ(block, nullptr);
}

TEST(Utils, FreeAndNullOfANullPointerLeavesItNull) {
  char* block = nullptr;
  FreeAndNull(&block);
  EXPECT_EQ(block, nullptr);
}

TEST(CloseNames, TheClosestNameIsTheFewestEditsAwayAndCloseEnough) {
  EXPECT_EQ(EditsBetween("ReadReplyMgs", "readreplymsg"), 1u);  // a swap of neighbours, letters folded
  EXPECT_EQ(EditsBetween("abc", ""), 3u);
  EXPECT_EQ(EditsBetween("kitten", "sitting"), 3u);
  const std::vector<std::string> names = {"ReadReplyMsg", "ReadReplyAll", "MARLIX.KEY", "F1"};
  EXPECT_EQ(ClosestName("ReadReplyMgs", names), "ReadReplyMsg");
  EXPECT_EQ(ClosestName("MARLIX.KYE", names), "MARLIX.KEY");
  EXPECT_EQ(ClosestName("Nonsense", names), "");
  EXPECT_EQ(ClosestName("F2", names), "") << "a short word is not taken for any other";
  EXPECT_EQ(ClosestName("marlix.key", names), "") << "a name that is there is no mistake";
}

}  // namespace
