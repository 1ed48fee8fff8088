// Helpers of the character table tests: compiling one source text in a fresh
// home and reading the compiled table back.
#pragma once

#include <string>

#include "TestHome.h"

struct CompiledTable {
  std::string console;  // what the run printed
  std::string bytes;    // the compiled file; empty when none was written
};

// Writes source as sourceName into a fresh home, runs step there and returns
// the console output and the file outputName.
inline CompiledTable CompileText(const std::string& sourceName, const std::string& source, void (*step)(const RunContext&),
                                 const std::string& outputName) {
  TempHome home;
  home.Write(sourceName, source);
  CompiledTable result;
  result.console = RunInHome(home, step);
  result.bytes = home.Read(outputName);
  return result;
}

// The five charset header lines: numbers 0 and 0, the given range_mode, and
// the names A and B.
inline std::string CharsetHeader(int rangeMode) { return "0\n0\n" + std::to_string(rangeMode) + "\nA\nB\n"; }
