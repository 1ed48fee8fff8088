// The keyboard compiler: MARLIX.KEY (key bindings and macros by name) into
// MARLIX.KBD (the same as tables of codes).
#pragma once

#include <cstdint>

#include "common/RunContext.h"

// Compiles MARLIX.KEY in the home directory into MARLIX.KBD.
void CompileKeyboard(const RunContext& run);

// The key code stored for a key: a character alone (a code below 0x100) gets
// the scan code of the key that types it in its high byte; any other code is
// returned as it is.
std::uint16_t CompleteKeyCode(std::uint16_t code);
