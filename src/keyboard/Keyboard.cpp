// The keyboard compiler. Each line of MARLIX.KEY is a comment (";"), blank,
// a binding "<key> <command>" or a macro "<key> Macro <items>"; the compiled
// file holds the bindings and the macros as fixed-size records in source
// order, every name replaced by its code.
#include "keyboard/Keyboard.h"

#include <array>
#include <cstdio>
#include <vector>

#include "common/Utils.h"
#include "keyboard/KeyboardCatalogue.h"
#include "platform/Platform.h"

namespace {

constexpr std::size_t kLineBufferSize = kKeyboardLineBufferSize;

using LookupWord = char[kMaxKeyboardWordLength + 1];

// State of one compilation.
KeyboardTable workingCatalogue;
std::array<KeyBinding, kMaxBindings> bindingTable;
std::size_t bindingCount;
std::array<KeyMacro, kMaxMacros> macroTable;
std::size_t macroCount;
long long lineNumber;

void Complain(const char* format, const char* word) { ConsolePrint(format, lineNumber, word); }

// Copies the first 19 characters of the word at text (up to the next white
// space or the end) into word; returns the position behind the whole word.
const char* ReadWord(const char* text, LookupWord& word) {
  std::size_t length = 0;
  for (; *text != '\0' && !IsWhiteSpace(static_cast<unsigned char>(*text)); ++text) {
    if (length < kMaxKeyboardWordLength) word[length++] = *text;
  }
  word[length] = '\0';
  return text;
}

// The key code of a key word: a key name's code; "$" and up to four hex
// digits; else the first character, A-Z lowered. False for a command name
// and for a dollar sign without a number.
bool KeyCodeOfWord(const LookupWord& word, std::uint16_t& code) {
  if (const KeyboardEntry* entry = FindKeyboardEntry(workingCatalogue, word)) {
    code = entry->code;
    return entry->group == 0;
  }
  if (word[0] == '$') {
    unsigned number = 0;
    if (std::sscanf(word + 1, "%4x", &number) != 1) return false;
    code = static_cast<std::uint16_t>(number);
    return true;
  }
  unsigned char first = static_cast<unsigned char>(word[0]);
  code = first >= 'A' && first <= 'Z' ? first - 'A' + 'a' : first;
  return true;
}

void AddBinding(std::uint16_t key, const KeyboardEntry& command, const LookupWord& keyWord) {
  if (bindingCount == kMaxBindings) {
    Complain("\n  Too many key bindings in line %lld: %s", keyWord);
    return;
  }
  bindingTable[bindingCount++] = {CompleteKeyCode(key), command.code, command.group};
}

// Reads a quoted text from just behind its opening quotation mark; the text
// ends at the closing mark or with the line (its line feed is no item).
const char* ReadQuotedText(const char* text, KeyMacro& macro, std::size_t& itemCount) {
  for (; *text != '\0' && *text != '"' && *text != '\n'; ++text) {
    if (itemCount < kMaxMacroItems) macro.items[itemCount++] = static_cast<unsigned char>(*text);
  }
  return *text == '"' ? text + 1 : text;
}

// The items of a macro, from the rest of the line behind the word Macro.
void AddMacro(std::uint16_t key, const char* items, const LookupWord& keyWord) {
  if (macroCount == kMaxMacros) {
    Complain("\n  Too many macros in line %lld: %s", keyWord);
    return;
  }
  KeyMacro& macro = macroTable[macroCount];
  std::size_t itemCount = 0;
  for (items = SkipSpace(items); *items != '\0'; items = SkipSpace(items)) {
    if (*items == '"') {
      items = ReadQuotedText(items + 1, macro, itemCount);
      continue;
    }
    LookupWord word;
    items = ReadWord(items, word);
    const KeyboardEntry* entry = FindKeyboardEntry(workingCatalogue, word);
    if (entry == nullptr) {
      Complain("\n  Invalid command in line %lld: %s", word);
    } else if (itemCount < kMaxMacroItems) {
      macro.items[itemCount++] = entry->code;
    }
  }
  macro.key = CompleteKeyCode(key);
  ++macroCount;
}

void HandleLine(const char* line) {
  const char* text = SkipSpace(line);
  if (*text == ';' || *text == '\0') return;
  LookupWord keyWord;
  text = ReadWord(text, keyWord);
  std::uint16_t key = 0;
  if (!KeyCodeOfWord(keyWord, key)) {
    Complain("\n  Invalid key in line %lld: %s", keyWord);
    return;
  }
  LookupWord commandWord;
  text = ReadWord(SkipSpace(text), commandWord);
  const KeyboardEntry* command = FindKeyboardEntry(workingCatalogue, commandWord);
  if (command != nullptr && command->group != 0) {
    AddBinding(key, *command, keyWord);
  } else if (command != nullptr && command->code == kMacroMarker) {
    AddMacro(key, text, keyWord);
  } else {
    Complain("\n  Invalid command in line %lld: %s", commandWord);
  }
}

void PutU16(std::vector<unsigned char>& image, std::uint16_t value) {
  image.push_back(static_cast<unsigned char>(value & 0xFF));
  image.push_back(static_cast<unsigned char>(value >> 8));
}

// The compiled file: the binding count and records, the macro count and records.
std::vector<unsigned char> KeyboardFileImage() {
  std::vector<unsigned char> image;
  PutU16(image, static_cast<std::uint16_t>(bindingCount));
  for (std::size_t i = 0; i < bindingCount; ++i) {
    PutU16(image, bindingTable[i].key);
    PutU16(image, bindingTable[i].command);
    image.push_back(bindingTable[i].group);
  }
  PutU16(image, static_cast<std::uint16_t>(macroCount));
  for (std::size_t i = 0; i < macroCount; ++i) {
    PutU16(image, macroTable[i].key);
    for (std::uint16_t item : macroTable[i].items) PutU16(image, item);
  }
  return image;
}

void ResetTables() {
  bindingTable.fill(KeyBinding{});
  macroTable.fill(KeyMacro{});
  bindingCount = 0;
  macroCount = 0;
  lineNumber = 0;
}

}  // namespace

std::uint16_t CompleteKeyCode(std::uint16_t code) {
  if (code >= 0x100) return code;
  return static_cast<std::uint16_t>(code + 256 * CharScanCode(code));
}

void CompileKeyboard(const RunContext& run) {
  SortKeyboardCatalogue(workingCatalogue);
  ConsolePrint("\nProcessing Keyboard Definitions.");
  InputFile* source = OpenInput(HomePath(run.homeDirectory, "MARLIX.KEY"), InputMode::Text);
  if (source == nullptr) return;
  OutputFile* output = CreateOutput(HomePath(run.homeDirectory, "MARLIX.KBD"), OutputMode::Binary);
  if (output == nullptr) {
    CloseInput(source);
    return;
  }
  ResetTables();
  char line[kLineBufferSize];
  while (ReadLine(source, line, sizeof line) != 0) {
    ++lineNumber;
    HandleLine(line);
  }
  if (InputFailed(source)) {
    ReportUnreadable(source);
    DiscardOutput(output);
  } else {
    std::vector<unsigned char> image = KeyboardFileImage();
    WriteBytes(output, image.data(), image.size());
    CommitOutput(output);
  }
  CloseInput(source);
}
