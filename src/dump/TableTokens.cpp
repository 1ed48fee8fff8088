// Character tokens and name lines for the charset and escape readers.
#include "dump/TableTokens.h"

#include <cstdio>

#include "common/Utils.h"
#include "dump/DumpCommon.h"

namespace {
// Turns stored bytes and names back into source text, and refuses those that no source can
// reproduce. One flag shared by the whole program decides whether bytes from 0x80 up are written
// raw, so it must be set before the first token is made. Name lines do not consult it.
bool highBytesRaw = false;
}  // namespace

void WriteHighBytesRaw(bool on) { highBytesRaw = on; }

std::optional<std::string> TokenFor(unsigned char byte, TokenPlace place) {
  if (byte == '\\') return std::string("\\\\");
  // A space or ";" falls through to the hexadecimal form, as \x20 or \x3B.
  bool printable = (byte > 0x20 && byte < 0x7F && byte != ';') || (highBytesRaw && byte >= 0x80);
  if (printable) return std::string(1, static_cast<char>(byte));
  if (place == TokenPlace::Escape && byte == 0) return std::string("\\0");
  if (place == TokenPlace::CharsetFirst && byte == 0) return std::nullopt;
  if (place == TokenPlace::CharsetFirst && byte == 1) return std::string(1, '\x01');  // no number 1 is stored first
  char token[8];
  std::snprintf(token, sizeof token, "\\x%X", byte);
  return std::string(token);
}

std::optional<std::string> NameLine(std::string_view stored, std::size_t room, std::string& why) {
  // The front() and back() calls below need at least one character.
  if (stored.empty()) return std::string("  ; (no name)");
  std::size_t at = 0;
  if (HoldsLineBreakOrCtrlZ(stored, at)) {
    why = "holds the byte " + HexCode(static_cast<unsigned char>(stored[at]), 2) + ", which no source line gives";
    return std::nullopt;
  }
  if (IsWhiteSpace(static_cast<unsigned char>(stored.front()))) {
    why = "begins with white space, which the compiler removes";
    return std::nullopt;
  }
  // The blank goes first, then the name: GCC 12 warns falsely (-Wrestrict)
  // about an insertion at the front.
  std::string line = stored.front() == ';' ? " " : "";
  line += stored;
  // Index 1 is exempt: "a;b" passes, but ";;" becomes " ;;" and is refused at index 2.
  for (std::size_t i = 2; i < line.size(); ++i) {
    if (line[i] == ';') {
      why = "holds a \";\" that would start a comment in its source line";
      return std::nullopt;
    }
  }
  if (IsWhiteSpace(static_cast<unsigned char>(stored.back()))) {
    if (stored.size() != room) {
      why = "ends in white space, which the compiler removes unless it cuts a longer name there";
      return std::nullopt;
    }
    // With room 4, "ab  " becomes "ab  x": the x keeps the blanks from being trimmed, then is cut
    // off.
    line += 'x';
  }
  return line;
}
