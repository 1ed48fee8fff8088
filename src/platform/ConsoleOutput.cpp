// The console's part that is the same on every host: formatted text, single
// lines on standard error set apart from an open console line, the capture
// of both for tests, and file names shown safely. Each host shows the bytes
// (ConsoleHost.h).
#include <cstdio>
#include <string>

#include "platform/ConsoleHost.h"
#include "platform/Platform.h"

namespace {

bool capturing = false;
std::string captured;
std::string capturedErrors;
bool midLine = false;  // the console's last line is open: its last byte was no line feed

void Emit(const std::string& bytes) {
  if (!bytes.empty()) midLine = bytes.back() != '\n';
  if (capturing) {
    captured += bytes;
  } else {
    ShowOnOutput(bytes);
  }
}

}  // namespace

std::string FormattedText(const char* format, va_list arguments) {
  va_list copy;
  va_copy(copy, arguments);
  int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (length <= 0) return {};
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, arguments);
  text.resize(static_cast<std::size_t>(length));
  return text;
}

bool ConsoleCapturing() { return capturing; }

void ConsolePrint(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  std::string text = FormattedText(format, arguments);
  va_end(arguments);
  if (!text.empty()) Emit(text);
}

void ConsoleFlush() { std::fflush(stdout); }

void ConsoleErrorLine(const std::string& line) {
  if (capturing) {
    capturedErrors += line + "\n";
    return;
  }
  // Console messages end without a line feed. Where both streams meet, the
  // line goes on a line of its own, so a reader of the merged text finds it
  // at the start of a line.
  std::fflush(stdout);
  std::string bytes;
  if (midLine && ErrorsShareOutput()) {
    bytes.push_back('\n');
    midLine = false;  // the shared file's line has been ended
  }
  bytes += line;
  bytes += '\n';
  ShowOnError(bytes);
}

void ConsoleEndLine() {
  if (midLine) Emit("\n");
}

std::string VisibleName(const std::string& name) {
  if (capturing || !OutputIsTerminal()) return name;
  return ControlsMadeVisible(name);
}

void ConsoleCaptureBegin() {
  midLine = false;
  capturing = true;
  captured.clear();
  capturedErrors.clear();
}

std::string ConsoleCaptureEnd() {
  capturing = false;
  midLine = false;
  return std::move(captured);
}

std::string ConsoleCapturedErrors() { return capturedErrors; }
