// Completion: the names a line of each kind may hold where the cursor is,
// with what each stands for: language names with their default texts at the
// start of a language line; key names, then commands, then macro items on a
// keyboard line; the markers of random and help sources; the word END and
// the character tokens of charset and escape tables.

#include "common/Utils.h"
#include "dump/DumpCommon.h"
#include "keyboard/Keyboard.h"
#include "lsp/Features.h"
#include "lsp/Words.h"

namespace {

// The protocol's kinds of completion item.
constexpr int kItemKeyword = 14;
constexpr int kItemConstant = 21;
constexpr int kItemFunction = 3;
constexpr int kItemSnippet = 15;

bool StartsFolded(std::string_view name, std::string_view prefix) {
  if (prefix.size() > name.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (FoldAsciiLetter(static_cast<unsigned char>(name[i])) != FoldAsciiLetter(static_cast<unsigned char>(prefix[i]))) return false;
  }
  return true;
}

// Completes the word being typed: each item replaces it from its start to
// the cursor (so "^Ho" becomes "^Home", whatever a client takes for a word).
struct Completer {
  int line;
  int start;
  int cursor;
  std::string prefix;
  Json items = Json::array();

  void Add(const std::string& label, int kind, const std::string& detail, const std::string& documentation) {
    if (!StartsFolded(label, prefix)) return;
    Json item{{"label", label},
              {"kind", kind},
              {"detail", detail},
              {"textEdit", {{"range", RangeJson(line, start, line, cursor)}, {"newText", label}}},
              {"filterText", label}};
    if (!documentation.empty()) item["documentation"] = {{"kind", "markdown"}, {"value", documentation}};
    items.push_back(std::move(item));
  }
};

void AddLanguageNames(Completer& completer) {
  for (const LanguageName& entry : LanguageNameTable) {
    const int slot = SlotOfLanguageId(entry.id);
    completer.Add(entry.name, kItemConstant, "slot " + std::to_string(slot) + ": " + QuotedText(DefaultTextTable[slot]),
                  "Default text: `" + QuotedText(DefaultTextTable[slot]) + "`");
  }
}

void AddKeyboardEntries(Completer& completer, bool keys, bool commands) {
  for (const KeyboardEntry& entry : KeyboardCatalogue) {
    const bool isCommand = entry.group != 0;
    if (isCommand ? !commands : !keys) continue;
    if (isCommand) {
      completer.Add(entry.name, kItemFunction, std::string(CommandArea(entry)) + " command " + HexCode(entry.code, 4), "");
    } else {
      completer.Add(entry.name, kItemConstant, "key " + HexCode(entry.code, 4), "");
    }
  }
}

void AddWords(Completer& completer, const std::vector<std::pair<const char*, const char*>>& words) {
  for (const auto& [word, meaning] : words) completer.Add(word, kItemKeyword, meaning, "");
}

}  // namespace

Json CompletionAt(const LspDocument& document, LspPosition position) {
  if (position.line < 0) return Json::array();
  const std::string_view line = DocumentLine(document.bytes, position.line);
  const std::size_t cursor = std::min<std::size_t>(static_cast<std::size_t>(position.character), line.size());
  const WordSpan word = WordAt(line, cursor);
  Completer completer{position.line, static_cast<int>(word.start), static_cast<int>(cursor),
                      std::string(line.substr(word.start, cursor - word.start))};
  const int index = WordIndexAt(line, cursor);
  switch (document.kind->id) {
    case FileKind::Language:
      if (index == 0) AddLanguageNames(completer);
      break;
    case FileKind::Keyboard:
      if (index == 0) {
        AddKeyboardEntries(completer, true, false);
      } else if (index == 1) {
        AddKeyboardEntries(completer, false, true);
      } else {
        const KeyboardEntry* entry = FindKeyboardName(WordNumber(line, 1));
        if (entry != nullptr && entry->code == kMacroMarker && entry->group == 0) AddKeyboardEntries(completer, true, true);
      }
      break;
    case FileKind::Random:
      if (index == 0) {
        AddWords(completer, {{"-", "item of list 0"}, {"*", "item of list 1"}, {"#", "item of list 2"},
                             {"$", "item of list 3"}, {"=", "item of list 4"}, {"+", "item of list 5"},
                             {"Default:", "the template every group starts from"}});
      }
      break;
    case FileKind::Help:
      if (index == 0) {
        completer.Add("*B ", kItemSnippet, "start of a help block: *B number, title", "");
        completer.Add("*E", kItemKeyword, "end of a help block", "");
      }
      break;
    case FileKind::Charset:
    case FileKind::Escape:
      AddWords(completer, {{"END", "ends the table"},
                           {"\\d", "a byte by its decimal value: \\d228"},
                           {"\\x", "a byte by its hexadecimal value: \\xE4"},
                           {"\\0", document.kind->id == FileKind::Charset ? "no character" : "a 0 byte"},
                           {"\\\\", "a backslash"}});
      break;
  }
  return completer.items;
}
