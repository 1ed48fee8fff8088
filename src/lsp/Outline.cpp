// The outline: the groups and templates of a random source, the blocks of a
// help source, each from its first line to the line before the next.
#include <cctype>

#include "common/Utils.h"
#include "help/HelpFile.h"
#include "lsp/Features.h"

namespace {

// The protocol's kinds of symbol.
constexpr int kSymbolModule = 2;
constexpr int kSymbolClass = 5;
constexpr int kSymbolInterface = 11;

struct Symbol {
  std::string name;
  std::string detail;
  int kind;
  int line;
  int lastLine;
  int width;
};

Json SymbolsJson(std::vector<Symbol>& symbols, const std::vector<std::string_view>& lines) {
  Json result = Json::array();
  for (std::size_t i = 0; i < symbols.size(); ++i) {
    Symbol& symbol = symbols[i];
    if (symbol.lastLine < 0) symbol.lastLine = i + 1 < symbols.size() ? symbols[i + 1].line - 1 : static_cast<int>(lines.size()) - 1;
    if (symbol.lastLine < symbol.line) symbol.lastLine = symbol.line;
    const int lastWidth = static_cast<int>(lines[static_cast<std::size_t>(symbol.lastLine)].size());
    result.push_back({{"name", symbol.name.empty() ? std::string("(no name)") : Utf8FromCp437(symbol.name)},
                      {"detail", symbol.detail},
                      {"kind", symbol.kind},
                      {"range", RangeJson(symbol.line, 0, symbol.lastLine, lastWidth)},
                      {"selectionRange", RangeJson(symbol.line, 0, symbol.line, symbol.width)}});
  }
  return result;
}

std::string_view Trimmed(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && IsWhiteSpace(static_cast<unsigned char>(text[start]))) ++start;
  std::size_t end = text.size();
  while (end > start && IsWhiteSpace(static_cast<unsigned char>(text[end - 1]))) --end;
  return text.substr(start, end - start);
}

// The kinds of random source line: comments, blanks, items (a marker first),
// assignments (an "=" anywhere, a "{" opening a block of name lists up to a
// line with "}"), and headings, which start groups.
std::vector<Symbol> RandomGroups(const std::vector<std::string_view>& lines) {
  std::vector<Symbol> groups;
  bool inBlock = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = lines[i].substr(0, lines[i].find('\0'));
    std::string_view content = Trimmed(line);
    if (content.empty() || content[0] == ';') continue;
    if (inBlock) {
      if (content.find('}') != std::string_view::npos) inBlock = false;
      continue;
    }
    if (std::string_view("-*#$=+").find(content[0]) != std::string_view::npos) continue;
    if (std::size_t equals = content.find('='); equals != std::string_view::npos) {
      inBlock = content.find('{', equals) != std::string_view::npos;
      continue;
    }
    const bool isTemplate = content.find(':') != std::string_view::npos;
    groups.push_back({std::string(content), isTemplate ? "template" : "group", isTemplate ? kSymbolInterface : kSymbolClass,
                      static_cast<int>(i), -1, static_cast<int>(line.size())});
  }
  return groups;
}

// Help blocks: a start line ("*B number, title") up to its end line, or up
// to the line before the next start line.
std::vector<Symbol> HelpBlocks(const std::vector<std::string_view>& lines) {
  std::vector<Symbol> blocks;
  bool open = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i].substr(0, kHelpLineBufferSize - 1);
    if (IsStartLine(line.data(), line.size())) {
      if (open) blocks.back().lastLine = static_cast<int>(i) - 1;
      char title[kHelpTitleLength + 1];
      ParseBlockTitle(line.data(), line.size(), title);
      const long long number = ParseDecimal(std::string(line.substr(3)).c_str());
      std::string name = std::to_string(static_cast<std::uint16_t>(number));
      if (title[0] != '\0') name.append(" ").append(title);
      blocks.push_back({name, "help block", kSymbolModule, static_cast<int>(i), -1, static_cast<int>(line.size())});
      open = true;
    } else if (open && IsEndLine(line.data(), line.size())) {
      blocks.back().lastLine = static_cast<int>(i);
      open = false;
    }
  }
  if (open) blocks.back().lastLine = static_cast<int>(lines.size()) - 1;
  return blocks;
}

}  // namespace

Json SymbolsOf(const LspDocument& document) {
  const std::vector<std::string_view> lines = DocumentLines(document.bytes);
  std::vector<Symbol> symbols;
  if (document.kind->id == FileKind::Random) symbols = RandomGroups(lines);
  if (document.kind->id == FileKind::Help) symbols = HelpBlocks(lines);
  return SymbolsJson(symbols, lines);
}
