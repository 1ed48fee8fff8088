// The operands of a run that compiles source files alone (velquist FILE...):
// which of them are sources, of what kind, and where each compiled file goes.
#pragma once

#include <string>
#include <vector>

#include "common/Kinds.h"
#include "common/RunContext.h"
#include "driver/Options.h"

// The name a source read from standard input goes by, in messages and for
// the compiler (which reads it from memory).
constexpr char kStandardInputName[] = "<stdin>";

struct PlannedSource {
  const KindEntry* kind;
  std::string dosPath;  // the source, as a DOS path
  std::string output;   // its compiled file: a DOS path or kStandardOutputPath
};

// What the operands of line ask for. Empty, with sources empty, for a home
// run (no operand, or one that is a directory or not named like a source);
// empty with sources in the order of the steps (operands of one kind in
// their order) for a run of source files; otherwise the usage error, without
// the program's name.
std::string PlanSources(const CommandLine& line, std::vector<PlannedSource>& sources);
