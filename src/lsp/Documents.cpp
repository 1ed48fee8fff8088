// The open documents of the language server, their kinds and characters.
#include "lsp/Documents.h"

#include <array>
#include <cctype>

#include "chartables/CharTables.h"
#include "common/Cp437.h"
#include "help/HelpFile.h"
#include "keyboard/Keyboard.h"
#include "language/Language.h"
#include "random/RandomSystem.h"

namespace {

// One entry for each kind, in the order of kKinds.
constexpr LspKind kLspKinds[] = {
    {FileKind::Charset, "marlixchs", CompileCharsetFile, InputMode::Text, 255},
    {FileKind::Escape, "marlixesc", CompileEscapeFile, InputMode::Text, 255},
    {FileKind::Language, "marlixlng", CompileLanguageFile, InputMode::Text, 1023},
    {FileKind::Keyboard, "marlixkey", CompileKeyboardFile, InputMode::Text, 1023},
    {FileKind::Random, "marlixran", CompileRandomFile, InputMode::Text, 255},
    {FileKind::Help, "marlixhlp", CompileHelpFileAt, InputMode::Binary, 1023},
};
// KindOfDocument picks an entry by using the kind's value as an index, so an entry out of place
// would hand a document another kind's compiler and line limit. The lengths are compared first,
// which keeps the loop inside both arrays.
constexpr bool EveryKindHasItsEntry() {
  if (sizeof kLspKinds / sizeof kLspKinds[0] != kKindCount) return false;
  for (std::size_t i = 0; i < kKindCount; ++i) {
    if (kLspKinds[i].id != kKinds[i].kind) return false;
  }
  return true;
}
static_assert(EveryKindHasItsEntry(), "kLspKinds has one entry for each kind, in the order of kKinds");

// Map nodes stay where they are, so a pointer from FindDocument outlasts the opening and closing
// of other documents, and ends with the closing of its own.
std::map<std::string, LspDocument> documents;

std::string Folded(std::string_view text) {
  std::string folded;
  // The cast comes first because toupper is undefined for a negative char, which a byte of 128 or
  // above can be.
  for (char c : text) folded += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return folded;
}

// The byte of code page 437 for a character of 128 or above, 0 for none.
unsigned char Cp437ByteOf(char32_t character) {
  // Built once, on the first call, by turning Cp437Character around for the upper half. Its values
  // start at 128, so 0 is free to mean none.
  static const std::map<char32_t, unsigned char> bytes = [] {
    std::map<char32_t, unsigned char> table;
    for (int byte = 128; byte < 256; ++byte) table[Cp437Character(static_cast<unsigned char>(byte))] = static_cast<unsigned char>(byte);
    return table;
  }();
  auto found = bytes.find(character);
  return found == bytes.end() ? 0 : found->second;
}

// One UTF-8 character at text[at]: its value and length, or length 0 for
// bytes that are no UTF-8.
char32_t DecodeUtf8(std::string_view text, std::size_t at, std::size_t& length) {
  // The lead byte is read before any bounds check, so at must lie inside text.
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  unsigned char lead = byte(0);
  // Leads that can start no valid character get size 0: continuation bytes 80 to BF, C0 and C1
  // (overlong forms of ASCII), and F5 upward (beyond U+10FFFF).
  std::size_t size = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3 : lead >= 0xF0 && lead < 0xF5 ? 4 : 0;
  length = 0;
  if (size == 0 || at + size > text.size()) return 0;
  // The shift leaves the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four.
  // E2 82 AC starts as 2, becomes 0x82, then 0x20AC.
  char32_t value = size == 1 ? lead : lead & (0x7F >> size);
  for (std::size_t i = 1; i < size; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (byte(i) & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are refused. Two bytes need no test, since
  // a lead of C2 already gives at least 0x80.
  if ((size == 3 && (value < 0x800 || (value >= 0xD800 && value < 0xE000))) || (size == 4 && (value < 0x10000 || value > 0x10FFFF))) return 0;
  length = size;
  return value;
}

}  // namespace

const LspKind* KindOfDocument(std::string_view uri, std::string_view languageId) {
  std::size_t slash = uri.find_last_of('/');
  // The file name is asked first, so a known extension wins over whatever language id the client
  // sent.
  const KindEntry* named = KindOfFileName(slash == std::string_view::npos ? uri : uri.substr(slash + 1), KindFile::Source);
  if (named != nullptr) return &kLspKinds[static_cast<std::size_t>(named->kind)];
  std::string id;
  for (char c : Folded(languageId)) {
    if (c != '-' && c != '_' && c != '.') id += c;
  }
  for (const LspKind& kind : kLspKinds) {
    // The extension's first character is skipped to get the bare suffix: "marlix-lng" has become
    // MARLIXLNG by now and matches MARLIX with LNG.
    std::string suffix = Folded(EntryOf(kind.id).source + 1);
    if (id == "MARLIX" + suffix || id == "VELQUIST" + suffix) return &kind;
  }
  return nullptr;
}

std::string Cp437FromUtf8(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    std::size_t length = 0;
    char32_t character = DecodeUtf8(text, at, length);
    if (length == 0) {
      bytes += '?';
      // Only one byte is passed over, so a valid character right behind a broken one is still
      // read. A text cut off after E2 82 gives two question marks.
      ++at;
      continue;
    }
    at += length;
    if (character < 0x80) {
      bytes += static_cast<char>(character);
    } else if (unsigned char byte = Cp437ByteOf(character); byte != 0) {
      bytes += static_cast<char>(byte);
    } else {
      bytes += character > 0xFFFF ? "??" : "?";
    }
  }
  return bytes;
}

std::string Utf8FromCp437(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (char c : bytes) {
    auto byte = static_cast<unsigned char>(c);
    // Byte 127 and a carriage return fail both tests and so come out as pictures too.
    if (byte >= 32 && byte < 127) {
      text += c;
    } else if (byte == '\t' || byte == '\n') {
      text += c;
    } else {
      AppendCp437AsUtf8(text, byte);
    }
  }
  return text;
}

LspDocument* FindDocument(const std::string& uri) {
  auto found = documents.find(uri);
  return found == documents.end() ? nullptr : &found->second;
}

// An unknown uri gets an empty entry whose kind is null until the caller sets it; a known one
// comes back with its old text and reports.
LspDocument& OpenDocument(const std::string& uri) { return documents[uri]; }
void CloseDocument(const std::string& uri) { documents.erase(uri); }
void CloseAllDocuments() { documents.clear(); }

std::vector<std::string_view> DocumentLines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  // The last line is pushed before the loop ends, so even empty input gives one line, and
  // "a\r\nb\n" gives "a", "b" and "". The views point into bytes, which must outlive them.
  for (std::size_t at = 0;;) {
    std::size_t lineFeed = bytes.find('\n', at);
    std::string_view line = bytes.substr(at, lineFeed == std::string_view::npos ? std::string_view::npos : lineFeed - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (lineFeed == std::string_view::npos) break;
    at = lineFeed + 1;
  }
  return lines;
}

std::string_view DocumentLine(std::string_view bytes, int line) {
  std::size_t at = 0;
  for (int i = 0; i < line; ++i) {
    std::size_t lineFeed = bytes.find('\n', at);
    // A line past the end gives the same empty view as a blank line, so callers cannot tell the
    // two apart.
    if (lineFeed == std::string_view::npos) return {};
    at = lineFeed + 1;
  }
  std::size_t lineFeed = bytes.find('\n', at);
  std::string_view text = bytes.substr(at, lineFeed == std::string_view::npos ? std::string_view::npos : lineFeed - at);
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  return text;
}
