// Fuzz target of velquist-dump's language reader: the input is a MARLIX.LNX,
// damaged; an accepted one must compile back from its source (with and
// without --all, by the input's length).
#include "DumpFuzz.h"
#include "language/Language.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view file(reinterpret_cast<const char*>(data), size);
  DumpOptions options;
  options.allTexts = size % 2 == 1;
  DumpResult result = DumpLanguageFile(file, "MARLIX.LNX", options);
  if (RequireMessageOrSource(result, "MARLIX.LNX")) RequireSameFile("MARLIX.LNG", CompileLanguage, "MARLIX.LNX", result.text, file);
  return 0;
}
