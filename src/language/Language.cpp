// The language compiler: reads MARLIX.LNG line by line, stores the text of
// every known name into that name's slot of the working text table, and
// writes MARLIX.LNX: the format stamp, then all 276 texts in slot order, each
// followed by a NUL byte.
#include "language/Language.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "common/Registry.h"
#include "common/Utils.h"
#include "platform/Platform.h"

namespace {

constexpr char kSourceName[] = "MARLIX.LNG";
constexpr char kCompiledName[] = "MARLIX.LNX";
constexpr std::size_t kLineBufferSize = kLanguageLineBufferSize;
constexpr std::size_t kLookupKeyLength = kLanguageNameField - 1;
constexpr std::size_t kSpareBytes = 10;  // beyond the texts, never written

// The working text table of the run being compiled.
const char** WorkingTexts = nullptr;

// The name table sorted by name, for the binary search of one call.
std::array<LanguageName, kLanguageNameCount> sortedNames;

bool NameLess(const LanguageName& a, const LanguageName& b) { return CompareLanguageNames(a, b) < 0; }

void SortNames() {
  sortedNames = LanguageNameTable;
  std::sort(sortedNames.begin(), sortedNames.end(), NameLess);
}

// The catalogue entry of name, letter case aside, or null. A name longer than
// the lookup key matches no entry and is never copied into it.
const LanguageName* FindName(const char* name) {
  std::size_t length = std::strlen(name);
  if (length > kLookupKeyLength) return nullptr;
  LanguageName key{};
  std::memcpy(key.name, name, length);
  auto found = std::lower_bound(sortedNames.begin(), sortedNames.end(), key, NameLess);
  if (found == sortedNames.end() || CompareLanguageNames(*found, key) != 0) return nullptr;
  return &*found;
}

// Handles one line read from the source; lineNumber counts every line read.
void HandleLine(char* line, long long lineNumber) {
  char* text = SkipSpace(line);
  if (*text == ';' || IsBlank(text)) return;  // comment or blank line
  TrimRight(text);

  char* name = text;
  char* end = name;
  while (*end != '\0' && !IsWhiteSpace(static_cast<unsigned char>(*end))) ++end;
  bool hasValue = *end != '\0';
  char* value = end;
  if (hasValue) {
    *end = '\0';
    value = SkipSpace(end + 1);
  }

  const LanguageName* entry = FindName(name);
  if (entry == nullptr) {
    ConsolePrint("\n  Unknown language in line %lld: %s", lineNumber, name);
    return;
  }
  if (!hasValue) {
    ConsolePrint("\n  Missing text in line %lld: %s", lineNumber, name);
    return;
  }
  ReplaceAll(value, "\\n", "\n");
  ReplaceAll(value, "\\r", "\r");
  if (StoreLanguageText(SlotOfLanguageId(entry->id), value) != 0) {
    ConsolePrint("\n  No memory for the text in line %lld: %s", lineNumber, name);
    MarkRunFailed();
  }
}

// Reads the whole source; false when it could not be read to its end.
bool ReadSource(InputFile* source) {
  char line[kLineBufferSize];
  long long lineNumber = 0;
  while (ReadLine(source, line, sizeof line) > 0) HandleLine(line, ++lineNumber);
  if (!InputFailed(source)) return true;
  ReportUnreadable(source);
  return false;
}

// Total length of the working texts up to the first null slot, terminators
// included.
std::size_t TextsSize() {
  std::size_t total = 0;
  for (int slot = 0; WorkingTexts[slot] != nullptr; ++slot) total += std::strlen(WorkingTexts[slot]) + 1;
  return total;
}

// Writes MARLIX.LNX from the working text table; an old file stays untouched
// unless the new one is complete.
void WriteCompiledFile(const char* home) {
  std::size_t total = TextsSize();
  if (total >= kLanguageTextLimit) {
    ConsolePrint("\n  Language texts too long: %zu bytes with terminators, the limit is %zu; %s not written",
                 total, kLanguageTextLimit - 1, kCompiledName);
    MarkRunFailed();
    return;
  }
  OutputFile* output = CreateOutput(HomePath(home, kCompiledName), OutputMode::Binary);
  if (output == nullptr) return;
  auto* block = static_cast<char*>(std::calloc(total + kSpareBytes, 1));
  if (block == nullptr) {
    DiscardOutput(output);
    ConsolePrint("\n  Not enough memory to write %s", kCompiledName);
    MarkRunFailed();
    return;
  }
  char* next = block;
  for (int slot = 0; WorkingTexts[slot] != nullptr; ++slot) {
    std::size_t size = std::strlen(WorkingTexts[slot]) + 1;
    std::memcpy(next, WorkingTexts[slot], size);
    next += size;
  }
  WriteBytes(output, kLanguageFormatStamp, sizeof kLanguageFormatStamp);
  WriteBytes(output, block, total);
  FreeAndNull(&block);
  CommitOutput(output);
}

}  // namespace

int CompareLanguageNames(const LanguageName& a, const LanguageName& b) {
  return CompareFoldedNames(a.name, b.name, kLanguageNameField);
}

int StoreLanguageText(int slot, char* value) {
  if (WorkingTexts == nullptr || slot < 0 || slot >= kTextSlots) return 1;
  StripQuotes(value);
  std::size_t size = std::strlen(value) + 1;
  auto* copy = static_cast<char*>(std::malloc(size));
  if (copy == nullptr) return 1;
  std::memcpy(copy, value, size);
  if (AllocRegistry(RegAdd, copy) == 0) {
    WorkingTexts[slot] = copy;
    return 0;
  }
  // The registry is full. A text stored earlier in this slot gives up its
  // place, so the last definition still wins; a slot that holds its default
  // keeps it. A copy that is not registered would never be freed.
  char* previous = const_cast<char*>(WorkingTexts[slot]);
  if (previous == DefaultTextTable[slot]) {
    std::free(copy);
    return 1;
  }
  AllocRegistry(RegReplace, copy, previous);
  std::free(previous);
  WorkingTexts[slot] = copy;
  return 0;
}

void CompileLanguage(const RunContext& run) {
  WorkingTexts = run.texts;
  ConsolePrint("\nProcessing Language Definitions.");
  SortNames();
  InputFile* source = OpenInput(HomePath(run.homeDirectory, kSourceName), InputMode::Text);
  if (source == nullptr) return;
  bool complete = ReadSource(source);
  CloseInput(source);
  if (complete) WriteCompiledFile(run.homeDirectory);
}
