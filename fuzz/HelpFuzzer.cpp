// Fuzz target of the help compiler: the input is MARLIX.HLP; MARLIX.HLX must
// hold one record per start line with the right id, title and offset, the -1
// terminator, and the source's blocks byte for byte.
#include <string>

#include "FormatChecks.h"
#include "FuzzHome.h"
#include "help/HelpFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  PrepareFuzzHome("MARLIX.HLP", data, size);
  RunFuzzStep(CompileHelpFile);
  RequireHomeHolds({"MARLIX.HLP", "MARLIX.HLX"});
  std::string source(reinterpret_cast<const char*>(data), size);
  RequireNoFault("MARLIX.HLX", CheckHelpFileAgainstSource(ReadFuzzFile("MARLIX.HLX"), source));
  return 0;
}
