// The keyboard compiler. Each line of MARLIX.KEY is a comment (";"), blank,
// a binding "<key> <command>" or a macro "<key> Macro <items>"; the compiled
// file holds the bindings and the macros as fixed-size records in source
// order, every name replaced by its code.
#include "keyboard/Keyboard.h"

#include <array>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "common/CloseNames.h"
#include "common/Kinds.h"
#include "common/Utils.h"
#include "keyboard/KeyboardCatalogue.h"
#include "report/Complaints.h"
#include "report/LongLines.h"
#include "platform/Platform.h"

namespace {

using LookupWord = char[kMaxKeyboardWordLength + 1];

// State of one compilation.
KeyboardTable workingCatalogue;
std::array<KeyBinding, kMaxBindings> bindingTable;
std::size_t bindingCount;
std::array<KeyMacro, kMaxMacros> macroTable;
std::size_t macroCount;
long long lineNumber;

// The source being read (its host path, for messages), whether the run asks
// for warnings, and the line that first bound each completed key code.
const char* sourcePath = "";
bool warnings = false;
std::map<std::uint16_t, long long> keyBoundInLine;

bool suggest = false;  // RunOptions::suggest

void Complain(const char* problem, const char* word) {
  ComplainAboutLine(PlaceForm::Line, sourcePath, lineNumber, problem, word);
}

// "Invalid command" or "Invalid key" for word, followed, where the run asks
// for it, by the closest command (with Macro) or key name of the catalogue.
void ComplainOfUnknown(const char* problem, const char* word, bool command) {
  if (!suggest) return Complain(problem, word);
  std::vector<std::string> names;
  for (const KeyboardEntry& entry : workingCatalogue) {
    if ((entry.group != 0 || entry.code == kMacroMarker) == command) names.emplace_back(entry.name);
  }
  const std::string closest = ClosestName(word, names);
  Complain(problem, closest.empty() ? word : (std::string(word) + " (did you mean " + closest + "?)").c_str());
}

void Warn(const std::string& problem, const std::string& text) {
  if (warnings) WarnAboutLine(sourcePath, lineNumber, problem.c_str(), text.c_str());
}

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

// The word from start to end was found as entry: a longer word than a name
// may be is found as its first 19 characters, which the user may not mean.
void WarnIfFoundCut(const char* start, const char* end, const KeyboardEntry* entry) {
  if (entry == nullptr || static_cast<std::size_t>(end - start) <= kMaxKeyboardWordLength) return;
  Warn("Word longer than " + std::to_string(kMaxKeyboardWordLength) + " characters, taken as " + entry->name,
       std::string(start, end));
}

// Warnings about a key word that is no key name: a "$" code with other than
// one to four hexadecimal digits after it, and a longer word taken as the key
// of its first character.
void WarnAboutKeyWord(const char* start, const char* end, const LookupWord& word) {
  if (FindKeyboardEntry(workingCatalogue, word) != nullptr) return;
  const std::string whole(start, end);
  if (word[0] == '$') {
    const std::size_t digits = std::strspn(whole.c_str() + 1, "0123456789abcdefABCDEF");
    if (digits + 1 != whole.size() || digits > 4) Warn("Key code after $ is not one to four hexadecimal digits", whole);
  } else if (whole.size() > 1) {
    Warn("Unknown key name, taken as the key of its first character", whole);
  }
}

// A key bound (or given a macro) twice: the editor finds only one of them.
void WarnIfBoundBefore(std::uint16_t completedKey, const LookupWord& keyWord) {
  if (!warnings) return;
  auto [place, isNew] = keyBoundInLine.emplace(completedKey, lineNumber);
  if (!isNew) Warn("Key bound twice (first in line " + std::to_string(place->second) + ")", keyWord);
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

// What a binding line holds behind its command word is not read; a comment
// there is what the user meant, anything else draws a warning.
void AddBinding(std::uint16_t key, const KeyboardEntry& command, const LookupWord& keyWord, const char* rest) {
  if (bindingCount == kMaxBindings) {
    Complain("Too many key bindings", keyWord);
    return;
  }
  bindingTable[bindingCount++] = {CompleteKeyCode(key), command.code, command.group};
  WarnIfBoundBefore(CompleteKeyCode(key), keyWord);
  rest = SkipSpace(rest);
  if (*rest != '\0' && *rest != ';') Warn("Text after the command is not read", rest);
}

// The items collected for one macro; full once it holds 79.
struct MacroItems {
  KeyMacro& macro;
  std::size_t count = 0;
  bool overflowed = false;  // an item beyond the 79th was dropped
  void Add(std::uint16_t item) {
    if (count < kMaxMacroItems) {
      macro.items[count++] = item;
    } else {
      overflowed = true;
    }
  }
};

// Reads a quoted text from just behind its opening quotation mark; the text
// ends at the closing mark or with the line (its line feed is no item).
const char* ReadQuotedText(const char* text, MacroItems& items, const LookupWord& keyWord) {
  for (; *text != '\0' && *text != '"' && *text != '\n'; ++text) items.Add(static_cast<unsigned char>(*text));
  if (*text == '"') return text + 1;
  Warn("Quoted text not closed before the end of the line", keyWord);
  return text;
}

// The items of a macro, from the rest of the line behind the word Macro.
void AddMacro(std::uint16_t key, const char* text, const LookupWord& keyWord) {
  if (macroCount == kMaxMacros) {
    Complain("Too many macros", keyWord);
    return;
  }
  MacroItems items{macroTable[macroCount]};
  for (text = SkipSpace(text); *text != '\0'; text = SkipSpace(text)) {
    if (*text == '"') {
      text = ReadQuotedText(text + 1, items, keyWord);
      continue;
    }
    LookupWord word;
    const char* start = text;
    text = ReadWord(text, word);
    const KeyboardEntry* entry = FindKeyboardEntry(workingCatalogue, word);
    if (entry == nullptr) {
      ComplainOfUnknown("Invalid command", word, true);
    } else {
      WarnIfFoundCut(start, text, entry);
      items.Add(entry->code);
    }
  }
  if (items.overflowed) {
    Warn("Macro longer than " + std::to_string(kMaxMacroItems) + " items: the rest is dropped", keyWord);
  }
  items.macro.key = CompleteKeyCode(key);
  WarnIfBoundBefore(items.macro.key, keyWord);
  ++macroCount;
}

void HandleLine(const char* line) {
  const char* text = SkipSpace(line);
  if (*text == ';' || *text == '\0') return;
  LookupWord keyWord;
  const char* keyStart = text;
  const char* keyEnd = ReadWord(keyStart, keyWord);
  std::uint16_t key = 0;
  if (!KeyCodeOfWord(keyWord, key)) {
    ComplainOfUnknown("Invalid key", keyWord, false);
    return;
  }
  LookupWord commandWord;
  const char* commandStart = SkipSpace(keyEnd);
  const char* commandEnd = ReadWord(commandStart, commandWord);
  const KeyboardEntry* command = FindKeyboardEntry(workingCatalogue, commandWord);
  const bool binds = command != nullptr && command->group != 0;
  const bool macro = command != nullptr && command->code == kMacroMarker;
  if (!binds && !macro) {
    if (suggest && commandWord[0] == '\0') {
      Complain("No command after the key", keyWord);
    } else {
      ComplainOfUnknown("Invalid command", commandWord, true);
    }
    return;
  }
  if (warnings) {
    WarnIfFoundCut(keyStart, keyEnd, FindKeyboardEntry(workingCatalogue, keyWord));
    WarnAboutKeyWord(keyStart, keyEnd, keyWord);
    WarnIfFoundCut(commandStart, commandEnd, command);
  }
  if (binds) {
    AddBinding(key, *command, keyWord, commandEnd);
  } else {
    AddMacro(key, commandEnd, keyWord);
  }
}

// The compiled file: the binding count and records, the macro count and records.
std::vector<unsigned char> KeyboardFileImage() {
  std::vector<unsigned char> image(KeyboardFileSize(bindingCount, macroCount));
  const auto bindings = static_cast<KeyRecordCount>(bindingCount);
  const auto macros = static_cast<KeyRecordCount>(macroCount);
  std::memcpy(image.data() + kBindingCountOffset, &bindings, sizeof bindings);
  std::memcpy(image.data() + kBindingsOffset, bindingTable.data(), sizeof(KeyBinding) * bindingCount);
  std::memcpy(image.data() + MacroCountOffset(bindingCount), &macros, sizeof macros);
  std::memcpy(image.data() + MacrosOffset(bindingCount), macroTable.data(), sizeof(KeyMacro) * macroCount);
  return image;
}

void ResetTables() {
  bindingTable.fill(KeyBinding{});
  macroTable.fill(KeyMacro{});
  bindingCount = 0;
  macroCount = 0;
  lineNumber = 0;
  keyBoundInLine.clear();
}

}  // namespace

std::uint16_t CompleteKeyCode(std::uint16_t code) {
  if (code >= 0x100) return code;
  return static_cast<std::uint16_t>(code + 256 * CharScanCode(code));
}

void CompileKeyboard(const RunContext& run) {
  // HomePath's buffer is overwritten by the next call: keep a copy.
  const KindEntry& kind = EntryOf(FileKind::Keyboard);
  const std::string source = HomePath(run.homeDirectory, HomeSourcePattern(kind).c_str());
  CompileKeyboardFile(run, source.c_str(), HomePath(run.homeDirectory, HomeCompiledPattern(kind).c_str()));
}

void CompileKeyboardFile(const RunContext& run, const char* sourceFile, const char* outputPath) {
  const std::string outputFile = outputPath;
  SortKeyboardCatalogue(workingCatalogue);
  PrintHeading("\nProcessing Keyboard Definitions.");
  InputFile* source = OpenInput(sourceFile, InputMode::Text);
  if (source == nullptr) return;
  sourcePath = InputName(source);
  warnings = run.options.warnings;
  suggest = run.options.suggest;
  OutputFile* output = CreateOutput(outputFile.c_str(), OutputMode::Binary);
  if (output == nullptr) {
    CloseInput(source);
    return;
  }
  ResetTables();
  char line[kKeyboardLineBufferSize];
  LongLineWatch longLines;
  while (std::size_t stored = ReadLine(source, line, sizeof line)) {
    ++lineNumber;
    WatchLongLine(longLines, warnings, sourcePath, lineNumber, line, stored, sizeof line);
    HandleLine(line);
  }
  FlushWarnings();
  if (InputFailed(source)) {
    ReportUnreadable(source);
    DiscardOutput(output);
  } else {
    std::vector<unsigned char> image = KeyboardFileImage();
    WriteBytes(output, image.data(), image.size());
    if (CommitOutput(output)) {
      ReportCompiledFile(outputFile.c_str(), std::to_string(bindingCount) + (bindingCount == 1 ? " key binding, " : " key bindings, ") +
                                                 std::to_string(macroCount) + (macroCount == 1 ? " macro" : " macros"));
    }
  }
  CloseInput(source);
  sourcePath = "";
}
