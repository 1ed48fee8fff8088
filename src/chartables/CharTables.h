// Entry points of the character table compilers, called by the driver: every
// charset source *.CHS becomes a charset table .CHX, every escape source *.ESC
// an escape table .ESX, each beside its source.
#pragma once

#include "common/RunContext.h"

void CompileCharsetTables(const RunContext& run);
void CompileEscapeTables(const RunContext& run);

// One source alone (velquist FILE): the source and its compiled table named
// by their DOS paths (or kStandardOutputPath).
void CompileCharsetFile(const RunContext& run, const char* sourcePath, const char* outputPath);
void CompileEscapeFile(const RunContext& run, const char* sourcePath, const char* outputPath);
