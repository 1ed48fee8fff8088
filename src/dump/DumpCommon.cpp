// Shared parts of the readers: fault results, fields, texts in messages and
// the names in the comment at the top of a printed source.
#include "dump/DumpCommon.h"

#include <cstdio>

// Builds the results, message texts and source names that the dump readers share. A reader returns
// what DumpFault gives at the first mismatch and hands its finished source to DumpSuccess; the
// first fills only the message, the second only ok and the text. Nothing is kept between calls,
// but the little-endian readers check no bounds, so size checks must come before them.
DumpResult DumpFault(const std::string& file, std::uint64_t offset, const std::string& what) {
  DumpResult result;
  result.message = file + ": offset " + std::to_string(offset) + ": " + what;
  return result;
}

DumpResult DumpSuccess(std::string text) {
  DumpResult result;
  result.ok = true;
  result.text = std::move(text);
  return result;
}

// A short file is faulted at its own end, a long one at the first surplus byte. After nullopt the
// caller may copy exactly size bytes.
std::optional<DumpResult> CheckFixedSize(std::string_view bytes, const std::string& file, std::size_t size,
                                         const char* what) {
  if (bytes.size() < size)
    return DumpFault(file, bytes.size(),
                     "the file ends here, but " + std::string(what) + " has " + std::to_string(size) + " bytes");
  if (bytes.size() > size)
    return DumpFault(file, size,
                     Counted(bytes.size() - size, "byte", "bytes") + " after the end of " + what + " (" +
                         std::to_string(size) + " bytes)");
  return std::nullopt;
}

std::uint16_t LittleEndian16(std::string_view bytes, std::size_t offset) {
  // The casts keep bytes from 0x80 up from sign-extending into the other half; 0x34 0x12 gives
  // 0x1234.
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[offset]) |
                                    static_cast<unsigned char>(bytes[offset + 1]) << 8);
}

std::uint32_t LittleEndian32(std::string_view bytes, std::size_t offset) {
  // Widened before the shift, since a high half of 0x8000 or more would overflow int.
  return LittleEndian16(bytes, offset) | static_cast<std::uint32_t>(LittleEndian16(bytes, offset + 2)) << 16;
}

std::string ShownText(std::string_view text, std::size_t limit) {
  std::string shown = "\"";
  // The limit counts input bytes, so escapes can make the shown text longer.
  for (std::size_t i = 0; i < text.size() && i < limit; ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      shown += '\\';
      shown += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F) {
      shown += static_cast<char>(c);
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", c);
      shown += escape;
    }
  }
  if (text.size() > limit) shown += "...";
  return shown + "\"";
}

std::string Counted(std::uint64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string HexCode(unsigned value, int digits) {
  char text[16];
  // digits is a minimum width: zeros pad a small value, and a larger one is not cut.
  std::snprintf(text, sizeof text, "0x%0*X", digits, value);
  return text;
}

std::string CommentName(const std::string& path) {
  std::size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  for (char& c : name) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = '?';
  }
  return name;
}

std::string SourceNameOf(const std::string& path, const char* sourceExtension) {
  std::string name = CommentName(path);
  std::size_t dot = name.rfind('.');
  bool lowerCase = false;
  // A leading dot belongs to the name, so ".LNX" becomes ".LNX.LNG".
  if (dot != std::string::npos && dot != 0) {
    std::string extension = name.substr(dot + 1);
    lowerCase = !extension.empty();
    // One capital is enough to keep the new extension in capitals: "a.lnx" gives "a.lng", "a.Lnx"
    // gives "a.LNG".
    for (char c : extension) lowerCase = lowerCase && !(c >= 'A' && c <= 'Z');
    name.erase(dot);
  }
  std::string extension = sourceExtension;
  if (lowerCase)
    for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return name + extension;
}

bool HoldsLineBreakOrCtrlZ(std::string_view text, std::size_t& at) {
  // Without a match, at becomes npos.
  at = text.find_first_of(std::string_view("\n\r\x1A", 3));
  return at != std::string_view::npos;
}
