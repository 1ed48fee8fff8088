// The reports of a run: complaints, warnings and failures on the console,
// their "FILE:LINE: message" copies on standard error, and whether anything
// was reported at all.
#include "report/Complaints.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/ConsoleHost.h"
#include "platform/HeldOutputs.h"
#include "platform/HostFiles.h"
#include "platform/Platform.h"

namespace {

struct HeldWarning {
  std::string path;
  long long line;
  std::string problem;
  std::string text;
};

MessageForm messageForm = MessageForm::Console;
// ReportOnStandardErrorAs: the program whose messages go to standard error
// alone; null for velquist's console.
const char* errorsOnlyProgram = nullptr;
bool strict = false;
// Complaints and warnings of the source being read (BeginSourceReports).
std::size_t sourceProblems = 0;
bool upToDate = false;

// What the run did (RunSummary).
struct RunCounts {
  std::size_t sources = 0, written = 0, unchanged = 0, kept = 0, deleted = 0;
  std::size_t complaints = 0, warnings = 0, failures = 0;
};
RunCounts counts;

std::string Counted(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}
bool quiet = false;
bool verbose = false;
bool reported = false;
bool printedAny = false;  // by this module, on the console
std::string lastHeading;  // the heading printed last in this run
std::vector<HeldWarning> heldWarnings;
// The standard error copies (--messages=gnu) of the complaints and warnings
// of the sources being read, held back so that those of one source come in
// the order of their lines, complaints and warnings merged; a source that
// draws more than kCopiesHeld complaints has its copies written in sorted
// batches of that many.
struct HeldCopy {
  std::size_t source;  // the source's rank, in the order sources first drew a message
  long long line;
  std::string text;
};
constexpr std::size_t kCopiesHeld = 10000;
std::vector<HeldCopy> heldCopies;
std::map<std::string, std::size_t> copySources;
// How many warnings of each source are held, and how many beyond the first
// kWarningsKept of a source were only counted.
std::map<std::string, std::size_t> keptWarnings;
std::map<std::string, long long> droppedWarnings;

// The records of KeepReports, and how many beyond kReportsKept were only counted.
bool keepReports = false;
std::vector<KeptReport> keptReports;
std::size_t droppedReports = 0;

std::string WithText(const std::string& problem, const std::string& text);

void Keep(const std::string& path, long long line, bool warning, const std::string& problem, const std::string& text) {
  if (!keepReports) return;
  if (keptReports.size() >= kReportsKept) {
    ++droppedReports;
    return;
  }
  keptReports.push_back({path, line, warning, ControlsMadeVisible(WithText(problem, text)), problem, text});
}

std::string WithoutLineFeed(const char* text) {
  std::string result = text;
  if (!result.empty() && result.back() == '\n') result.pop_back();
  return result;
}

// The file's name as the console shows it: the last component of its path
// (a host path: slashes on POSIX, where a name never holds a backslash, and
// backslashes or slashes on Windows), its control characters made visible on
// a terminal.
std::string FileName(const std::string& path) {
  std::size_t slash = path.find_last_of("/\\");
  return VisibleName(slash == std::string::npos ? path : path.substr(slash + 1));
}

// A message on the console. Messages begin with a line feed; in a quiet run,
// which has no banner above its first message, that first line feed is left
// out so the output does not open with an empty line.
void Show(const std::string& message) {
  reported = true;
  if (keepReports) return;  // kept as records instead
  std::size_t skip = quiet && !printedAny && !message.empty() && message[0] == '\n' ? 1 : 0;
  printedAny = true;
  ConsolePrint("%s", message.c_str() + skip);
}

// A complaint or warning on the console, unless it goes to
// standard error in the form of --messages=gnu instead: there it is said
// once, where a compiler's diagnostics go, and never twice on a terminal
// that shows both streams. It counts as reported either way.
void ShowDiagnostic(const std::string& message) {
  if (messageForm == MessageForm::Gnu) {
    reported = true;
    return;
  }
  Show(message);
}

// A line for standard error is one line wherever it goes: every control
// character in it (of a file name, or of a source's text) is made visible.
void CopyToStandardError(const std::string& line) {
  if (messageForm == MessageForm::Gnu) ConsoleErrorLine(ControlsMadeVisible(line));
}

// "<problem>" followed by ": <text>" unless the text is empty.
std::string WithText(const std::string& problem, const std::string& text) {
  return text.empty() ? problem : problem + ": " + text;
}

// Writes the held copies, source by source, each source's in line order.
void WriteHeldCopies() {
  std::stable_sort(heldCopies.begin(), heldCopies.end(), [](const HeldCopy& a, const HeldCopy& b) {
    return a.source != b.source ? a.source < b.source : a.line < b.line;
  });
  for (const HeldCopy& copy : heldCopies) CopyToStandardError(copy.text);
  heldCopies.clear();
  copySources.clear();
}

void HoldCopy(const std::string& path, long long line, const std::string& text) {
  if (messageForm != MessageForm::Gnu) return;
  if (heldCopies.size() >= kCopiesHeld) WriteHeldCopies();
  auto [source, added] = copySources.try_emplace(path, copySources.size());
  heldCopies.push_back({source->second, line, path + ":" + std::to_string(line) + ": " + text});
}

// A message about the run: on the console, and as "velquist: <message>" on
// standard error with --messages=gnu. A failure must not pass unseen when the
// console is sent away (velquist HOME >/dev/null): it goes to standard error
// as well, unless both streams are one file and the console shows it already.
void ShowRunMessage(const std::string& message, bool failure) {
  if (errorsOnlyProgram != nullptr) {
    reported = true;
    ConsoleErrorLine(ControlsMadeVisible(std::string(errorsOnlyProgram) + ": " + message));
    return;
  }
  Show("\n  " + message);
  Keep("", 0, false, message, "");
  if (messageForm == MessageForm::Gnu || (failure && !ConsoleCapturing() && !ConsoleSharesErrors())) {
    ConsoleErrorLine(ControlsMadeVisible("velquist: " + message));
  }
}

// What became of a compiled file, as --verbose tells it.
std::string CompiledFileOutcome(bool unchanged) {
  if (LastCommitKeptOld()) return "not written (--strict: its source has complaints)";
  if (unchanged) return "unchanged";
  return CheckMode() ? "would be written" : "written";
}

}  // namespace

