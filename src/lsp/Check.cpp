// The check of an open document: its bytes served to the compiler step from
// memory, the reports kept, then placed by the compiler's own line counting
// (a line longer than the step's line buffer is counted in pieces).
#include "lsp/Check.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "driver/Driver.h"
#include "report/Complaints.h"
#include "platform/RunHost.h"

namespace {

// Where a counted line of the compiler stands in the document.
struct PiecePlace {
  int documentLine = 0;
  std::size_t column = 0;  // of its first byte on that line
  std::size_t length = 0;  // its bytes on that line, the line feed not counted
};

// The places of the counted lines wanted, found as the line reader counts:
// DOS text drops CR bytes (which take no room) and ends at a Ctrl-Z; a piece
// ends after its line feed or after lineLimit bytes delivered.
std::map<long long, PiecePlace> PlacePieces(std::string_view bytes, const LspKind& kind, const std::set<long long>& wanted) {
  std::map<long long, PiecePlace> places;
  if (wanted.empty()) return places;
  const bool text = kind.mode == InputMode::Text;
  long long counted = 0;
  int documentLine = 0;
  std::size_t column = 0;
  for (std::size_t at = 0; at < bytes.size() && counted < *wanted.rbegin();) {
    PiecePlace place{documentLine, column, 0};
    ++counted;
    std::size_t delivered = 0;
    bool lineFeed = false;
    while (at < bytes.size()) {
      auto byte = static_cast<unsigned char>(bytes[at]);
      if (text && byte == 0x1A) {
        at = bytes.size();
        break;
      }
      ++at;
      if (byte == '\n') {
        lineFeed = true;
        break;
      }
      ++column;
      ++place.length;
      if (text && byte == '\r') continue;
      if (++delivered == kind.lineLimit) break;
    }
    if (wanted.count(counted) != 0) places[counted] = place;
    if (lineFeed) {
      ++documentLine;
      column = 0;
    }
  }
  return places;
}

bool IsSpace(char c) { return c == ' ' || (c >= 9 && c <= 13); }

// The columns of text in piece: its first occurrence that begins a word,
// else its first anywhere; a keyboard word, which the compiler cuts to 19
// characters, runs on to the end of the word. The whole piece (from its first
// character that is no blank) when text is empty or not there.
void PlaceText(std::string_view piece, const std::string& text, bool wholeWord, std::size_t& start, std::size_t& end) {
  std::size_t found = std::string_view::npos;
  if (!text.empty()) {
    for (std::size_t at = piece.find(text); at != std::string_view::npos; at = piece.find(text, at + 1)) {
      if (at == 0 || IsSpace(piece[at - 1])) {
        found = at;
        break;
      }
      if (found == std::string_view::npos) found = at;
    }
  }
  if (found == std::string_view::npos) {
    start = 0;
    while (start < piece.size() && IsSpace(piece[start])) ++start;
    end = piece.size();
    while (end > start && IsSpace(piece[end - 1])) --end;
    if (start == end) start = 0, end = piece.size();
    return;
  }
  start = found;
  end = found + text.size();
  if (wholeWord && text.find_first_of(" \t") == std::string::npos) {
    while (end < piece.size() && !IsSpace(piece[end])) ++end;
  }
}

// The word a message names, without the " (did you mean NAME?)" that
// follows an unknown one.
std::string WithoutSuggestion(const std::string& text) {
  const std::size_t hint = text.rfind(" (did you mean ");
  return hint != std::string::npos && text.back() == ')' ? text.substr(0, hint) : text;
}

// The warning's name: its problem with each number made N, so that one kind
// of warning has one code wherever it stands.
std::string CodeOf(const std::string& problem) {
  std::string code;
  for (std::size_t i = 0; i < problem.size(); ++i) {
    if (std::isdigit(static_cast<unsigned char>(problem[i]))) {
      if (code.empty() || code.back() != 'N' || i == 0 || !std::isdigit(static_cast<unsigned char>(problem[i - 1]))) code += 'N';
      continue;
    }
    code += problem[i];
  }
  return code;
}

// The source's name as the compiler is given it: its kind's extension, so
// the step takes it whatever the client calls the document.
std::string SourceName(const LspKind& kind) { return std::string("SOURCE") + EntryOf(kind.id).source; }

}  // namespace

void CheckDocument(LspDocument& document) {
  document.reports.clear();
  const LspKind& kind = *document.kind;
  const std::string source = SourceName(kind);
  const std::string output = ReplaceExtension(source.c_str(), EntryOf(kind.id).compiled);
  RunOptions options;
  options.check = true;
  options.warnings = true;
  options.quiet = true;
  options.suggest = true;  // the messages of velquist FILE, "did you mean" and all
  ConsoleCaptureBegin();
  SetUpRun(nullptr, options);
  KeepReports(true);
  BeginMemorySource(source.c_str(), document.bytes.data(), document.bytes.size());
  kind.compile(CurrentRun(), source.c_str(), output.c_str());
  EndReports();
  EndMemorySource();
  std::vector<KeptReport> kept = TakeKeptReports();
  const std::size_t dropped = KeptReportsDropped();
  KeepReports(false);
  ReleaseRun();
  ConsoleCaptureEnd();

  // The order of the --messages=gnu lines: by line, those of one line as
  // they came.
  std::stable_sort(kept.begin(), kept.end(), [](const KeptReport& a, const KeptReport& b) { return a.line < b.line; });
  std::set<long long> lines;
  for (const KeptReport& report : kept) {
    if (report.line > 0) lines.insert(report.line);
  }
  const std::map<long long, PiecePlace> places = PlacePieces(document.bytes, kind, lines);
  std::vector<std::string_view> documentLines;
  if (!places.empty()) documentLines = DocumentLines(document.bytes);
  for (const KeptReport& one : kept) {
    LspReport report;
    report.line = one.line;
    report.warning = one.warning;
    report.message = Utf8FromCp437(one.message);
    report.code = CodeOf(one.problem);
    report.text = one.text;
    auto place = places.find(one.line);
    if (place != places.end() && place->second.documentLine < static_cast<int>(documentLines.size())) {
      std::string_view line = documentLines[place->second.documentLine];
      std::string_view piece = line.substr(std::min(place->second.column, line.size()), place->second.length);
      std::size_t start = 0;
      std::size_t end = 0;
      PlaceText(piece, WithoutSuggestion(one.text), kind.id == FileKind::Keyboard, start, end);
      report.documentLine = place->second.documentLine;
      report.startColumn = static_cast<int>(place->second.column + start);
      report.endColumn = static_cast<int>(place->second.column + end);
    }
    document.reports.push_back(std::move(report));
  }
  if (dropped > 0) {
    LspReport more;
    more.warning = true;
    more.message = std::to_string(dropped) + " more complaints and warnings not shown (only the first " +
                   std::to_string(kReportsKept) + " are)";
    more.code = "more not shown";
    document.reports.push_back(std::move(more));
  }
}

Json DiagnosticJson(const LspReport& report) {
  Json diagnostic{
      {"range", RangeJson(report.documentLine, report.startColumn, report.documentLine, report.endColumn)},
      {"severity", report.warning ? 2 : 1},
      {"source", "velquist"},
      {"message", report.message},
  };
  if (!report.code.empty()) diagnostic["code"] = report.code;
  return diagnostic;
}
