// Hover: what a name or a table line stands for. A language name shows its
// slot, its default text and the editor's % directives in it; a command its
// area and code; a key name its code (and the code stored for it); a line of
// a charset table the byte value it defines, that byte in code page 437 and
// in Unicode, and what it is replaced by; an escape record its pair and its
// replacement the same way.
#include <cstdio>

#include "chartables/CharsetTable.h"
#include "chartables/TableSource.h"
#include "common/Cp437.h"
#include "keyboard/Keyboard.h"
#include "language/TextDirectives.h"
#include "dump/DumpCommon.h"
#include "lsp/Features.h"
#include "lsp/Words.h"

namespace {

// A byte as a reader of the table wants to see it: its value, its character
// in code page 437 and that character in Unicode.
std::string ByteFacts(unsigned char byte) {
  std::string character;
  AppendCp437AsUtf8(character, byte);
  char code[12];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(Cp437Character(byte)));
  return HexCode(byte, 2) + " (" + std::to_string(byte) + "), `" + character + "` in code page 437, " + code;
}

Json Markdown(const std::string& text, int line, std::size_t start, std::size_t end) {
  return Json{{"contents", {{"kind", "markdown"}, {"value", text}}},
              {"range", RangeJson(line, static_cast<int>(start), line, static_cast<int>(end))}};
}

Json LanguageHover(std::string_view word, int line, const WordSpan& span) {
  const LanguageName* entry = FindLanguageName(word);
  if (entry == nullptr) return nullptr;
  const int slot = SlotOfLanguageId(entry->id);
  const char* text = DefaultTextTable[slot];
  std::string shown = "**" + std::string(entry->name) + "**: slot " + std::to_string(slot) + " (id " +
                      std::to_string(entry->id) + ")\n\nDefault text: `" + QuotedText(text) + "`";
  const TextDirectives directives = DirectivesOf(text);
  if (!directives.written.empty()) {
    shown += "\n\nDirectives: `" + directives.written + "`; a text that drops or changes one draws a warning";
  }
  return Markdown(shown, line, span.start, span.end);
}

Json KeyboardHover(std::string_view word, int line, const WordSpan& span) {
  const KeyboardEntry* entry = FindKeyboardName(word);
  if (entry == nullptr) return nullptr;
  std::string shown = "**" + std::string(entry->name) + "**: ";
  if (entry->group != 0) {
    shown += std::string(CommandArea(*entry)) + " command, code " + HexCode(entry->code, 4) + " (group " +
             std::to_string(entry->group) + ")";
  } else if (entry->code == kMacroMarker) {
    shown += "the macro marker, code " + HexCode(entry->code, 4) + ": the items after it are the macro";
  } else {
    shown += "key, code " + HexCode(entry->code, 4);
    const std::uint16_t stored = CompleteKeyCode(entry->code);
    if (stored != entry->code) shown += ", bound as " + HexCode(stored, 4);
  }
  return Markdown(shown, line, span.start, span.end);
}

// The tokens of a table line from text on: what a charset entry or an
// escape record stores of them, at most three.
std::vector<unsigned char> StoredBytes(const char* text, bool charset) {
  std::vector<unsigned char> stored;
  while (stored.size() < 3) {
    text = SkipSpace(text);
    if (*text == '\0') break;
    CharToken token;
    text = ReadCharToken(text, token);
    const bool kept = charset ? token.kind == TokenKind::Plain ||
                                    (token.kind == TokenKind::Numeric && (token.value > 1 || !stored.empty()))
                              : token.kind != TokenKind::None;
    if (kept) stored.push_back(token.value);
  }
  return stored;
}

std::string Replacement(const std::vector<unsigned char>& bytes) {
  if (bytes.empty()) return "nothing";
  std::string shown;
  for (unsigned char byte : bytes) shown += "\n- " + ByteFacts(byte);
  return shown;
}

// The hovered line of a table source as its compiler sees it (comment cut,
// trailing white space gone), how many significant lines come before it and
// the third of them (a charset table's range mode); false when it is a
// comment or blank line.
bool SignificantLine(std::string_view bytes, int line, std::string& text, int& before, std::string& third) {
  const std::vector<std::string_view> lines = DocumentLines(bytes);
  if (line >= static_cast<int>(lines.size())) return false;
  before = 0;
  for (int i = 0; i <= line; ++i) {
    std::string content(lines[i].substr(0, kTableLineBufferSize - 1));
    content = content.c_str();  // a line ends at its first NUL byte
    if (IsSkippedLine(content.c_str())) continue;
    CutComment(content.data());
    if (i == line) {
      text = content.c_str();
      return true;
    }
    if (before == 2) third = content.c_str();
    ++before;
  }
  return false;
}

