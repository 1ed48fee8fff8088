// The console: clearing the screen and formatted output of CP437 text. On a
// terminal with a UTF-8 locale the CP437 characters are shown as Unicode;
// anywhere else exactly the bytes are written.
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/CodePage437.h"
#include "platform/Platform.h"

namespace {

bool capturing = false;
std::string captured;

enum class Terminal { None, Utf8, Other };

Terminal TerminalKind() {
  static const Terminal kind = [] {
    if (!isatty(STDOUT_FILENO)) return Terminal::None;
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
  }();
  return kind;
}

void AppendUtf8(std::string& out, char16_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// What a terminal is given for the bytes: control characters from a source
// (an escape sequence, say) are shown as pictures, never obeyed.
std::string ForTerminal(const std::string& bytes, Terminal kind) {
  std::string out;
  for (char byte : bytes) {
    auto c = static_cast<unsigned char>(byte);
    if (c == '\n' || c == '\t' || (c >= 0x20 && c < 0x7F)) {
      out.push_back(byte);
    } else if (kind == Terminal::Other) {
      out.push_back(c >= 0x80 ? byte : '?');
    } else {
      AppendUtf8(out, ConsoleCharacter(c));
    }
  }
  return out;
}

void Emit(const std::string& bytes) {
  if (capturing) {
    captured += bytes;
    return;
  }
  Terminal kind = TerminalKind();
  const std::string& shown = kind == Terminal::None ? bytes : ForTerminal(bytes, kind);
  std::fwrite(shown.data(), 1, shown.size(), stdout);
}

}  // namespace

void ConsoleClear() {
  if (capturing || TerminalKind() == Terminal::None) return;
  std::fputs("\x1b[H\x1b[2J", stdout);
}

void ConsolePrint(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  va_list copy;
  va_copy(copy, arguments);
  int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (length > 0) {
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, arguments);
    text.resize(static_cast<std::size_t>(length));
    Emit(text);
  }
  va_end(arguments);
}

void ConsoleFlush() { std::fflush(stdout); }

void ConsoleCaptureBegin() {
  capturing = true;
  captured.clear();
}

std::string ConsoleCaptureEnd() {
  capturing = false;
  return std::move(captured);
}
