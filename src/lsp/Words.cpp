// Words at a position, the catalogues by name, and the closest names.
#include "lsp/Words.h"

#include <algorithm>
#include <cctype>

#include "common/Utils.h"
#include "lsp/Documents.h"

namespace {

bool IsBlankByte(char c) { return IsWhiteSpace(static_cast<unsigned char>(c)); }

bool SameFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldAsciiLetter(static_cast<unsigned char>(a[i])) != FoldAsciiLetter(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// Edits (insertions, deletions, changes, swaps of neighbours) from a to b,
// letters folded; above limit as soon as it is sure to be.
std::size_t EditDistance(std::string_view a, std::string_view b, std::size_t limit) {
  if ((a.size() > b.size() ? a.size() - b.size() : b.size() - a.size()) > limit) return limit + 1;
  auto fold = [](char c) { return FoldAsciiLetter(static_cast<unsigned char>(c)); };
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      std::size_t change = fold(a[i - 1]) == fold(b[j - 1]) ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      if (i > 1 && j > 1 && fold(a[i - 1]) == fold(b[j - 2]) && fold(a[i - 2]) == fold(b[j - 1])) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

}  // namespace

WordSpan WordAt(std::string_view line, std::size_t column) {
  column = std::min(column, line.size());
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
    if (!IsBlankByte(line[i]) && (i == 0 || IsBlankByte(line[i - 1]))) ++words;
  }
  return words;
}

std::string_view WordNumber(std::string_view line, int n) {
  std::size_t at = 0;
  for (int i = 0;; ++i) {
    while (at < line.size() && IsBlankByte(line[at])) ++at;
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
  const std::size_t limit = std::clamp<std::size_t>(word.size() / 3, 1, 3);
  std::vector<std::pair<std::size_t, std::string>> near;
  for (const std::string& name : candidates) {
    std::size_t distance = EditDistance(word, name, limit);
    if (distance <= limit && !SameFolded(word, name)) near.emplace_back(distance, name);
  }
  std::stable_sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> names;
  for (std::size_t i = 0; i < near.size() && i < count; ++i) names.push_back(near[i].second);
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