void SetUpReports(const RunOptions& options) {
  messageForm = options.messages;
  strict = options.strict;
  upToDate = options.upToDate;
  sourceProblems = 0;
  counts = {};
  quiet = options.quiet;
  verbose = options.verbose;
  reported = false;
  printedAny = false;
  lastHeading.clear();
  heldWarnings.clear();
  heldCopies.clear();
  copySources.clear();
  keptWarnings.clear();
  droppedWarnings.clear();
}

void ReportOnStandardErrorAs(const char* program) { errorsOnlyProgram = program; }

void BeginSourceReports() { sourceProblems = 0; }

void NoteSourceFound() { ++counts.sources; }
std::size_t SourcesFound() { return counts.sources; }
bool RunWouldChangeFiles() { return counts.written + counts.deleted > 0; }

std::string RunSummary() {
  const bool check = CheckMode();
  std::string summary = Counted(counts.sources, "source", "sources") + ", " +
                        Counted(counts.written, "file", "files") + (check ? " would be written" : " written");
  auto add = [&](std::size_t count, const std::string& what) {
    if (count > 0) summary += ", " + std::to_string(count) + " " + what;
  };
  add(counts.unchanged, "unchanged");
  add(counts.kept, "kept (--strict)");
  add(counts.deleted, check ? "would be deleted" : "deleted");
  if (counts.complaints > 0) summary += ", " + Counted(counts.complaints, "complaint", "complaints");
  if (counts.warnings > 0) summary += ", " + Counted(counts.warnings, "warning", "warnings");
  if (counts.failures > 0) summary += ", " + Counted(counts.failures, "failure", "failures");
  return summary;
}
bool StrictKeepsOldOutputs() { return strict && sourceProblems > 0; }

// Sources given one by one print their step's heading once, as a home run
// does: a heading is not printed again right after itself.
void PrintHeading(const char* heading) {
  if (quiet || lastHeading == heading) return;
  lastHeading = heading;
  ConsolePrint("%s", heading);
}

void ComplainAboutLine(PlaceForm form, const char* path, long long line, const char* problem, const char* text) {
  ++sourceProblems;
  ++counts.complaints;
  const std::string shown = WithoutLineFeed(text);
  const std::string number = std::to_string(line);
  std::string place = " in line " + number;
  // A quiet run has no headings that would tell whose line it is.
  if (form == PlaceForm::LineOfFile || quiet) place += " of " + FileName(path);
  ShowDiagnostic("\n  " + std::string(problem) + place + ": " + shown);
  HoldCopy(path, line, WithText(problem, shown));
  Keep(path, line, false, problem, shown);
}