Json CharsetHover(std::string_view bytes, int line, std::size_t width) {
  std::string text;
  std::string third;
  int before = 0;
  if (!SignificantLine(bytes, line, text, before, third)) return nullptr;
  if (before < kCharsetHeaderLines) {
    static const char* const kHeader[] = {"number_a, kept for the editor", "number_b, kept for the editor",
                                          "range_mode: 1 starts the table lines at entry 0, any other value at 128",
                                          "name_a (16 characters)", "name_b (16 characters, with range_mode behind it)"};
    return Markdown("Header line " + std::to_string(before + 1) + ": " + kHeader[before], line, 0, width);
  }
  const int entry = FirstTableEntry(ParseDecimal(third.c_str())) + (before - kCharsetHeaderLines);
  const char* start = SkipSpace(text.c_str());
  if (IsEndWord(start)) return Markdown("END: the table ends here; every later entry keeps its own byte", line, 0, width);
  if (entry >= kCharsetLastEntry) {
    return Markdown("Entry " + std::to_string(entry) + ": no line sets it; the table ends here", line, 0, width);
  }
  return Markdown("Entry " + ByteFacts(static_cast<unsigned char>(entry)) + "\n\nReplaced by: " +
                      Replacement(StoredBytes(start, true)),
                  line, 0, width);
}

Json EscapeHover(std::string_view bytes, int line, std::size_t width) {
  std::string text;
  std::string third;
  int before = 0;
  if (!SignificantLine(bytes, line, text, before, third)) return nullptr;
  if (before == 0) return Markdown("The table's name (19 characters)", line, 0, width);
  if (IsEndWord(text.c_str())) return Markdown("END: the table ends here", line, 0, width);
  if (text.size() < 2) return Markdown("A record line shorter than its pair: no replacement", line, 0, width);
  std::string shown = "Pair:\n- " + ByteFacts(static_cast<unsigned char>(text[0])) + "\n- " +
                      ByteFacts(static_cast<unsigned char>(text[1])) + "\n\nReplaced by: " +
                      Replacement(StoredBytes(text.c_str() + 2, false));
  return Markdown(shown, line, 0, width);
}

// The outline's symbol (a random group, a help block) whose range holds line.
const Json* SymbolHolding(const Json& symbols, int line) {
  for (const Json& symbol : symbols) {
    if (symbol["range"]["start"]["line"].get<int>() <= line && line <= symbol["range"]["end"]["line"].get<int>()) return &symbol;
  }
  return nullptr;
}

// A random source's item line: its list and the group it goes to.
Json RandomHover(const LspDocument& document, std::string_view line, int number) {
  const std::size_t at = line.find_first_not_of(" \t\v\f\r");
  if (at == std::string_view::npos) return nullptr;
  const std::size_t list = std::string_view("-*#$=+").find(line[at]);
  if (list == std::string_view::npos) return nullptr;
  const Json symbols = SymbolsOf(document);
  const Json* group = SymbolHolding(symbols, number);
  const std::string owner = group == nullptr ? "no group: it is dropped" : "group " + group->at("name").get<std::string>();
  return Markdown("Item of list " + std::to_string(list) + " of " + owner, number, at, at + 1);
}

// A help source's line: the block it belongs to, or commentary.
Json HelpHover(const LspDocument& document, std::string_view line, int number) {
  const Json symbols = SymbolsOf(document);
  const Json* block = SymbolHolding(symbols, number);
  if (block == nullptr) return Markdown("Commentary: outside every block, it does not reach the compiled file", number, 0, line.size());
  const std::string name = block->at("name");
  const bool start = block->at("range")["start"]["line"].get<int>() == number;
  return Markdown((start ? "Start of help block " : "Help block ") + name, number, 0, line.size());
}

}  // namespace

Json HoverAt(const LspDocument& document, LspPosition position) {
  if (position.line < 0) return nullptr;
  const std::string_view line = DocumentLine(document.bytes, position.line);
  const WordSpan span = WordAt(line, static_cast<std::size_t>(position.character));
  const std::string_view word = line.substr(span.start, span.end - span.start);
  switch (document.kind->id) {
    case FileKind::Language:
      return WordIndexAt(line, span.start) == 0 ? LanguageHover(word, position.line, span) : Json(nullptr);
    case FileKind::Keyboard: return KeyboardHover(word, position.line, span);
    case FileKind::Charset: return CharsetHover(document.bytes, position.line, line.size());
    case FileKind::Escape: return EscapeHover(document.bytes, position.line, line.size());
    case FileKind::Random: return RandomHover(document, line, position.line);
    case FileKind::Help: return HelpHover(document, line, position.line);
  }
  return nullptr;
}
