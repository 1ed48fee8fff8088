// Fuzz target of velquist-dump's keyboard reader: the input is a MARLIX.KBD,
// damaged; an accepted one must compile back from its source, and its map
// must be drawn too, holding no control byte but the line feed (a file the
// reader refuses has no map: the same message).
#include <cstdlib>

#include "DumpFuzz.h"
#include "dump/KeyboardMap.h"
#include "keyboard/Keyboard.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view file(reinterpret_cast<const char*>(data), size);
  DumpResult result = DumpKeyboardFile(file, "MARLIX.KBD");
  DumpResult map = MapKeyboardFile(file, "MARLIX.KBD");
  if (map.ok != result.ok || (!map.ok && map.message != result.message)) std::abort();
  for (char c : map.text)
    if (static_cast<unsigned char>(c) < 0x20 && c != '\n') std::abort();
  if (RequireMessageOrSource(result, "MARLIX.KBD")) RequireSameFile("MARLIX.KEY", CompileKeyboard, "MARLIX.KBD", result.text, file);
  return 0;
}
