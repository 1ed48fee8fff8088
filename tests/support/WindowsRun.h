// Test helpers of the Windows host only: files held open by the tests as
// another program would hold them, read-only attributes, drives, the built
// program started and stopped, and runs of it on a console.
#pragma once

#include <string>
#include <vector>

#include "TestHome.h"

// A file held open for reading (and writing, unless writing is false) with
// the sharing given (0: none, as a program that locks the file), until the
// object goes. ok is false when the file could not be opened.
struct HeldFile {
  HeldFile(const std::string& path, unsigned long share, bool writing = true);
  ~HeldFile();
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;
  void* handle;
  bool ok;
};

// Sets or clears the read-only attribute of a file or directory.
bool SetReadOnly(const std::string& path, bool readOnly);

// Starts the built program with the standard handles given (input and output
// null: none, the program takes the tests' console; error null: the tests'
// own standard error) and gives its process handle. False when it cannot be
// started.
bool StartVelquist(const ProgramOptions& options, void* input, void* output, void* error, void*& process);

// The built program started on a home, its console thrown away.
struct BackgroundProgram {
  void* process = nullptr;
  bool Running() const;
  bool Finished(int& exitCode) const;  // true once it has ended
  void Kill();                         // ends it at once, as a power cut would the writing
  ~BackgroundProgram();
};
BackgroundProgram* StartProgram(const ProgramOptions& options);


// What the console shows after a run of the program on the tests' own
// console, whose output code page is codePage during the run. Before the
// run, "MARKER" lines are written to the screen, so that rows holding it
// show that the screen was not cleared.
struct ConsoleScreen {
  bool available = false;          // false when the tests have no console
  int exitCode = -1;
  std::vector<std::wstring> rows;  // the screen's rows, trailing blanks cut
};
ConsoleScreen RunProgramOnConsole(const ProgramOptions& options, unsigned codePage);
