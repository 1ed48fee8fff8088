// The console's primitives on a Windows host: what standard output and
// standard error are (a console or not), the writing of bytes to a pipe or
// a file, and of characters to a console (WriteConsoleW), so that they show
// right whatever the console's code page; the clearing of a console's
// screen.
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/ConsoleHost.h"
#include "platform/HostContract.h"
#include "platform/windows/WideNames.h"

namespace {

// Characters per WriteConsoleW call; old consoles refuse much larger writes.
constexpr std::size_t kConsoleChunk = 8192;

// The console that a standard handle is, or null when it is none.
HANDLE ConsoleOfHandle(DWORD standardHandle) {
  HANDLE handle = Call<Sys::GetStdHandle>({}, standardHandle);
  DWORD mode;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && Call<Sys::GetConsoleMode>({}, handle, &mode) ? handle
                                                                                                           : nullptr;
}

HANDLE ConsoleOutput() {
  static const HANDLE console = ConsoleOfHandle(STD_OUTPUT_HANDLE);
  return console;
}

HANDLE ConsoleError() {
  static const HANDLE console = ConsoleOfHandle(STD_ERROR_HANDLE);
  return console;
}

}  // namespace

// Both the console, or handles of one pipe or file (an editor that reads both).
bool ErrorsShareOutput() {
  static const bool shared = [] {
    if (ConsoleOutput() != nullptr && ConsoleError() != nullptr) return true;
    HANDLE output = Call<Sys::GetStdHandle>({}, static_cast<DWORD>(STD_OUTPUT_HANDLE));
    HANDLE error = Call<Sys::GetStdHandle>({}, static_cast<DWORD>(STD_ERROR_HANDLE));
    if (output == nullptr || output == INVALID_HANDLE_VALUE || error == nullptr || error == INVALID_HANDLE_VALUE)
      return false;
    if (output == error) return true;
    // CompareObjectHandles is there from Windows 10 on.
    using Compare = BOOL(WINAPI*)(HANDLE, HANDLE);
    HMODULE kernel = Call<Sys::GetModuleHandleW>({}, L"kernelbase.dll");
    auto compare = kernel == nullptr ? nullptr
                                     : reinterpret_cast<Compare>(reinterpret_cast<void*>(
                                           Call<Sys::GetProcAddress>({}, kernel, "CompareObjectHandles")));
    return compare != nullptr && compare(output, error);
  }();
  return shared;
}

namespace {

std::FILE* FileOf(ConsoleStream stream) { return stream == ConsoleStream::Output ? stdout : stderr; }

HANDLE ConsoleOf(ConsoleStream stream) { return stream == ConsoleStream::Output ? ConsoleOutput() : ConsoleError(); }

}  // namespace

StreamKind StreamKindOf(ConsoleStream stream) {
  return ConsoleOf(stream) != nullptr ? StreamKind::CharacterConsole : StreamKind::File;
}

// Binary, so that the C runtime adds no CR before a line feed.
bool WriteStreamBytes(ConsoleStream stream, const std::string& bytes, bool flush) {
  static const bool binary = Call<Sys::_setmode>({}, _fileno(stdout), _O_BINARY) != -1 &&
                             Call<Sys::_setmode>({}, _fileno(stderr), _O_BINARY) != -1;
  (void)binary;
  std::FILE* file = FileOf(stream);
  const bool written =
      bytes.empty() ||
      (Call<Sys::fwrite>({}, static_cast<const void*>(bytes.data()), std::size_t{1}, bytes.size(), file) == bytes.size() &&
       !std::ferror(file));
  return written && (!flush || Call<Sys::fflush>({}, file) == 0);
}

// A console that refuses a write may take the next one: it is never given up.
void WriteConsoleCharactersHere(ConsoleStream stream, const std::u16string& text) {
  HANDLE console = ConsoleOf(stream);
  for (std::size_t at = 0; console != nullptr && at < text.size(); at += kConsoleChunk) {
    std::size_t length = std::min(kConsoleChunk, text.size() - at);
    DWORD written = 0;
    if (!Call<Sys::WriteConsoleW>({}, console, static_cast<const VOID*>(text.data() + at), static_cast<DWORD>(length),
                                  &written, static_cast<LPVOID>(nullptr)))
      break;
  }
}

void ClearConsoleScreenHere() {
  HANDLE console = ConsoleOutput();
  CONSOLE_SCREEN_BUFFER_INFO screen;
  if (console == nullptr || !Call<Sys::GetConsoleScreenBufferInfo>({}, console, &screen)) return;
  DWORD cells = static_cast<DWORD>(screen.dwSize.X) * static_cast<DWORD>(screen.dwSize.Y);
  COORD home{0, 0};
  DWORD done = 0;
  Call<Sys::FillConsoleOutputCharacterW>({}, console, L' ', cells, home, &done);
  Call<Sys::FillConsoleOutputAttribute>({}, console, screen.wAttributes, cells, home, &done);
  Call<Sys::SetConsoleCursorPosition>({}, console, home);
}
