// The console on a Windows host: clearing the screen and showing CP437 text
// on standard output and standard error (ConsoleHost.h). On a console the
// text is written as Unicode (WriteConsoleW), so that it shows right whatever
// the console's code page, and control characters from a source are shown as
// their CP437 pictures, never obeyed; to a pipe or a file exactly the bytes
// are written. --console=utf-8 or ascii gives a pipe or a file that form, and
// ascii a console too.
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/CodePage437.h"
#include "platform/ConsoleHost.h"
#include "platform/RunHost.h"
#include "platform/windows/WideNames.h"

namespace {

// Characters per WriteConsoleW call; old consoles refuse much larger writes.
constexpr std::size_t kConsoleChunk = 8192;

// The console that a standard handle is, or null when it is none.
HANDLE ConsoleOf(DWORD standardHandle) {
  HANDLE handle = GetStdHandle(standardHandle);
  DWORD mode;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) ? handle : nullptr;
}

HANDLE ConsoleOutput() {
  static const HANDLE console = ConsoleOf(STD_OUTPUT_HANDLE);
  return console;
}

HANDLE ConsoleError() {
  static const HANDLE console = ConsoleOf(STD_ERROR_HANDLE);
  return console;
}

}  // namespace

// Both the console, or handles of one pipe or file (an editor that reads both).
bool ErrorsShareOutput() {
  static const bool shared = [] {
    if (ConsoleOutput() != nullptr && ConsoleError() != nullptr) return true;
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE), error = GetStdHandle(STD_ERROR_HANDLE);
    if (output == nullptr || output == INVALID_HANDLE_VALUE || error == nullptr || error == INVALID_HANDLE_VALUE)
      return false;
    if (output == error) return true;
    // CompareObjectHandles is there from Windows 10 on.
    using Compare = BOOL(WINAPI*)(HANDLE, HANDLE);
    HMODULE kernel = GetModuleHandleW(L"kernelbase.dll");
    auto compare = kernel == nullptr ? nullptr
                                     : reinterpret_cast<Compare>(
                                           reinterpret_cast<void*>(GetProcAddress(kernel, "CompareObjectHandles")));
    return compare != nullptr && compare(output, error);
  }();
  return shared;
}

namespace {

// A standard stream as a byte stream: binary, so that the C runtime adds no
// CR before a line feed.
void WriteBytes(std::FILE* stream, const std::string& bytes) {
  static const bool binary = _setmode(_fileno(stdout), _O_BINARY) != -1 && _setmode(_fileno(stderr), _O_BINARY) != -1;
  (void)binary;
  std::fwrite(bytes.data(), 1, bytes.size(), stream);
}

// What the console is given for the bytes: each as its CP437 character.
void WriteToConsole(HANDLE console, const std::string& bytes) {
  std::wstring text;
  text.reserve(bytes.size());
  for (char byte : bytes) text.push_back(static_cast<wchar_t>(ConsoleCharacter(static_cast<unsigned char>(byte))));
  for (std::size_t at = 0; at < text.size(); at += kConsoleChunk) {
    std::size_t length = std::min(kConsoleChunk, text.size() - at);
    DWORD written = 0;
    if (!WriteConsoleW(console, text.data() + at, static_cast<DWORD>(length), &written, nullptr)) break;
  }
}

}  // namespace

void ConsoleClear() {
  HANDLE console = ConsoleOutput();
  CONSOLE_SCREEN_BUFFER_INFO screen;
  if (ConsoleCapturing() || console == nullptr || !GetConsoleScreenBufferInfo(console, &screen)) return;
  DWORD cells = static_cast<DWORD>(screen.dwSize.X) * static_cast<DWORD>(screen.dwSize.Y);
  COORD home{0, 0};
  DWORD done = 0;
  FillConsoleOutputCharacterW(console, L' ', cells, home, &done);
  FillConsoleOutputAttribute(console, screen.wAttributes, cells, home, &done);
  SetConsoleCursorPosition(console, home);
}

namespace {

// A console is given Unicode (or ASCII when chosen), a pipe or a file the
// bytes in the chosen form.
ConsoleForm FormOf(HANDLE console) {
  switch (ChosenConsoleCharset()) {
    case ConsoleCharset::Utf8: return console != nullptr ? ConsoleForm::SafeBytes : ConsoleForm::Utf8;
    case ConsoleCharset::Ascii: return ConsoleForm::Ascii;
    case ConsoleCharset::Cp437:
    case ConsoleCharset::Exact:
    case ConsoleCharset::Automatic: break;
  }
  return console != nullptr ? ConsoleForm::SafeBytes : ConsoleForm::Bytes;
}

void Show(HANDLE console, std::FILE* stream, const std::string& bytes, ConsoleForm form) {
  if (console == nullptr) {
    WriteBytes(stream, InConsoleForm(bytes, form));
  } else if (form == ConsoleForm::Ascii) {
    WriteToConsole(console, InConsoleForm(bytes, form));
  } else {
    WriteToConsole(console, bytes);
  }
}

}  // namespace

bool StandardOutputIsTerminal() { return ConsoleOutput() != nullptr; }

ConsoleForm OutputForm() {
  static const ConsoleForm form = FormOf(ConsoleOutput());
  return form;
}

ConsoleForm ErrorForm() {
  static const ConsoleForm form = FormOf(ConsoleError());
  return form;
}

void ShowOnOutput(const std::string& bytes) { Show(ConsoleOutput(), stdout, bytes, OutputForm()); }

void ShowOnError(const std::string& bytes) {
  Show(ConsoleError(), stderr, bytes, ErrorForm());
  std::fflush(stderr);
}

void ShowUnicodeOnOutput(const std::u16string& text) {
  HANDLE console = ConsoleOutput();
  for (std::size_t at = 0; console != nullptr && at < text.size(); at += kConsoleChunk) {
    std::size_t length = std::min(kConsoleChunk, text.size() - at);
    DWORD written = 0;
    if (!WriteConsoleW(console, reinterpret_cast<const wchar_t*>(text.data() + at), static_cast<DWORD>(length), &written,
                       nullptr))
      break;
  }
}
