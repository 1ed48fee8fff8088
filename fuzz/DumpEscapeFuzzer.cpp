// Fuzz target of velquist-dump's escape reader: the input is a .ESX table,
// damaged; an accepted one must compile back from its source.
#include "DumpFuzz.h"
#include "chartables/CharTables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view file(reinterpret_cast<const char*>(data), size);
  DumpResult result = DumpEscapeTable(file, "X.ESX");
  if (RequireMessageOrSource(result, "X.ESX")) RequireSameFile("X.ESC", CompileEscapeTables, "X.ESX", result.text, file);
  return 0;
}
