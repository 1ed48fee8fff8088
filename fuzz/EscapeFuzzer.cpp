// Fuzz target of the escape table compiler: the input is one escape source;
// its table must be 1302 bytes with at most 255 records, sorted, and zeros in
// every slot behind them.
#include "FormatChecks.h"
#include "FuzzHome.h"
#include "chartables/CharTables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  PrepareFuzzHome("FUZZ.ESC", data, size);
  RunFuzzStep(CompileEscapeTables);
  RequireHomeHolds({"FUZZ.ESC", "FUZZ.ESX"});
  return 0;
}
