// MARLIX.KBD read back into MARLIX.KEY: the binding count and its 5-byte
// records, the macro count and its 258-byte records. Every key is written as
// a name (or a letter or digit, or $hex when it has none), every command and
// macro item by its catalogue name, the characters of a macro as quoted text.
#include <array>
#include <cstring>
#include <map>
#include <vector>

#include "common/Utils.h"
#include "dump/DumpCommon.h"
#include "dump/KeyboardNames.h"
#include "keyboard/Keyboard.h"
#include "keyboard/KeyboardCatalogue.h"

namespace {

constexpr std::size_t kLongestLine = kKeyboardLineBufferSize - 1;
constexpr std::size_t kKeyColumn = 12;  // commands start here, like the example source

// The catalogue's names by code: the name a person would write for a code
// that several names share (the character key rather than the Ctrl letter:
// Enter, not ^M) and the shortest one, for keys (codes as the compiler
// completes them) and for macro items (codes as the catalogue holds them).
struct NamesByCode {
  std::map<std::uint16_t, const char*> key, shortestKey, item, shortestItem;
  std::array<const KeyboardEntry*, kCommandCount> command{};
};

bool IsCtrlLetter(const char* name) { return name[0] == '^' && std::strlen(name) == 2; }

void Offer(std::map<std::uint16_t, const char*>& preferred, std::map<std::uint16_t, const char*>& shortest,
           std::uint16_t code, const char* name) {
  auto [place, added] = preferred.emplace(code, name);
  if (!added && IsCtrlLetter(place->second) && !IsCtrlLetter(name)) place->second = name;
  auto [short_, new_] = shortest.emplace(code, name);
  if (!new_ && std::strlen(name) < std::strlen(short_->second)) short_->second = name;
}

const NamesByCode& Names() {
  static const NamesByCode names = [] {
    NamesByCode made;
    for (const KeyboardEntry& entry : KeyboardCatalogue) {
      Offer(made.item, made.shortestItem, entry.code, entry.name);
      if (entry.group != 0) {
        made.command[entry.code - kFirstCommandCode] = &entry;
      } else {
        Offer(made.key, made.shortestKey, CompleteKeyCode(entry.code), entry.name);
      }
    }
    return made;
  }();
  return names;
}

const char* Find(const std::map<std::uint16_t, const char*>& names, std::uint16_t code) {
  auto found = names.find(code);
  return found == names.end() ? nullptr : found->second;
}

// A one-character key word stands for its character (A to Z taken as a to
// z); not white space, not ";" (a comment) and not "$" (a number).
bool IsKeyCharacter(unsigned char c) {
  return c != 0 && !IsWhiteSpace(c) && c != ';' && c != '$' && !(c >= 'A' && c <= 'Z') && c != 0x1A;
}

// The key word that gives the stored key code: a lower-case letter or a digit
// for the keys that type one, else a key name, else $ and four hex digits.
// shortest: the shortest word of all that give it (any one character, the
// character's code alone behind the $). Empty for a code no key word gives:
// every key below 0x80 is stored with its scan code.
std::string KeyWord(std::uint16_t key, bool shortest) {
  if (key < 0x80) return "";
  auto typed = static_cast<unsigned char>(key & 0xFF);
  bool typesIt = CompleteKeyCode(typed) == key;
  if (typesIt && ((typed >= 'a' && typed <= 'z') || (typed >= '0' && typed <= '9'))) return std::string(1, static_cast<char>(typed));
  if (shortest && typesIt && IsKeyCharacter(typed)) return std::string(1, static_cast<char>(typed));
  char hex[8];
  std::snprintf(hex, sizeof hex, shortest && typesIt ? "$%X" : "$%04X", shortest && typesIt ? typed : key);
  const char* name = Find(shortest ? Names().shortestKey : Names().key, key);
  if (name == nullptr || (shortest && std::strlen(name) > std::strlen(hex))) return hex;
  return name;
}

// The characters that a quoted text can hold: a quotation mark ends it, a line
// feed ends the line, and a source read as DOS text gives no carriage return
// and no Ctrl-Z.
bool Quotable(std::uint16_t item) {
  return item >= 1 && item <= 0xFF && item != '\n' && item != '\r' && item != 0x1A && item != '"';
}

// The characters a person would put into quoted text rather than name.
bool Printable(std::uint16_t item) { return Quotable(item) && (item >= 0x20 && item != 0x7F); }

std::string Padded(const std::string& keyWord) {
  return keyWord + std::string(keyWord.size() < kKeyColumn ? kKeyColumn - keyWord.size() : 1, ' ');
}

// The macro line as a person writes it: text in closed quotes, names between
// single blanks. Returns "" when an item can be written neither way.
std::string ReadableMacroLine(const std::string& keyWord, const std::vector<std::uint16_t>& items) {
  std::string line = Padded(keyWord) + "Macro";
  bool inQuote = false;
  for (std::uint16_t item : items) {
    const char* name = Find(Names().item, item);
    bool quote = Printable(item) || (name == nullptr && Quotable(item));
    if (quote) {
      if (!inQuote) line += " \"";
      line += static_cast<char>(item);
    } else {
      if (name == nullptr) return "";
      line += inQuote ? "\" " : " ";
      line += name;
    }
    inQuote = quote;
  }
  return inQuote ? line + "\"" : line;
}

// The shortest macro line: each item quoted or named, whichever makes the
// line shortest. A word needs white space before it unless a closing quote
// stands there; a quoted text needs none behind its opening, and the last one
// need not be closed (it ends with the line).
std::string ShortestMacroLine(const std::string& keyWord, const std::vector<std::uint16_t>& items) {
  enum { kWord, kQuote };  // what the line ends in so far ("Macro" is a word)
  constexpr std::size_t kNever = static_cast<std::size_t>(-1) / 2;
  std::size_t n = items.size();
  std::vector<std::array<std::size_t, 2>> cost(n + 1, {kNever, kNever});
  std::vector<std::array<int, 2>> from(n + 1, {kWord, kWord});
  cost[0][kWord] = keyWord.size() + 6;
  for (std::size_t i = 0; i < n; ++i) {
    const char* name = Find(Names().shortestItem, items[i]);
    for (int state : {kWord, kQuote}) {
      if (cost[i][state] >= kNever) continue;
      if (Quotable(items[i])) {
        std::size_t c = cost[i][state] + (state == kWord ? 3 : 1);
        if (c < cost[i + 1][kQuote]) cost[i + 1][kQuote] = c, from[i + 1][kQuote] = state;
      }
      if (name != nullptr) {
        std::size_t c = cost[i][state] + 1 + std::strlen(name);
        if (c < cost[i + 1][kWord]) cost[i + 1][kWord] = c, from[i + 1][kWord] = state;
      }
    }
  }
  int state = cost[n][kWord] <= cost[n][kQuote] ? kWord : kQuote;
  if (cost[n][state] >= kNever) return "";
  std::vector<int> forms(n);
  for (std::size_t i = n; i > 0; --i) {
    forms[i - 1] = state;
    state = from[i][state];
  }
  std::string line = keyWord + " Macro";
  int last = kWord;
  for (std::size_t i = 0; i < n; ++i) {
    if (forms[i] == kQuote) {
      if (last == kWord) line += " \"";
      line += static_cast<char>(items[i]);
    } else {
      line += last == kQuote ? "\"" : " ";
      line += Find(Names().shortestItem, items[i]);
    }
    last = forms[i];
  }
  return line;
}

std::optional<DumpResult> CheckKey(std::uint16_t key, const std::string& name, std::size_t offset, const std::string& what) {
  if (key >= 0x80) return std::nullopt;
  return DumpFault(name, offset,
                   what + " has the key code " + HexCode(key, 4) +
                       ", which no key word gives: a key below 0x80 is stored with its scan code");
}

std::optional<DumpResult> BindingLine(std::string_view file, const std::string& name, int number, std::string& line) {
  std::size_t at = kBindingsOffset + sizeof(KeyBinding) * static_cast<std::size_t>(number);
  KeyBinding binding;
  std::memcpy(&binding, file.data() + at, sizeof binding);
  std::string what = "binding " + std::to_string(number + 1);
  if (auto fault = CheckKey(binding.key, name, at, what)) return fault;
  const KeyboardEntry* command = binding.command >= kFirstCommandCode && binding.command < kFirstCommandCode + kCommandCount
                                     ? Names().command[binding.command - kFirstCommandCode]
                                     : nullptr;
  if (command == nullptr)
    return DumpFault(name, at + offsetof(KeyBinding, command),
                     what + " has the command code " + HexCode(binding.command, 4) + ", which is no editor command (" +
                         HexCode(kFirstCommandCode, 4) + " to " + HexCode(static_cast<unsigned>(kFirstCommandCode + kCommandCount - 1), 4) + ")");
  if (command->group != binding.group)
    return DumpFault(name, at + offsetof(KeyBinding, group),
                     what + " gives " + command->name + " the group " + std::to_string(binding.group) +
                         "; its group is " + std::to_string(command->group));
  line = Padded(KeyWord(binding.key, false)) + command->name + "\n";
  return std::nullopt;
}

// Where item slot i of the macro record at at stands.
std::size_t ItemOffset(std::size_t at, std::size_t i) {
  return at + offsetof(KeyMacro, items) + sizeof(KeyMacro::items[0]) * i;
}

std::optional<DumpResult> MacroLine(std::string_view file, const std::string& name, std::size_t at, int number,
                                    std::string& line) {
  KeyMacro macro;
  std::memcpy(&macro, file.data() + at, sizeof macro);
  std::string what = "macro " + std::to_string(number + 1);
  if (auto fault = CheckKey(macro.key, name, at, what)) return fault;
  std::size_t count = kMacroSlots;
  while (count > 0 && macro.items[count - 1] == 0) --count;  // Auto items at the end are zeros too
  if (count > kMaxMacroItems)
    return DumpFault(name, ItemOffset(at, count - 1),
                     what + " holds " + HexCode(macro.items[count - 1], 4) + " in item slot " + std::to_string(count) +
                         "; a macro holds at most " + std::to_string(kMaxMacroItems) + " items and the other slots stay 0");
  std::vector<std::uint16_t> items(macro.items.begin(), macro.items.begin() + static_cast<std::ptrdiff_t>(count));
  for (std::size_t i = 0; i < count; ++i) {
    if (!Quotable(items[i]) && Find(Names().item, items[i]) == nullptr)
      return DumpFault(name, ItemOffset(at, i),
                       what + " has the item " + HexCode(items[i], 4) + " (item " + std::to_string(i + 1) +
                           "), which is neither a character quoted text can hold nor the code of a name");
  }
  line = ReadableMacroLine(KeyWord(macro.key, false), items);
  if (line.size() > kLongestLine) line = ShortestMacroLine(KeyWord(macro.key, true), items);
  if (line.size() > kLongestLine)
    return DumpFault(name, at, what + " needs a source line of at least " + std::to_string(line.size()) +
                                   " characters; a line holds " + std::to_string(kLongestLine));
  line += "\n";
  return std::nullopt;
}

// The counts and the size they give (KeyboardFileSize).
std::optional<DumpResult> CheckLayout(std::string_view file, const std::string& name, std::size_t& bindings,
                                      std::size_t& macros) {
  if (file.size() < kBindingsOffset) return DumpFault(name, file.size(), "the file ends before the number of key bindings");
  bindings = LittleEndian16(file, kBindingCountOffset);
  if (bindings > kMaxBindings)
    return DumpFault(name, kBindingCountOffset, "not a keyboard file: it counts " + std::to_string(bindings) +
                                                    " key bindings; the compiler writes at most " +
                                                    std::to_string(kMaxBindings));
  std::size_t macroCountAt = MacroCountOffset(bindings);
  if (file.size() < MacrosOffset(bindings))
    return DumpFault(name, file.size(),
                     "the file ends inside its " + Counted(bindings, "key binding", "key bindings") +
                         " or before the number of macros");
  macros = LittleEndian16(file, macroCountAt);
  if (macros > kMaxMacros)
    return DumpFault(name, macroCountAt,
                     "not a keyboard file: it counts " + std::to_string(macros) +
                         " macros; the compiler writes at most " + std::to_string(kMaxMacros));
  std::size_t size = KeyboardFileSize(bindings, macros);
  std::string counts = Counted(bindings, "binding", "bindings") + " and " + Counted(macros, "macro", "macros") +
                       " take " + std::to_string(size) + " bytes";
  if (file.size() < size) return DumpFault(name, file.size(), "the file ends inside its macros; " + counts);
  if (file.size() > size)
    return DumpFault(name, size, Counted(file.size() - size, "byte", "bytes") + " after the last record; " + counts);
  return std::nullopt;
}

}  // namespace

