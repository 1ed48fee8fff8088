// What the readers of compiled files share: results with the fault that ends
// a reading, little-endian fields, texts shown in messages, and the names
// that the comment at the top of a printed source gives.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "dump/Dump.h"

static_assert(std::endian::native == std::endian::little,
              "records are read as they stand in the file, like the compilers write them");

// A result that stops at a fault: "file: offset N: what".
DumpResult DumpFault(const std::string& file, std::uint64_t offset, const std::string& what);

// A result holding the printed text.
DumpResult DumpSuccess(std::string text);

// The fault of a file of fixed size that is shorter or longer, or nothing.
std::optional<DumpResult> CheckFixedSize(std::string_view bytes, const std::string& file, std::size_t size,
                                         const char* what);

// Little-endian fields; the caller has checked that they lie inside bytes.
std::uint16_t LittleEndian16(std::string_view bytes, std::size_t offset);
std::uint32_t LittleEndian32(std::string_view bytes, std::size_t offset);

// A text for a message: in double quotes, printable ASCII as it is, other
// bytes as \xHH (quotes and backslashes escaped), cut with "..." after limit
// bytes.
std::string ShownText(std::string_view text, std::size_t limit = 40);

// "1 byte", "2 bytes": count with the noun in the right number.
std::string Counted(std::uint64_t count, const char* one, const char* many);

// "0x3B00" (digits hexadecimal digits, capitals).
std::string HexCode(unsigned value, int digits);

// The last component of path, for the comment of a printed source: control
// characters (a line feed would end the comment) become "?".
std::string CommentName(const std::string& path);

// The name of the source a compiled file comes from: its base name with
// sourceExtension (".LNG"); the extension keeps the letter case of the
// compiled file's own.
std::string SourceNameOf(const std::string& path, const char* sourceExtension);

// True when text holds a line feed, carriage return or Ctrl-Z, which a source
// read as DOS text never gives (the carriage return is dropped, the Ctrl-Z ends
// the file); at is set to the first one.
bool HoldsLineBreakOrCtrlZ(std::string_view text, std::size_t& at);
