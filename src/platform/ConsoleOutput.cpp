// The console's part that is the same on every host: formatted text, single
// lines on standard error set apart from an open console line, the capture
// of both for tests, the forms a stream may be given the CP437 text in, and
// file names shown safely (their control characters made visible, so that a
// name can never break or forge a line). Each host shows the bytes
// (ConsoleHost.h).
#include <cstdio>
#include <string>

#include "common/Cp437.h"
#include "platform/ConsoleHost.h"
#include "platform/HostFiles.h"
#include "platform/Platform.h"
#include "platform/RunHost.h"

namespace {

ConsoleCharset chosenCharset = ConsoleCharset::Automatic;
bool capturing = false;
bool onStandardError = false;  // the console goes to standard error (-o -)
std::string captured;
std::string capturedErrors;
bool midLine = false;  // the console's last line is open: its last byte was no line feed

void Emit(const std::string& bytes) {
  if (!bytes.empty()) midLine = bytes.back() != '\n';
  if (capturing) {
    captured += bytes;
  } else if (onStandardError) {
    ShowOnError(bytes);
  } else {
    ShowOnOutput(bytes);
  }
}

// A CP437 byte from 128 up where only ASCII is safe (a terminal whose
// character set is unknown: bytes 128 to 159 are C1 controls in the ISO 8859
// sets, 0x9B the control sequence introducer of many terminals, and in the C
// locale a UTF-8 terminal may read two bytes as one such control). The
// line-drawing characters keep their shape, everything else is a '?'.
char AsciiFor(unsigned char c) {
  if (c == 0xC4) return '-';               // single horizontal line
  if (c == 0xCD) return '=';               // double horizontal line
  if (c == 0xB3 || c == 0xBA) return '|';  // vertical lines
  if (c >= 0xB4 && c <= 0xDA) return '+';  // corners, tees and crossings
  return '?';
}

}  // namespace

void SetConsoleCharset(ConsoleCharset charset) { chosenCharset = charset; }
ConsoleCharset ChosenConsoleCharset() { return chosenCharset; }

void AppendByteEscape(std::string& out, unsigned char byte) {
  static const char kHex[] = "0123456789ABCDEF";
  out += "\\x";
  out.push_back(kHex[byte >> 4]);
  out.push_back(kHex[byte & 0xF]);
}

std::string InConsoleForm(const std::string& bytes, ConsoleForm form) {
  if (form == ConsoleForm::Bytes) return bytes;
  std::string out;
  out.reserve(bytes.size());
  for (char byte : bytes) {
    auto c = static_cast<unsigned char>(byte);
    if (c == '\n' || c == '\t' || (c >= 0x20 && c < 0x7F)) {
      out.push_back(byte);
    } else if (form == ConsoleForm::SafeBytes && c >= 0x80 && c < 0xA0) {
      // A C1 control to a terminal of an 8-bit set (0x9B starts a control
      // sequence), and the second byte of every UTF-8 C1 control, NEL and
      // the line and paragraph separators (C2 80-9F, E2 80 A8): shown.
      AppendByteEscape(out, c);
    } else if (form == ConsoleForm::SafeBytes) {
      out.push_back(c >= 0x80 ? byte : '?');
    } else if (form == ConsoleForm::Ascii) {
      out.push_back(c >= 0x80 ? AsciiFor(c) : '?');
    } else {
      AppendUtf8(out, ConsoleCharacter(c));
    }
  }
  return out;
}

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

void ConsoleOnStandardError() { onStandardError = true; }
bool ConsoleSharesErrors() { return onStandardError || ErrorsShareOutput(); }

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
  if (midLine && ConsoleSharesErrors()) {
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

std::string ControlsMadeVisible(const std::string& name) {
  std::string shown;
  for (char byte : name) {
    auto c = static_cast<unsigned char>(byte);
    if (c >= 0x20 && c != 0x7F) {
      shown.push_back(byte);
    } else if (c == '\n') {
      shown += "\\n";
    } else if (c == '\t') {
      shown += "\\t";
    } else if (c == '\r') {
      shown += "\\r";
    } else {
      AppendByteEscape(shown, c);
    }
  }
  return shown;
}

std::string VisibleName(const std::string& name) {
  if (capturing || (onStandardError ? ErrorForm() : OutputForm()) == ConsoleForm::Bytes) return name;
  return ControlsMadeVisible(name);
}

std::string ShownDirectory(const std::string& directory) {
  return directory == "." ? std::string("the current directory") : VisibleName(directory);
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