DumpResult DumpKeyboardFile(std::string_view file, const std::string& name) {
  std::size_t bindings = 0, macros = 0;
  if (auto fault = CheckLayout(file, name, bindings, macros)) return *fault;
  std::string source = "; Key bindings and macros reconstructed by velquist-dump from " + CommentName(name) + ",\n";
  source += "; the source MARLIX.KEY that gives it back.\n";
  if (bindings > 0) source += "\n; " + std::to_string(bindings) + (bindings == 1 ? " key binding\n" : " key bindings\n");
  for (std::size_t i = 0; i < bindings; ++i) {
    std::string line;
    if (auto fault = BindingLine(file, name, static_cast<int>(i), line)) return *fault;
    source += line;
  }
  if (macros > 0) source += "\n; " + std::to_string(macros) + (macros == 1 ? " macro\n" : " macros\n");
  std::size_t at = MacrosOffset(bindings);
  for (std::size_t i = 0; i < macros; ++i, at += sizeof(KeyMacro)) {
    std::string line;
    if (auto fault = MacroLine(file, name, at, static_cast<int>(i), line)) return *fault;
    source += line;
  }
  return DumpSuccess(source);
}

std::string KeyWordFor(std::uint16_t key) { return KeyWord(key, false); }

const char* CommandNameFor(std::uint16_t code) {
  if (code < kFirstCommandCode || code >= kFirstCommandCode + kCommandCount) return nullptr;
  const KeyboardEntry* command = Names().command[code - kFirstCommandCode];
  return command == nullptr ? nullptr : command->name;
}

std::string MacroItemsFor(const std::vector<std::uint16_t>& items) {
  std::string line = ReadableMacroLine("", items);
  std::size_t start = line.find("Macro");
  return start == std::string::npos ? line : line.substr(start + 5 + (line.size() > start + 5 ? 1 : 0));
}
