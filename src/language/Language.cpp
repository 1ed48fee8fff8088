// The language compiler: reads MARLIX.LNG line by line, stores the text of
// every known name into that name's slot of the working text table, and
// writes MARLIX.LNX: the format stamp, then all 276 texts in slot order, each
// followed by a NUL byte.
#include "language/Language.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/CloseNames.h"
#include "common/Kinds.h"
#include "common/Registry.h"
#include "common/Utils.h"
#include "language/TextDirectives.h"
#include "report/Complaints.h"
#include "report/LongLines.h"
#include "platform/Platform.h"

namespace {

constexpr std::size_t kLookupKeyLength = kLanguageNameField - 1;
constexpr std::size_t kSpareBytes = 10;  // beyond the texts, never written

// The working text table of the run being compiled.
const char** WorkingTexts = nullptr;

// The source being read: its host path for messages, whether the run asks
// for warnings, and for each slot the line that last gave it a text (0: none).
const char* sourcePath = "";
bool warnings = false;
std::array<long long, kTextSlots> definedInLine;

bool suggest = false;  // RunOptions::suggest

void Complain(const char* problem, long long lineNumber, const char* name) {
  ComplainAboutLine(PlaceForm::Line, sourcePath, lineNumber, problem, name);
}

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

bool IsQuote(char c) { return c == '"' || c == '\''; }

// Warnings about a value before it is stored: a quote at its start that no
// quote closes is kept as part of the text.
void WarnAboutValue(long long lineNumber, const char* value) {
  std::size_t length = std::strlen(value);
  if (length > 1 && IsQuote(value[0]) && !IsQuote(value[length - 1])) {
    WarnAboutLine(sourcePath, lineNumber, "Text begins with a quote that does not end it (the quote is kept)", value);
  }
}

// Warnings about a text just stored into slot: a name given before, and
// printf directives other than the default text's.
void WarnAboutStoredText(long long lineNumber, int slot, const char* name) {
  if (definedInLine[slot] != 0) {
    std::string problem = "Language name defined twice (first in line " + std::to_string(definedInLine[slot]) + ")";
    WarnAboutLine(sourcePath, lineNumber, problem.c_str(), name);
  }
  definedInLine[slot] = lineNumber;
  TextDirectives expected = DirectivesOf(DefaultTextTable[slot]);
  TextDirectives given = DirectivesOf(WorkingTexts[slot]);
  if (expected.kinds != given.kinds) {
    std::string problem = "Format directives differ from the default text (" +
                          (expected.written.empty() ? "none" : expected.written) + " expected, " +
                          (given.written.empty() ? "none" : given.written) + " given)";
    WarnAboutLine(sourcePath, lineNumber, problem.c_str(), name);
  }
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
    std::string closest;
    if (suggest) {
      std::vector<std::string> names;
      for (const LanguageName& known : sortedNames) names.emplace_back(known.name);
      closest = ClosestName(name, names);
    }
    Complain("Unknown language", lineNumber,
             closest.empty() ? name : (std::string(name) + " (did you mean " + closest + "?)").c_str());
    return;
  }
  if (!hasValue) {
    Complain("Missing text", lineNumber, name);
    return;
  }
  ReplaceAll(value, "\\n", "\n");
  ReplaceAll(value, "\\r", "\r");
  if (warnings) WarnAboutValue(lineNumber, value);
  const int slot = SlotOfLanguageId(entry->id);
  if (StoreLanguageText(slot, value) != 0) {
    Complain("No memory for the text", lineNumber, name);
    MarkRunFailed();
  } else if (warnings) {
    WarnAboutStoredText(lineNumber, slot, name);
  }
}

// Reads the whole source; false when it could not be read to its end.
bool ReadSource(InputFile* source) {
  char line[kLanguageLineBufferSize];
  long long lineNumber = 0;
  LongLineWatch longLines;
  while (std::size_t stored = ReadLine(source, line, sizeof line)) {
    ++lineNumber;
    WatchLongLine(longLines, warnings, sourcePath, lineNumber, line, stored, sizeof line);
    HandleLine(line, lineNumber);
  }
  FlushWarnings();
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

// What --verbose says the compiled file holds.
std::string Contents() {
  int fromSource = 0;
  for (int slot = 0; slot < kTextSlots; ++slot) fromSource += WorkingTexts[slot] != DefaultTextTable[slot] ? 1 : 0;
  return std::to_string(kTextSlots) + " texts, " + std::to_string(fromSource) + " of them from the source";
}

// Writes the compiled file at outputPath (named shownName in messages) from
// the working text table; an old file stays untouched unless the new one is
// complete.
void WriteCompiledFile(const char* outputPath, const char* shownName) {
  std::size_t total = TextsSize();
  if (total >= kLanguageTextLimit) {
    ReportFailure("Language texts too long: %zu bytes with terminators, the limit is %zu; %s not written", total,
                  kLanguageTextLimit - 1, shownName);
    return;
  }
  OutputFile* output = CreateOutput(outputPath, OutputMode::Binary);
  if (output == nullptr) return;
  auto* block = static_cast<char*>(std::calloc(total + kSpareBytes, 1));
  if (block == nullptr) {
    DiscardOutput(output);
    ReportFailure("Not enough memory to write %s", shownName);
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
  if (CommitOutput(output)) ReportCompiledFile(outputPath, Contents());
}

// The language step on one source: the texts of sourcePath (a DOS path)
// into the compiled file at outputPath.
void CompileSource(const RunContext& run, const char* sourcePathGiven, const char* outputPath,
                   const char* shownName) {
  WorkingTexts = run.texts;
  warnings = run.options.warnings;
  suggest = run.options.suggest;
  PrintHeading("\nProcessing Language Definitions.");
  SortNames();
  InputFile* source = OpenInput(sourcePathGiven, InputMode::Text);
  if (source == nullptr) return;
  sourcePath = InputName(source);
  definedInLine.fill(0);
  bool complete = ReadSource(source);
  CloseInput(source);
  sourcePath = "";
  if (complete) WriteCompiledFile(outputPath, shownName);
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
  // A slot holds its default or the one text stored for it. A text stored
  // earlier gives its place in the registry to the new one and is freed (the
  // last definition wins anyway), so the registry holds at most one text a
  // slot and a source of any length takes time in proportion to its lines.
  char* previous = const_cast<char*>(WorkingTexts[slot]);
  if (previous != DefaultTextTable[slot]) {
    AllocRegistry(RegReplace, copy, previous);
    std::free(previous);
  } else if (AllocRegistry(RegAdd, copy) != 0) {
    std::free(copy);  // a copy that is not registered would never be freed
    return 1;
  }
  WorkingTexts[slot] = copy;
  return 0;
}

void CompileLanguage(const RunContext& run) {
  // HomePath's buffer is overwritten by the next call: keep a copy.
  const KindEntry& kind = EntryOf(FileKind::Language);
  const std::string compiledName = HomeCompiledPattern(kind);
  const std::string source = HomePath(run.homeDirectory, HomeSourcePattern(kind).c_str());
  const std::string output = HomePath(run.homeDirectory, compiledName.c_str());
  CompileSource(run, source.c_str(), output.c_str(), compiledName.c_str());
}

void CompileLanguageFile(const RunContext& run, const char* sourcePath, const char* outputPath) {
  const std::string shown = std::strcmp(outputPath, kStandardOutputPath) == 0
                                ? std::string("standard output")
                                : VisibleName(SplitPath(outputPath).name + SplitPath(outputPath).extension);
  CompileSource(run, sourcePath, outputPath, shown.c_str());
}
