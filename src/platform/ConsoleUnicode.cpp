// Unicode text on the console, the same on every host: redirected, its bytes
// exactly; on a terminal, its characters decoded from UTF-8 with every
// control character and every byte that is no UTF-8 made a '?', then shown
// as the host shows Unicode (ConsoleHost.h).
#include <string>

#include "platform/ConsoleHost.h"
#include "platform/RunHost.h"

namespace {

constexpr char16_t kUnknown = u'?';

// The length of the UTF-8 sequence that begins with lead (0 for a byte that
// begins none) and the bits the lead byte gives.
int SequenceLength(unsigned char lead, char32_t& bits) {
  if (lead < 0x80) {
    bits = lead;
    return 1;
  }
  if (lead >= 0xC2 && lead <= 0xDF) {
    bits = lead & 0x1F;
    return 2;
  }
  if (lead >= 0xE0 && lead <= 0xEF) {
    bits = lead & 0x0F;
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    bits = lead & 0x07;
    return 4;
  }
  return 0;
}

// A character that may reach a terminal: line feed, tab and every
// character but the C0 and C1 controls, DEL and the surrogates.
bool Showable(char32_t c) {
  if (c == u'\n' || c == u'\t') return true;
  return c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0) && !(c >= 0xD800 && c < 0xE000);
}

// The characters of UTF-8 text; outside the Basic Multilingual Plane, in
// overlong or broken sequences and for control characters, a '?' each.
std::u16string SafeCharacters(const std::string& text) {
  std::u16string characters;
  characters.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    char32_t code = 0;
    int length = SequenceLength(static_cast<unsigned char>(text[at]), code);
    bool whole = length > 0 && at + static_cast<std::size_t>(length) <= text.size();
    for (int k = 1; whole && k < length; ++k) {
      auto next = static_cast<unsigned char>(text[at + static_cast<std::size_t>(k)]);
      whole = (next & 0xC0) == 0x80;
      code = code << 6 | (next & 0x3F);
    }
    bool inPlane = length < 4 && (length < 3 || code >= 0x800);  // not overlong, not past the plane
    if (!whole) {
      characters.push_back(kUnknown);
      ++at;
      continue;
    }
    characters.push_back(inPlane && Showable(code) ? static_cast<char16_t>(code) : kUnknown);
    at += static_cast<std::size_t>(length);
  }
  return characters;
}

}  // namespace

bool ConsoleIsTerminal() { return !ConsoleCapturing() && StandardOutputIsTerminal(); }

void ConsolePrintUnicode(const std::string& text) {
  if (!ConsoleIsTerminal()) {
    ConsolePrint("%s", text.c_str());
    return;
  }
  ConsoleFlush();
  ShowUnicodeOnOutput(SafeCharacters(text));
}
