// Fuzz target of velquist-dump's charset reader: the input is a .CHX table,
// damaged; an accepted one must compile back from its source, and its grid
// must be given too.
#include "DumpFuzz.h"
#include "FuzzHome.h"
#include "chartables/CharTables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view file(reinterpret_cast<const char*>(data), size);
  DumpResult result = DumpCharsetTable(file, "X.CHX");
  DumpOptions gridOptions;
  gridOptions.grid = true;
  DumpResult grid = DumpCharsetTable(file, "X.CHX", gridOptions);
  if (grid.ok != result.ok) RequireNoFault("X.CHX", "the grid and the source disagree on the table");
  if (RequireMessageOrSource(result, "X.CHX")) RequireSameFile("X.CHS", CompileCharsetTables, "X.CHX", result.text, file);
  return 0;
}
