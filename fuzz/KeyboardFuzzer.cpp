// Fuzz target of the keyboard compiler: the input is MARLIX.KEY; MARLIX.KBD
// must have the size its counts give and only values its records allow.
#include "FormatChecks.h"
#include "FuzzHome.h"
#include "keyboard/Keyboard.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  PrepareFuzzHome("MARLIX.KEY", data, size);
  RunFuzzStep(CompileKeyboard);
  RequireHomeHolds({"MARLIX.KEY", "MARLIX.KBD"});
  return 0;
}
