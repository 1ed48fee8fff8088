// The console on a Windows host: clearing the screen and formatted output of
// CP437 text. On a console the text is written as Unicode (WriteConsoleW), so
// that it shows right whatever the console's code page; to a pipe or a file
// exactly the bytes are written.
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/CodePage437.h"
#include "platform/Platform.h"
#include "platform/windows/SystemCalls.h"

namespace {

bool capturing = false;
std::string captured;

// Characters per WriteConsoleW call; old consoles refuse much larger writes.
constexpr std::size_t kConsoleChunk = 8192;

// The console that standard output is, or null when it is none.
HANDLE ConsoleOutput() {
  static const HANDLE console = [] {
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode;
    return output != nullptr && output != INVALID_HANDLE_VALUE && GetConsoleMode(output, &mode) ? output : nullptr;
  }();
  return console;
}

// Standard output as a byte stream: binary, so that the C runtime adds no CR
// before a line feed.
void EmitBytes(const std::string& bytes) {
  static const bool binary = _setmode(_fileno(stdout), _O_BINARY) != -1;
  (void)binary;
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

// What the console is given for the bytes: control characters from a source
// (an escape sequence, say) are shown as pictures, never obeyed.
void EmitToConsole(HANDLE console, const std::string& bytes) {
  std::wstring text;
  text.reserve(bytes.size());
  for (char byte : bytes) text.push_back(static_cast<wchar_t>(ConsoleCharacter(static_cast<unsigned char>(byte))));
  for (std::size_t at = 0; at < text.size(); at += kConsoleChunk) {
    std::size_t length = std::min(kConsoleChunk, text.size() - at);
    DWORD written = 0;
    if (!WriteConsoleW(console, text.data() + at, static_cast<DWORD>(length), &written, nullptr)) break;
  }
}

void Emit(const std::string& bytes) {
  if (capturing) {
    captured += bytes;
  } else if (HANDLE console = ConsoleOutput()) {
    EmitToConsole(console, bytes);
  } else {
    EmitBytes(bytes);
  }
}

}  // namespace

void ConsoleClear() {
  HANDLE console = ConsoleOutput();
  CONSOLE_SCREEN_BUFFER_INFO screen;
  if (capturing || console == nullptr || !GetConsoleScreenBufferInfo(console, &screen)) return;
  DWORD cells = static_cast<DWORD>(screen.dwSize.X) * static_cast<DWORD>(screen.dwSize.Y);
  COORD home{0, 0};
  DWORD done = 0;
  FillConsoleOutputCharacterW(console, L' ', cells, home, &done);
  FillConsoleOutputAttribute(console, screen.wAttributes, cells, home, &done);
  SetConsoleCursorPosition(console, home);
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
