// Fuzz target of the charset table compiler: the input is one charset source;
// its table must be 1066 bytes with terminated names, counts of 0 to 3 and the
// entries no table line reaches left as the identity.
#include "FormatChecks.h"
#include "FuzzHome.h"
#include "chartables/CharTables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  PrepareFuzzHome("FUZZ.CHS", data, size);
  RunFuzzStep(CompileCharsetTables);
  RequireHomeHolds({"FUZZ.CHS", "FUZZ.CHX"});
  return 0;
}
