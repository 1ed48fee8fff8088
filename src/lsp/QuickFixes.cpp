// Quick fixes: a language name, a command or a key name that the compiler
// did not know, replaced by one of the closest names of its catalogue.
#include "lsp/Check.h"
#include "lsp/Features.h"
#include "lsp/Words.h"

namespace {

// The names that may stand where the report's word stands; empty for a
// report that no name can mend.
std::vector<std::string> CandidatesFor(const LspDocument& document, const LspReport& report) {
  if (report.line == 0) return {};
  if (document.kind->id == FileKind::Language && report.code == "Unknown language") return LanguageNames();
  if (document.kind->id != FileKind::Keyboard) return {};
  if (report.code == "Unknown key name, taken as the key of its first character") return KeyNames();
  if (report.code != "Invalid command") return {};
  // A macro item may be any name of the catalogue; a binding's command a command.
  const std::string_view line = DocumentLine(document.bytes, report.documentLine);
  const KeyboardEntry* second = FindKeyboardName(WordNumber(line, 1));
  const bool macroItem = second != nullptr && second->code == kMacroMarker && second->group == 0 &&
                         report.startColumn > static_cast<int>(line.find(WordNumber(line, 1)));
  std::vector<std::string> names = CommandNames();
  if (macroItem) {
    std::vector<std::string> keys = KeyNames();
    names.insert(names.end(), keys.begin(), keys.end());
  }
  return names;
}

}  // namespace

Json CodeActionsFor(const LspDocument& document, const std::string& uri, int firstLine, int lastLine) {
  Json actions = Json::array();
  for (const LspReport& report : document.reports) {
    if (report.documentLine < firstLine || report.documentLine > lastLine) continue;
    const std::vector<std::string> candidates = CandidatesFor(document, report);
    if (candidates.empty()) continue;
    const std::string_view line = DocumentLine(document.bytes, report.documentLine);
    const std::size_t end = std::min<std::size_t>(static_cast<std::size_t>(report.endColumn), line.size());
    const std::size_t start = std::min<std::size_t>(static_cast<std::size_t>(report.startColumn), end);
    const std::string_view word = line.substr(start, end - start);
    bool first = true;
    for (const std::string& name : ClosestNames(word, candidates)) {
      Json edit{{"range", RangeJson(report.documentLine, static_cast<int>(start), report.documentLine, static_cast<int>(end))},
                {"newText", name}};
      actions.push_back({{"title", "Replace " + Utf8FromCp437(word) + " with " + name},
                         {"kind", "quickfix"},
                         {"diagnostics", Json::array({DiagnosticJson(report)})},
                         {"isPreferred", first},
                         {"edit", {{"changes", {{uri, Json::array({edit})}}}}}});
      first = false;
    }
  }
  return actions;
}
