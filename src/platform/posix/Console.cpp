// The console on a POSIX host: clearing the screen and showing CP437 text on
// standard output and standard error (ConsoleHost.h). On a terminal with a UTF-8 locale the CP437
// characters are shown as Unicode, on a terminal in any other locale as plain
// ASCII; to a pipe or a file exactly the bytes are written. Nothing a source
// or a file name holds can ever reach a terminal as a control character or
// sequence.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/Cp437.h"
#include "platform/CodePage437.h"
#include "platform/ConsoleHost.h"
#include "platform/Platform.h"

namespace {

enum class Terminal { None, Utf8, Other };

Terminal KindOfTerminal(int fd) {
  if (!isatty(fd)) return Terminal::None;
  const char* locale = nullptr;
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    locale = std::getenv(variable);
    if (locale != nullptr && *locale != '\0') break;
  }
  if (locale == nullptr) return Terminal::Other;
  std::string lowered = locale;
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  bool utf8 = lowered.find("utf-8") != std::string::npos || lowered.find("utf8") != std::string::npos;
  return utf8 ? Terminal::Utf8 : Terminal::Other;
}

Terminal TerminalKind() {
  static const Terminal kind = KindOfTerminal(STDOUT_FILENO);
  return kind;
}

Terminal ErrorTerminalKind() {
  static const Terminal kind = KindOfTerminal(STDERR_FILENO);
  return kind;
}

}  // namespace

bool ErrorsShareOutput() {
  static const bool shared = [] {
    struct stat out, err;
    return fstat(STDOUT_FILENO, &out) == 0 && fstat(STDERR_FILENO, &err) == 0 && out.st_dev == err.st_dev &&
           out.st_ino == err.st_ino;
  }();
  return shared;
}

namespace {

// A CP437 byte from 128 up for a terminal whose character set is unknown:
// only ASCII is safe there (bytes 128 to 159 are C1 controls in the ISO 8859
// sets, 0x9B the control sequence introducer of many terminals, and in the C
// locale a UTF-8 terminal may read two bytes as one such control). The
// line-drawing characters keep their shape, everything else is a '?'.
char AsciiFor(unsigned char c) {
  if (c == 0xC4) return '-';                           // single horizontal line
  if (c == 0xCD) return '=';                           // double horizontal line
  if (c == 0xB3 || c == 0xBA) return '|';              // vertical lines
  if (c >= 0xB4 && c <= 0xDA) return '+';              // corners, tees and crossings
  return '?';
}

// What a terminal is given for the bytes: control characters from a source
// (an escape sequence, say) are shown as pictures or '?', never obeyed.
std::string ForTerminal(const std::string& bytes, Terminal kind) {
  std::string out;
  for (char byte : bytes) {
    auto c = static_cast<unsigned char>(byte);
    if (c == '\n' || c == '\t' || (c >= 0x20 && c < 0x7F)) {
      out.push_back(byte);
    } else if (kind == Terminal::Other) {
      out.push_back(c >= 0x80 ? AsciiFor(c) : '?');
    } else {
      AppendUtf8(out, ConsoleCharacter(c));
    }
  }
  return out;
}

}  // namespace

void ConsoleClear() {
  if (ConsoleCapturing() || TerminalKind() == Terminal::None) return;
  std::fputs("\x1b[H\x1b[2J", stdout);
}

bool OutputIsTerminal() { return TerminalKind() != Terminal::None; }

void ShowOnOutput(const std::string& bytes) {
  Terminal kind = TerminalKind();
  const std::string& shown = kind == Terminal::None ? bytes : ForTerminal(bytes, kind);
  std::fwrite(shown.data(), 1, shown.size(), stdout);
}

void ShowOnError(const std::string& bytes) {
  Terminal kind = ErrorTerminalKind();
  const std::string& shown = kind == Terminal::None ? bytes : ForTerminal(bytes, kind);
  std::fwrite(shown.data(), 1, shown.size(), stderr);
  std::fflush(stderr);
}

void ShowUnicodeOnOutput(const std::u16string& text) {
  bool utf8 = TerminalKind() == Terminal::Utf8;
  std::string shown;
  for (char16_t c : text) {
    if (utf8) {
      AppendUtf8(shown, c);
    } else {
      shown.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    }
  }
  std::fwrite(shown.data(), 1, shown.size(), stdout);
}
