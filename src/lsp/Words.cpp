// Words at a position, the catalogues by name, and the closest names.
#include "lsp/Words.h"

#include <algorithm>
#include <cctype>

#include "common/CloseNames.h"
#include "common/Utils.h"
#include "lsp/Documents.h"

namespace {

bool IsBlankByte(char c) { return IsWhiteSpace(static_cast<unsigned char>(c)); }

// Works byte by byte and folds only ASCII letters, so names that differ in the case of an accented
// letter do not match.
bool SameFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldAsciiLetter(static_cast<unsigned char>(a[i])) != FoldAsciiLetter(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

}  // namespace

WordSpan WordAt(std::string_view line, std::size_t column) {
  // A column past the line's end counts as the end, which keeps the indexing below within the
  // line.
  column = std::min(column, line.size());
  // Both ends start at column and walk outward to the nearest blanks. In "ab cd", column 2 gives 0
  // to 2, the word just finished; between two blanks neither end moves.
  WordSpan span{column, column};
  while (span.start > 0 && !IsBlankByte(line[span.start - 1])) --span.start;
  while (span.end < line.size() && !IsBlankByte(line[span.end])) ++span.end;
  return span;
}

int WordIndexAt(std::string_view line, std::size_t column) {
  column = std::min(column, line.size());
  const std::size_t start = WordAt(line, column).start;
  int words = 0;
  for (std::size_t i = 0; i < start; ++i) {
    // Counts the words' first bytes: a non-blank at the line's start or after a blank. In "ab cd
    // ef", column 4 lies in the word that starts at 3, so only "ab" counts and the result is 1.
    if (!IsBlankByte(line[i]) && (i == 0 || IsBlankByte(line[i - 1]))) ++words;
  }
  return words;
}

// The result is a view into line and lives no longer than its bytes; the quick fixes rely on this
// view only while the document stands unchanged.
std::string_view WordNumber(std::string_view line, int n) {
  std::size_t at = 0;
  for (int i = 0;; ++i) {
    while (at < line.size() && IsBlankByte(line[at])) ++at;
    // Tested after the blanks are skipped, so blanks at the line's end make no further word.
    if (at >= line.size()) return {};
    std::size_t end = at;
    while (end < line.size() && !IsBlankByte(line[end])) ++end;
    if (i == n) return line.substr(at, end - at);
    at = end;
  }
}

const LanguageName* FindLanguageName(std::string_view name) {
  for (const LanguageName& entry : LanguageNameTable) {
    if (SameFolded(entry.name, name)) return &entry;
  }
  return nullptr;
}

const KeyboardEntry* FindKeyboardName(std::string_view name) {
  for (const KeyboardEntry& entry : KeyboardCatalogue) {
    if (SameFolded(entry.name, name)) return &entry;
  }
  return nullptr;
}

const char* CommandArea(const KeyboardEntry& entry) {
  switch (entry.group) {
    case kArea: return "Area";
    case kEdit: return "Edit";
    case kGeneral: return "General";
    case kList: return "List";
    case kNode: return "Node";
    case kRead: return "Read";
    case kFile: return "File";
    default: return "";
  }
}

// Line ends are escaped while the text is still code page 437, and only then is it converted.
// Quotes and backslashes in the text stay as they are.
std::string QuotedText(const char* text) {
  std::string shown;
  for (const char* at = text; *at != '\0'; ++at) {
    if (*at == '\n') {
      shown += "\\n";
    } else if (*at == '\r') {
      shown += "\\r";
    } else {
      shown += *at;
    }
  }
  std::string quoted(1, '"');  // appended, not "\"" + ...: GCC 12 warns of an overlap there (-Wrestrict)
  quoted += Utf8FromCp437(shown);
  quoted += '"';
  return quoted;
}

std::vector<std::string> ClosestNames(std::string_view word, const std::vector<std::string>& candidates, std::size_t count) {
  // The one velquist's "did you mean" names first, then any as close.
  const std::string closest = ClosestName(word, candidates);
  if (closest.empty()) return {};
  // The closest name's distance sets the mark for the others: if it is 1 edit away, names 2 away
  // are left out even when there is room.
  const std::size_t edits = EditsBetween(word, closest);
  // Must stay first, since CodeActionsFor marks the first name as the preferred fix.
  std::vector<std::string> names{closest};
  for (const std::string& name : candidates) {
    if (names.size() >= count) break;
    if (name != closest && EditsBetween(word, name) == edits) names.push_back(name);
  }
  return names;
}

std::vector<std::string> LanguageNames() {
  std::vector<std::string> names;
  for (const LanguageName& entry : LanguageNameTable) names.emplace_back(entry.name);
  return names;
}

std::vector<std::string> CommandNames() {
  std::vector<std::string> names;
  for (const KeyboardEntry& entry : KeyboardCatalogue) {
    // Commands have a group other than 0; the macro marker is let in by its code, as its group
    // does not show it to be a command.
    if (entry.group != 0 || entry.code == kMacroMarker) names.emplace_back(entry.name);
  }
  return names;
}

std::vector<std::string> KeyNames() {
  std::vector<std::string> names;
  for (const KeyboardEntry& entry : KeyboardCatalogue) {
    if (entry.group == 0) names.emplace_back(entry.name);
  }
  return names;
}
