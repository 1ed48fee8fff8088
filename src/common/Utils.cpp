// Text, path and memory utilities: small functions on NUL-terminated byte
// texts in the caller's buffers.
#include "common/Utils.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

char* HomePath(const char* directory, const char* name) {
  static char pathBuffer[kPathBufferSize];
  std::size_t used = 0;
  for (const char* part : {directory, name}) {
    // The bound stops one byte short of the buffer's size, which keeps room for the terminator.
    for (const char* c = part; *c != '\0' && used < kPathBufferSize - 1; ++c) pathBuffer[used++] = *c;
  }
  pathBuffer[used] = '\0';
  return pathBuffer;
}

char* AddBackslash(char* path) {
  // Slashes are turned first, so that "C:/MAIL/" already ends in a backslash at the test below and
  // does not get a second one.
  ReplaceChar(path, '/', '\\');
  std::size_t length = std::strlen(path);
  if (length == 0 || path[length - 1] != '\\') {
    path[length] = '\\';
    path[length + 1] = '\0';
  }
  return path;
}

static bool IsQuote(char c) { return c == '"' || c == '\''; }

char* StripQuotes(char* text) {
  std::size_t length = std::strlen(text);
  if (length == 0 || !IsQuote(text[0]) || !IsQuote(text[length - 1])) return text;
  // A lone quote is both the first and the last character. It must be handled here, because length
  // - 2 would wrap around to a huge unsigned count below.
  if (length == 1) {
    text[0] = '\0';
    return text;
  }
  std::memmove(text, text + 1, length - 2);
  text[length - 2] = '\0';
  return text;
}

char* SkipSpace(char* text) {
  while (IsWhiteSpace(static_cast<unsigned char>(*text))) ++text;
  return text;
}

// The cast picks the overload for writable text; without it this function would call itself
// forever. The text is only read.
const char* SkipSpace(const char* text) { return SkipSpace(const_cast<char*>(text)); }

int IsBlank(const char* text) { return *SkipSpace(text) == '\0' ? 1 : 0; }

char* TrimLeft(char* text) {
  char* first = SkipSpace(text);
  // The extra byte moves the terminator along. Source and target overlap, hence memmove.
  if (first != text) std::memmove(text, first, std::strlen(first) + 1);
  return text;
}

char* TrimRight(char* text) {
  std::size_t length = std::strlen(text);
  while (length > 0 && IsWhiteSpace(static_cast<unsigned char>(text[length - 1]))) --length;
  text[length] = '\0';
  return text;
}

int ReplaceChar(char* text, int from, int to) {
  int replaced = 0;
  for (; *text != '\0'; ++text) {
    // Both sides are narrowed to unsigned char so that bytes from 128 up match however from was
    // passed: where char is signed, byte 0xC4 reads as -60, while from may hold 196.
    if (static_cast<unsigned char>(*text) == static_cast<unsigned char>(from)) {
      *text = static_cast<char>(to);
      ++replaced;
    }
  }
  return replaced;
}

char* FindSubstring(const char* needle, char* haystack) {
  std::size_t needleLength = std::strlen(needle);
  // Handled apart because strchr, asked for a NUL, would deliver the terminator as a match.
  if (needleLength == 0) return *haystack != '\0' ? haystack : nullptr;
  // Only a position that holds the needle's first byte can match: jump from
  // one to the next instead of comparing at every byte.
  for (char* position = std::strchr(haystack, needle[0]); position != nullptr;
       position = std::strchr(position + 1, needle[0])) {
    if (std::strncmp(position, needle, needleLength) == 0) return position;
  }
  return nullptr;
}

char* DeleteSubstring(const char* needle, char* text) {
  char* found = FindSubstring(needle, text);
  if (found == nullptr) return nullptr;
  char* rest = found + std::strlen(needle);
  std::memmove(found, rest, std::strlen(rest) + 1);
  return text;
}

char* InsertString(const char* insert, char* text, std::size_t position) {
  std::size_t insertLength = std::strlen(insert);
  std::size_t tailLength = std::strlen(text + position) + 1;
  // The tail, terminator included, must move before the gap is filled, or the copy would overwrite
  // it. Inserting "XY" at 1 in "ABC" moves "BC" to index 3 and gives "AXYBC".
  std::memmove(text + position + insertLength, text + position, tailLength);
  std::memcpy(text + position, insert, insertLength);
  return text;
}

