// What the charset and escape readers share: the shortest character token
// that gives a byte back, and the source line that gives a stored name back,
// both under the reading rules of the table sources.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Where a token stands, which decides what a token may store there.
enum class TokenPlace {
  CharsetFirst,  // first character of a charset entry: no 0, and 1 only as a raw byte
  CharsetLater,  // second or third character of a charset entry
  Escape,        // any replacement byte of an escape record (backslash-0 stores a 0)
};

// The shortest token that stores byte at place: the byte itself for printable
// ASCII characters (not a backslash, not ";", which would start a comment),
// two backslashes for a backslash, backslash-0 for a 0 in an escape record,
// otherwise backslash-x and its hexadecimal value ("\xE4"), so that a
// source is ASCII and reads right in an editor of any character set. The
// one byte no token can give there, a 1 as the first character of a charset
// entry, is written as itself. Nothing when no token can store it (a 0 as
// the first character of a charset entry).
std::optional<std::string> TokenFor(unsigned char byte, TokenPlace place);

// With on (velquist-dump --raw-bytes), the bytes 0x80 to 0xFF are written as
// themselves, as the sources of code page 437 editors hold them.
void WriteHighBytesRaw(bool on);

// The source line that gives stored back as a name: the first significant
// line content trimmed on both sides, cut to room characters, and ending at a
// ";" from its third character on. An empty name is a line of two blanks and a
// comment; a ";" first gets a blank before it; a name that ends in white
// space can only be one that was cut, so it gets one more character to cut.
// Nothing when no line gives it; then why says what stands in the way.
std::optional<std::string> NameLine(std::string_view stored, std::size_t room, std::string& why);
