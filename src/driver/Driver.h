// The compiler driver: the main flow of one run, the home directory and the
// working text table that the language compiler fills.
#pragma once

#include <cstddef>

#include "common/RunContext.h"
#include "common/Utils.h"
#include "language/LanguageCatalogue.h"

// The home directory: empty (the current directory) or a path that ends in a
// backslash. Set once before the first compiler step.
extern char HomeDirectory[kHomeDirectorySize];

// The working text table (277 entries, the last one null) and the pointer
// that each run hands to the language compiler.
extern const char* WorkingTextTable[kTextTableSize];
extern const char** WorkingTexts;

// What the home directory becomes for a value of "MARLIX" (null when unset):
// empty for null or empty; otherwise the value with slashes turned into
// backslashes and one backslash appended. Returns false, with out empty, when
// the result would not fit into size bytes.
bool ComputeHomeDirectory(const char* value, char* out, std::size_t size);

// Where the home directory of a run was given, for the messages about it.
enum class HomeOrigin { Marlix, Argument };

// Set-up of a run: the reports and the check switch from options, the
// working text table from the defaults, the registry, the home directory from
// value (null: unset). Prints a failure (and makes every step find nothing)
// when the home directory is unusable: too long for its buffer, on a drive
// this host does not have or that is not ready, missing, or no directory.
void SetUpRun(const char* homeValue, const RunOptions& options = {}, HomeOrigin origin = HomeOrigin::Marlix);

// What every compiler step of the run set up last is given: its home
// directory, the working text table and the run's options.
const RunContext& CurrentRun();

// Frees everything registered during the run.
void ReleaseRun();

// The whole program on its command line (a home run, or a run of the source
// files given as operands); returns the exit code: 0; 1 when a source could
// not be read, an output not written or the home directory not used, and
// with --check or --strict also when anything was reported; 2 for a usage
// error.
int RunVelquist(int argc, char* argv[]);
