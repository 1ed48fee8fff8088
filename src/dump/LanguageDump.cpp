// MARLIX.LNX read back into MARLIX.LNG: the format stamp, then the 276 texts
// in slot order, each ended by a NUL byte. Every named slot whose text is not
// its default (with --all: every named slot) becomes a definition line that
// gives exactly that text back; a slot that no name reaches must hold its
// default, since no source can change it.
#include <array>
#include <cstring>

#include "common/Utils.h"
#include "dump/DumpCommon.h"
#include "language/Language.h"

namespace {

constexpr std::size_t kStampSize = sizeof kLanguageFormatStamp;
constexpr std::size_t kLongestLine = kLanguageLineBufferSize - 1;
constexpr std::size_t kNameColumn = 20;  // values start here, like the example source

// The name of each slot, null for the slots that no name reaches.
std::array<const char*, kTextSlots> NamesBySlot() {
  std::array<const char*, kTextSlots> names{};
  for (const LanguageName& entry : LanguageNameTable) names[SlotOfLanguageId(entry.id)] = entry.name;
  return names;
}

bool IsQuote(char c) { return c == '"' || c == '\''; }
bool IsWhite(char c) { return IsWhiteSpace(static_cast<unsigned char>(c)); }

// The value of a definition line for text: a line feed written \n, a carriage
// return \r; in quotes when the text is empty, when white space stands at
// either end (it would be trimmed) or when it begins and ends with a quote
// character (the compiler would strip them).
std::string ValueOf(std::string_view text) {
  std::string value;
  for (char c : text) {
    if (c == '\n') {
      value += "\\n";
    } else if (c == '\r') {
      value += "\\r";
    } else {
      value += c;
    }
  }
  bool quoted = value.empty() || IsWhite(value.front()) || IsWhite(value.back()) ||
                (IsQuote(text.front()) && IsQuote(text.back()));
  return quoted ? "\"" + value + "\"" : value;
}

// Why no definition line gives text, or "" when one does. The compiler turns
// every backslash-n and backslash-r of a value into a line feed and a carriage
// return, and a source read as DOS text holds no Ctrl-Z; at is set to the
// offending byte.
std::string WhyNoLineGives(std::string_view text, std::size_t& at) {
  for (at = 0; at < text.size(); ++at) {
    if (text[at] == '\x1A') return "a Ctrl-Z (0x1A), which ends a source read as DOS text";
    if (text[at] == '\\' && at + 1 < text.size() && (text[at + 1] == 'n' || text[at + 1] == 'r'))
      return std::string("a backslash followed by ") + text[at + 1] + ", which a source line turns into a " +
             (text[at + 1] == 'n' ? "line feed" : "carriage return");
  }
  return "";
}

struct Text {
  std::string_view bytes;
  std::size_t offset;  // of its first byte in the file
};

// Splits the texts at their NUL bytes: exactly 276, and nothing after them.
std::optional<DumpResult> SplitTexts(std::string_view file, const std::string& name, std::array<Text, kTextSlots>& texts) {
  std::size_t at = kStampSize;
  for (int slot = 0; slot < kTextSlots; ++slot) {
    std::size_t end = file.find('\0', at);
    if (end == std::string_view::npos)
      return DumpFault(name, file.size(),
                       "the file ends inside text " + std::to_string(slot + 1) + " of 276 (no NUL byte ends it)");
    texts[slot] = {file.substr(at, end - at), at};
    at = end + 1;
  }
  if (at != file.size())
    return DumpFault(name, at, Counted(file.size() - at, "byte", "bytes") +
                                   " after the 276th text; a language file ends with it");
  if (file.size() - kStampSize >= kLanguageTextLimit)
    return DumpFault(name, kStampSize + kLanguageTextLimit - 1,
                     "the texts take " + std::to_string(file.size() - kStampSize) +
                         " bytes with their NUL bytes; the compiler writes at most " +
                         std::to_string(kLanguageTextLimit - 1));
  return std::nullopt;
}

// The definition line of a named text, or a fault when none can give it.
std::optional<DumpResult> DefinitionLine(const char* slotName, const Text& text, const std::string& name,
                                         std::string& line) {
  std::size_t at = 0;
  std::string why = WhyNoLineGives(text.bytes, at);
  if (!why.empty())
    return DumpFault(name, text.offset + at, "the text of " + std::string(slotName) + " holds " + why);
  std::string value = ValueOf(text.bytes);
  std::size_t nameLength = std::strlen(slotName);
  std::size_t padding = nameLength < kNameColumn ? kNameColumn - nameLength : 1;
  if (nameLength + padding + value.size() > kLongestLine) padding = 1;
  if (nameLength + padding + value.size() > kLongestLine)
    return DumpFault(name, text.offset,
                     "the text of " + std::string(slotName) + " needs a source line of " +
                         std::to_string(nameLength + 1 + value.size()) + " characters; a line holds " +
                         std::to_string(kLongestLine));
  line = slotName + std::string(padding, ' ') + value + "\n";
  return std::nullopt;
}

}  // namespace

DumpResult DumpLanguageFile(std::string_view file, const std::string& name, const DumpOptions& options) {
  if (file.size() < kStampSize || std::memcmp(file.data(), kLanguageFormatStamp, kStampSize) != 0) {
    std::size_t same = 0;
    while (same < file.size() && same < kStampSize && file[same] == kLanguageFormatStamp[same]) ++same;
    return DumpFault(name, same, "not a language file: it does not begin with the format stamp \"2.30 \"");
  }
  std::array<Text, kTextSlots> texts;
  if (auto fault = SplitTexts(file, name, texts)) return *fault;

  const std::array<const char*, kTextSlots> names = NamesBySlot();
  std::string lines;
  int listed = 0;
  for (int slot = 0; slot < kTextSlots; ++slot) {
    bool isDefault = texts[slot].bytes == DefaultTextTable[slot];
    if (names[slot] == nullptr) {
      if (!isDefault)
        return DumpFault(name, texts[slot].offset,
                         "text " + std::to_string(slot + 1) + " (slot " + std::to_string(slot) +
                             ", which no language name reaches) is " + ShownText(texts[slot].bytes) +
                             ", not its default " + ShownText(DefaultTextTable[slot]));
      continue;
    }
    if (isDefault && !options.allTexts) continue;
    std::string line;
    if (auto fault = DefinitionLine(names[slot], texts[slot], name, line)) return *fault;
    lines += line;
    ++listed;
  }

  std::string source = "; Language texts reconstructed by velquist-dump from " + CommentName(name) + ",\n";
  source += "; the source MARLIX.LNG that gives it back.\n";
  if (options.allTexts) {
    source += "; Every text that a language name sets, in the order of the editor's slots.\n";
  } else if (listed == 0) {
    source += "; Every text is its default.\n";
  } else {
    source += "; The " + std::to_string(listed) + " texts that differ from their defaults" +
              " (velquist-dump --all lists all 248).\n";
  }
  if (!lines.empty()) source += "\n" + lines;
  return DumpSuccess(source);
}
