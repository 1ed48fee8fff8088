// What every fuzz target shares: a private home directory made once per
// process, one compiler step run on it the way the driver runs it, and the
// end of the process (abort) on any fault found in what the step left behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "common/RunContext.h"

// Empties the private home (making it on the first call) and writes the
// input there as the source file name.
void PrepareFuzzHome(const char* sourceName, const std::uint8_t* data, std::size_t size);

// Host path of a file in the private home.
std::string FuzzFile(const char* name);
bool FuzzFileExists(const char* name);
std::string ReadFuzzFile(const char* name);

// Runs one compiler step with the private home as home directory: the run is
// set up as the driver does it with --warnings (console captured), the step
// runs, then check
// (if given) looks at the run before it is released. Returns the console text.
// Aborts when the step marked the run as failed: a healthy home and any source
// at all must never make it fail.
std::string RunFuzzStep(void (*step)(const RunContext&), void (*check)() = nullptr);

// Aborts, naming what and the fault, when fault is not empty.
void RequireNoFault(const char* what, const std::string& fault);

// Checks every file of the private home (well-formed compiled files, no
// temporary file left) and that exactly the files named, the source included,
// are there.
void RequireHomeHolds(std::initializer_list<const char*> names);
