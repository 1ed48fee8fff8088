// The main flow of a run: banner, set-up, the six compiler steps in their
// fixed order, "Finished!", release.
#include "driver/Driver.h"

#include <algorithm>
#include <cstring>

#include "chartables/CharTables.h"
#include "common/Registry.h"
#include "help/HelpFile.h"
#include "keyboard/Keyboard.h"
#include "language/Language.h"
#include "platform/Platform.h"
#include "random/RandomSystem.h"

char HomeDirectory[kHomeDirectorySize];
const char* WorkingTextTable[kTextTableSize];
const char** WorkingTexts = WorkingTextTable;

namespace {
RunContext currentRun;
}

const RunContext& CurrentRun() { return currentRun; }

bool ComputeHomeDirectory(const char* value, char* out, std::size_t size) {
  if (size == 0) return false;
  out[0] = '\0';
  if (value == nullptr || *value == '\0') return true;
  std::size_t length = std::strlen(value);
  bool endsInSeparator = value[length - 1] == '\\' || value[length - 1] == '/';
  std::size_t needed = length + (endsInSeparator ? 0 : 1) + 1;
  if (needed > size) return false;
  std::memcpy(out, value, length + 1);
  AddBackslash(out);
  return true;
}

static void PrintBanner() {
  ConsolePrint("\nVelquist " VELQUIST_VERSION " - Marlix Files Compiler.\n");
  char rule[80];
  std::memset(rule, 0xC4, 79);
  rule[79] = '\0';
  ConsolePrint("%s\n", rule);
}

void SetUpRun(const char* marlixValue, const RunOptions& options) {
  currentRun = RunContext{HomeDirectory, WorkingTextTable, options};
  std::copy(DefaultTextTable, DefaultTextTable + kTextTableSize, WorkingTextTable);
  WorkingTexts = WorkingTextTable;
  AllocRegistry(RegInit);
  SetFilesUnreachable(false);
  if (!ComputeHomeDirectory(marlixValue, HomeDirectory, sizeof HomeDirectory)) {
    ConsolePrint("\n  The home directory in MARLIX is too long (at most %zu characters): no files are read or written.",
                 sizeof HomeDirectory - 2);
    SetFilesUnreachable(true);
    MarkRunFailed();
  } else if (DriveState drive = HomeDriveState(HomeDirectory); drive != DriveState::Usable) {
    ConsolePrint("\n  The home directory %s is on drive %.2s, which %s: no files are read or written.", HomeDirectory,
                 HomeDirectory, drive == DriveState::Absent ? "this system does not have" : "is not ready");
    SetFilesUnreachable(true);
    MarkRunFailed();
  }
}

void ReleaseRun() {
  AllocRegistry(RegFreeAll);
  // The stored texts are gone: the table must not point at them any more.
  std::copy(DefaultTextTable, DefaultTextTable + kTextTableSize, WorkingTextTable);
}

int RunVelquist() {
  ConsoleClear();
  PrintBanner();
  SetUpRun(EnvironmentValue("MARLIX"));
  const RunContext& run = CurrentRun();
  CompileCharsetTables(run);
  CompileEscapeTables(run);
  CompileLanguage(run);
  CompileKeyboard(run);
  CompileRandomSystem(run);
  CompileHelpFile(run);
  ConsolePrint("\n\nFinished!\n");
  ReleaseRun();
  ConsoleFlush();
  return RunFailed() ? 1 : 0;
}
