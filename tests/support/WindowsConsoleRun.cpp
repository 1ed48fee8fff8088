// Test helper: the built program run on the tests' own Windows console, and
// the screen read back cell by cell, to see what a user's console shows.
#include <windows.h>

#include "TerminalRun.h"
#include "WindowsRun.h"

namespace {

// The console's screen buffer, or null when the tests have none.
HANDLE OpenScreen() {
  // CONOUT$ names the console's active screen buffer even where the tests' standard output is
  // redirected. Read access is needed to get the cells back.
  HANDLE screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (screen != INVALID_HANDLE_VALUE && !GetConsoleScreenBufferInfo(screen, &info)) {
    CloseHandle(screen);
    return nullptr;
  }
  return screen == INVALID_HANDLE_VALUE ? nullptr : screen;
}

std::vector<std::wstring> ReadRows(HANDLE screen) {
  std::vector<std::wstring> rows;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(screen, &info)) return rows;
  // The rows are those of the whole screen buffer, which may be taller than the visible window.
  for (SHORT y = 0; y < info.dwSize.Y; ++y) {
    std::wstring row(static_cast<std::size_t>(info.dwSize.X), L' ');
    DWORD got = 0;
    ReadConsoleOutputCharacterW(screen, row.data(), static_cast<DWORD>(row.size()), COORD{0, y}, &got);
    row.resize(got);
    // "ab  " has its last non-blank at 1, so erasing starts at 2. In a blank row the search gives
    // npos, and npos + 1 wraps to 0, which empties the row.
    row.erase(row.find_last_not_of(L' ') + 1);
    rows.push_back(row);
  }
  return rows;
}

}  // namespace

ProgramResult RunProgramOnTerminal(const ProgramOptions&, const std::string&) {
  ADD_FAILURE() << "Windows has no pseudo-terminal: RunProgramOnConsole shows what its console shows";
  return {};
}

ConsoleScreen RunProgramOnConsole(const ProgramOptions& options, unsigned codePage) {
  ConsoleScreen result;
  HANDLE screen = OpenScreen();
  if (screen == nullptr) return result;
  result.available = true;
  // The markers start in the top left corner, so they lie where a program that clears the screen
  // must have removed them.
  SetConsoleCursorPosition(screen, COORD{0, 0});
  for (int i = 0; i < 5; ++i) {
    DWORD written = 0;
    WriteConsoleW(screen, L"MARKER\n", 7, &written, nullptr);
  }
  // The output code page belongs to the console, not to one process, so the program sees the
  // change, and it must be put back afterwards.
  UINT previous = GetConsoleOutputCP();
  SetConsoleOutputCP(codePage);
  void* process = nullptr;
  // Null handles let the program write to the console itself. If it cannot be started, exitCode
  // stays -1.
  if (StartVelquist(options, nullptr, nullptr, nullptr, process)) {
    WaitForSingleObject(process, INFINITE);
    DWORD code = 0;
    if (GetExitCodeProcess(process, &code)) result.exitCode = static_cast<int>(code);
    CloseHandle(process);
  }
  SetConsoleOutputCP(previous);
  result.rows = ReadRows(screen);
  CloseHandle(screen);
  return result;
}
