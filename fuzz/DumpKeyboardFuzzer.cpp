// Fuzz target of velquist-dump's keyboard reader: the input is a MARLIX.KBD,
// damaged; an accepted one must compile back from its source.
#include "DumpFuzz.h"
#include "keyboard/Keyboard.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view file(reinterpret_cast<const char*>(data), size);
  DumpResult result = DumpKeyboardFile(file, "MARLIX.KBD");
  if (RequireMessageOrSource(result, "MARLIX.KBD")) RequireSameFile("MARLIX.KEY", CompileKeyboard, "MARLIX.KBD", result.text, file);
  return 0;
}
