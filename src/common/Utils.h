// Text, path and memory utilities shared by the driver and every compiler.
// All texts are NUL-terminated byte strings in the PC character set; nothing
// here looks at a locale. Functions that edit a text in place never check the
// size of its buffer: the caller guarantees room for any growth.
#pragma once

#include <cstddef>
#include <cstdint>

// The six white-space characters: tab, line feed, vertical tab, form feed,
// carriage return and blank. A byte of 128 or above is never white space.
inline bool IsWhiteSpace(unsigned char c) { return c == ' ' || (c >= 9 && c <= 13); }

// Names and keywords are compared with the ASCII letters a-z folded onto A-Z;
// no other byte is changed.
constexpr unsigned char FoldAsciiLetter(unsigned char c) {
  return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

// Compares two names byte by byte after FoldAsciiLetter, as unsigned values,
// over at most limit bytes: the difference of the first two folded bytes that
// differ, or 0 when the names are equal (a name that ends first is smaller).
int CompareFoldedNames(const char* a, const char* b, std::size_t limit);

// The decimal number at text, read as the standard conversion reads it:
// leading white space skipped, one optional sign, digits up to the first
// other byte; no digits give 0. The value wraps around in 32 bits instead of
// overflowing, so its low bits are those of the number written.
std::int32_t ParseDecimal(const char* text);

// The decimal number at text as ParseDecimal reads it, seen whole: whether
// it has any digit, its value (held at plus or minus 10^12 beyond that), and
// where it ends. For warnings about numbers that ParseDecimal takes silently.
struct DecimalShape {
  bool hasDigits;
  long long value;
  const char* end;  // the first byte after the digits (after the sign when there are none)
};
DecimalShape ScanDecimal(const char* text);

// Capacity of the path buffer of HomePath: the longest home directory plus the
// longest file name a directory search can deliver, plus the terminator.
constexpr std::size_t kHomeDirectorySize = 4096;  // home directory buffer, terminator included
constexpr std::size_t kMaxFileNameLength = 255;
constexpr std::size_t kPathBufferSize = kHomeDirectorySize + kMaxFileNameLength + 1;

// Copies directory, then name, into one static buffer and returns it. No
// separator is inserted: directory is empty or ends in a backslash. The result
// is valid until the next call. A result that would not fit is cut at the
// buffer's end (it then names no existing file).
char* HomePath(const char* directory, const char* name);

// Turns every forward slash into a backslash and appends a backslash unless
// the text already ends in one. path must not be empty and needs room for one
// more character.
char* AddBackslash(char* path);

// Removes one pair of quotes (double quote or apostrophe, in any combination)
// around text; a lone quote character becomes the empty text.
char* StripQuotes(char* text);

// Pointer to the first character that is not white space (the terminator when
// there is none).
char* SkipSpace(char* text);
const char* SkipSpace(const char* text);

// 1 if every character is white space (an empty text included), else 0.
int IsBlank(const char* text);

char* TrimLeft(char* text);
char* TrimRight(char* text);

// Replaces every byte equal to from by to; returns how many were replaced.
int ReplaceChar(char* text, int from, int to);

// First case-sensitive occurrence of needle in haystack, or null. An empty
// haystack gives null; an empty needle matches a non-empty haystack at once.
char* FindSubstring(const char* needle, char* haystack);

// Deletes the first occurrence of needle from text; null if there is none.
char* DeleteSubstring(const char* needle, char* text);

// Inserts insert into text at index position (0 to the length of text).
char* InsertString(const char* insert, char* text, std::size_t position);

// Replaces the first occurrence of find; null if there is none.
char* ReplaceFirst(char* text, const char* find, const char* replacement);

// Replaces every occurrence of find present before the call, left to right and
// without overlaps; text inserted is never searched again. Returns text if at
// least one replacement was made, else null. find must not be empty.
char* ReplaceAll(char* text, const char* find, const char* replacement);

// Scan code (IBM PC, set 1, make code) of the US key that types character c,
// with Shift or Ctrl as needed; 0 for 128 to 255.
std::uint8_t CharScanCode(int c);

// Allocates (block null) or resizes block to size bytes. Returns the new
// block, or null when memory runs out; the old block is then still valid.
void* GrowBuffer(void* block, std::uint32_t size);

// Frees the block (if any) and sets the pointer to null.
void FreeBlock(void* block);
template <typename T>
inline void FreeAndNull(T** pointer) {
  FreeBlock(*pointer);
  *pointer = nullptr;
}