void WarnAboutLine(const char* path, long long line, const char* problem, const char* text) {
  // Only the first warnings of a source are kept, so that a source with a
  // warning on each of millions of lines cannot fill the memory.
  ++sourceProblems;
  ++counts.warnings;
  std::size_t& kept = keptWarnings[path];
  if (kept >= kWarningsKept) {
    ++droppedWarnings[path];
    return;
  }
  ++kept;
  heldWarnings.push_back({path, line, problem, WithoutLineFeed(text)});
  HoldCopy(path, line, "warning: " + WithText(problem, heldWarnings.back().text));
  Keep(path, line, true, problem, heldWarnings.back().text);
}

void FlushWarnings() {
  WriteHeldCopies();
  std::stable_sort(heldWarnings.begin(), heldWarnings.end(),
                   [](const HeldWarning& a, const HeldWarning& b) { return a.line < b.line; });
  for (const HeldWarning& warning : heldWarnings) {
    ShowDiagnostic("\n  Warning in line " + std::to_string(warning.line) + " of " + FileName(warning.path) + ": " +
         WithText(warning.problem, warning.text));
  }
  for (const auto& [path, count] : droppedWarnings) {
    const std::string more = std::to_string(count) + " more warning" + (count == 1 ? "" : "s") +
                             " not shown (only the first " + std::to_string(kWarningsKept) + " are kept)";
    ShowDiagnostic("\n  Warning: " + FileName(path) + ": " + more);
    CopyToStandardError(path + ": warning: " + more);
    Keep(path, 0, true, more, "");
  }
  heldWarnings.clear();
  keptWarnings.clear();
  droppedWarnings.clear();
}

void ReportFailure(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  ShowRunMessage(FormattedText(format, arguments), true);
  va_end(arguments);
  ++counts.failures;
  MarkRunFailed();
}

void ReportCaution(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  ShowRunMessage(FormattedText(format, arguments), false);
  va_end(arguments);
}

void ReportNotice(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const std::string message = FormattedText(format, arguments);
  va_end(arguments);
  if (quiet || errorsOnlyProgram != nullptr) {
    // A quiet run has no console to spare for it, but a run that waits must
    // not look hung.
    ConsoleErrorLine(ControlsMadeVisible(std::string(errorsOnlyProgram != nullptr ? errorsOnlyProgram : "velquist") +
                                         ": " + message));
    return;
  }
  const bool wasReported = reported;
  Show("\n  " + message);
  reported = wasReported;
  ConsoleFlush();
}

// A line of --verbose: shown like a message, but no report.
void ShowVerbose(const std::string& message) {
  const bool wasReported = reported;
  Show(message);
  reported = wasReported;
}

void ReportCompiledFile(const char* dosPath, const std::string& contents) {
  const bool unchanged = LastCommitUnchanged();
  if (LastCommitKeptOld()) {
    ++counts.kept;
  } else if (unchanged) {
    ++counts.unchanged;
  } else {
    ++counts.written;
    if (upToDate && !verbose) {
      const std::string shown = VisibleName(HostPath(dosPath));
      ShowVerbose("\n  " + shown + ": would be written");
    }
  }
  if (!verbose) return;
  const std::string name = std::strcmp(dosPath, kStandardOutputPath) == 0 ? "standard output" : FileName(HostPath(dosPath));
  const std::string line = "\n  " + name + ": " + contents + ", " + CompiledFileOutcome(LastCommitUnchanged());
  if (LastCommitHeld()) {
    DeferVerboseLine(line);  // said once the file is in place
  } else {
    ShowVerbose(line);
  }
}

void ReportDeletedFile(const std::string& hostPath) {
  ++counts.deleted;
  if (upToDate && !verbose) ShowVerbose("\n  " + VisibleName(hostPath) + ": would be deleted");
  if (verbose) ShowVerbose("\n  " + FileName(hostPath) + (CheckMode() ? ": would be deleted" : ": deleted"));
}

void KeepReports(bool on) {
  keepReports = on;
  keptReports.clear();
  droppedReports = 0;
}

std::vector<KeptReport> TakeKeptReports() { return std::exchange(keptReports, {}); }
std::size_t KeptReportsDropped() { return droppedReports; }

bool AnythingReported() { return reported; }

void EndReports() {
  FlushWarnings();
  if (quiet && printedAny) ConsoleEndLine();
}
