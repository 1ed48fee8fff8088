// A charset source made from the system's converters (iconv): for each entry
// of the range, the byte of one character set that stands for the character
// of another's byte. Callable in-process; velquist-dump --make-charset prints
// what it makes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dump/Dump.h"

// What to make: the two character sets by the converters' names, and the
// header of the source.
struct CharsetRequest {
  std::string from, to;              // FROM: the set text is in; TO: the set it is converted into
  std::int32_t numberA = 0;          // header line 1
  std::int16_t numberB = 0;          // header line 2
  std::int16_t rangeMode = 0;        // header line 3: 1 makes entries 0 to 254, else 128 to 254
  std::optional<std::string> nameA;  // header line 4; FROM when not given
  std::optional<std::string> nameB;  // header line 5 (range_mode is appended to it); TO when not given
  std::string replacement = "?";     // for a character TO lacks and cannot transliterate: 0 to 3 ASCII characters
};

// What making one gave: the source, or the message of why not; notes are
// warnings about the table to show beside it (the source holds them too).
struct CharsetMade {
  DumpResult result;
  std::vector<std::string> notes;
};

// True where the system has converters to make tables with.
bool CharsetMakerAvailable();

// Splits "FROM:TO" into request.from and request.to. A name may hold a
// colon itself (ISO_8859-1:1987): the first colon at which both sides name
// character sets the converters know is taken, else the only one. False
// with why when there is no colon or a side is empty.
bool SplitCharsetPair(const std::string& pair, CharsetRequest& request, std::string& why);

// Makes the source: five header lines, then one table line per entry from
// the first of the range to entry 254, each with a comment naming the
// character. Refused with a message for a name the converters do not know,
// for a set that is not one byte per character (UTF-8, Shift-JIS), for
// header names that do not fit their fields and for a replacement that is
// not 0 to 3 ASCII characters.
CharsetMade MakeCharsetSource(const CharsetRequest& request);