char* ReplaceFirst(char* text, const char* find, const char* replacement) {
  char* found = FindSubstring(find, text);
  if (found == nullptr) return nullptr;
  std::size_t position = static_cast<std::size_t>(found - text);
  // Passing found instead of text makes the search inside succeed at its first position, so
  // exactly this occurrence is deleted and the replacement goes in where it stood.
  DeleteSubstring(find, found);
  InsertString(replacement, text, position);
  return text;
}

char* ReplaceAll(char* text, const char* find, const char* replacement) {
  std::size_t replacementLength = std::strlen(replacement);
  int count = 0;
  char* searchFrom = text;
  while (char* found = FindSubstring(find, searchFrom)) {
    ReplaceFirst(found, find, replacement);
    // The search resumes behind the inserted text, so a replacement that contains find cannot
    // loop. Replacing "a" by "ab" in "aa" gives "aba", goes on at index 2 and ends with "abab".
    searchFrom = found + replacementLength;
    ++count;
  }
  return count != 0 ? text : nullptr;
}

// Scan codes of the US keyboard, indexed by character 0 to 127.
static constexpr std::uint8_t kScanCodes[128] = {
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29, 0x0E,
};

int CompareFoldedNames(const char* a, const char* b, std::size_t limit) {
  for (std::size_t i = 0; i < limit; ++i) {
    int x = FoldAsciiLetter(static_cast<unsigned char>(a[i]));
    int y = FoldAsciiLetter(static_cast<unsigned char>(b[i]));
    // Equal bytes that are both NUL end the comparison with 0, so nothing is read past the
    // terminators even when limit is larger.
    if (x != y || x == 0) return x - y;
  }
  return 0;
}

std::int32_t ParseDecimal(const char* text) {
  text = SkipSpace(text);
  bool negative = false;
  if (*text == '+' || *text == '-') negative = (*text++ == '-');
  std::uint32_t value = 0;  // unsigned, so that a long number wraps instead of overflowing
  for (; *text >= '0' && *text <= '9'; ++text) value = value * 10 + static_cast<std::uint32_t>(*text - '0');
  // Negated while still unsigned, so that "-2147483648" works: its digits give 2147483648, which
  // has no positive 32-bit signed form, and the wrapped result converts to the smallest value.
  if (negative) value = 0u - value;
  return static_cast<std::int32_t>(value);
}

DecimalShape ScanDecimal(const char* text) {
  constexpr long long kHeld = 1000000000000LL;
  text = SkipSpace(text);
  bool negative = false;
  if (*text == '+' || *text == '-') negative = (*text++ == '-');
  DecimalShape shape{false, 0, text};
  for (; *text >= '0' && *text <= '9'; ++text) {
    shape.hasDigits = true;
    // Once the value reaches the limit, further digits are passed over but not added, so a number
    // of any length cannot overflow and end still lands behind its last digit.
    if (shape.value < kHeld) shape.value = shape.value * 10 + (*text - '0');
  }
  // The last digit taken may overshoot: 999999999999 followed by a 9 becomes 9999999999999 and is
  // brought back to the limit. This comes before the sign is applied, since the test looks at the
  // upper side only.
  if (shape.value > kHeld) shape.value = kHeld;
  if (negative) shape.value = -shape.value;
  shape.end = text;
  return shape;
}

// The range test guards the table index; a negative c, such as a signed char from 128 up, also
// gives 0.
std::uint8_t CharScanCode(int c) { return c >= 0 && c < 128 ? kScanCodes[c] : 0; }

void* GrowBuffer(void* block, std::uint32_t size) {
  // A resize may move the block, so after success the caller must go on with the returned pointer
  // only.
  return block == nullptr ? std::malloc(size) : std::realloc(block, size);
}

// Freeing null does nothing, so FreeAndNull can be used on the registry's emptied slots without a
// test.
void FreeBlock(void* block) { std::free(block); }
