// Fuzz target of the random system compiler: the input is one random source;
// its index must have the size its counts give, its records in name order and
// every entry inside the random text file.
#include "FormatChecks.h"
#include "FuzzHome.h"
#include "random/RandomSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  PrepareFuzzHome("FUZZ.RAN", data, size);
  RunFuzzStep(CompileRandomSystem);
  RequireHomeHolds({"FUZZ.RAN", "FUZZ.RDX", "FUZZ.RLN"});
  return 0;
}
