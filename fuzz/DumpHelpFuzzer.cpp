// Fuzz target of velquist-dump's help reader: the input is a MARLIX.HLX,
// damaged; an accepted one must compile back from its source.
#include "DumpFuzz.h"
#include "help/HelpFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view file(reinterpret_cast<const char*>(data), size);
  DumpResult result = DumpHelpFile(file, "MARLIX.HLX");
  if (RequireMessageOrSource(result, "MARLIX.HLX")) RequireSameFile("MARLIX.HLP", CompileHelpFile, "MARLIX.HLX", result.text, file);
  return 0;
}
