// The reports of a run: complaints, warnings and failures on the console,
// their "FILE:LINE: message" copies on standard error, and whether anything
// was reported at all.
#include "platform/Complaints.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/ConsoleHost.h"
#include "platform/Platform.h"

namespace {

struct HeldWarning {
  std::string path;
  long long line;
  std::string problem;
  std::string text;
};

MessageForm messageForm = MessageForm::Console;
bool quiet = false;
bool reported = false;
bool printedAny = false;  // by this module, on the console
std::vector<HeldWarning> heldWarnings;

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
  std::size_t skip = quiet && !printedAny && !message.empty() && message[0] == '\n' ? 1 : 0;
  printedAny = true;
  reported = true;
  ConsolePrint("%s", message.c_str() + skip);
}

void CopyToStandardError(const std::string& line) {
  if (messageForm == MessageForm::Gnu) ConsoleErrorLine(line);
}

// "<problem>" followed by ": <text>" unless the text is empty.
std::string WithText(const std::string& problem, const std::string& text) {
  return text.empty() ? problem : problem + ": " + text;
}

// A message about the run: on the console, and copied to standard error.
void ShowRunMessage(const std::string& message) {
  Show("\n  " + message);
  CopyToStandardError("velquist: " + message);
}

}  // namespace

void SetUpReports(const RunOptions& options) {
  messageForm = options.messages;
  quiet = options.quiet;
  reported = false;
  printedAny = false;
  heldWarnings.clear();
}

void PrintHeading(const char* heading) {
  if (!quiet) ConsolePrint("%s", heading);
}

void ComplainAboutLine(PlaceForm form, const char* path, long long line, const char* problem, const char* text) {
  const std::string shown = WithoutLineFeed(text);
  const std::string number = std::to_string(line);
  std::string place = " in line " + number;
  if (form == PlaceForm::LineOfFile) place += " of " + FileName(path);
  Show("\n  " + std::string(problem) + place + ": " + shown);
  CopyToStandardError(ControlsMadeVisible(path) + ":" + number + ": " + WithText(problem, shown));
}

void WarnAboutLine(const char* path, long long line, const char* problem, const char* text) {
  heldWarnings.push_back({path, line, problem, WithoutLineFeed(text)});
}

void FlushWarnings() {
  std::stable_sort(heldWarnings.begin(), heldWarnings.end(),
                   [](const HeldWarning& a, const HeldWarning& b) { return a.line < b.line; });
  for (const HeldWarning& warning : heldWarnings) {
    const std::string number = std::to_string(warning.line);
    Show("\n  Warning: " + WithText(warning.problem + " in line " + number + " of " + FileName(warning.path),
                                    warning.text));
    CopyToStandardError(ControlsMadeVisible(warning.path) + ":" + number + ": warning: " +
                        WithText(warning.problem, warning.text));
  }
  heldWarnings.clear();
}

void ReportFailure(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  ShowRunMessage(FormattedText(format, arguments));
  va_end(arguments);
  MarkRunFailed();
}

void ReportCaution(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  ShowRunMessage(FormattedText(format, arguments));
  va_end(arguments);
}

void ReportNotice(const char* format, ...) {
  if (quiet) return;  // a quiet run that succeeds prints nothing
  va_list arguments;
  va_start(arguments, format);
  const std::string message = FormattedText(format, arguments);
  va_end(arguments);
  const bool wasReported = reported;
  Show("\n  " + message);
  reported = wasReported;
  ConsoleFlush();
}

bool AnythingReported() { return reported; }

void EndReports() {
  FlushWarnings();
  if (quiet && printedAny) ConsoleEndLine();
}
