// The keyboard compiler: MARLIX.KEY (key bindings and macros by name) into
// MARLIX.KBD (the same as tables of codes).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "common/RunContext.h"

// The editor loads fixed tables of this size: more would make the file unloadable.
constexpr std::size_t kMaxBindings = 256;
constexpr std::size_t kMaxMacros = 50;
constexpr std::size_t kMacroSlots = 128;    // item slots of a macro record
constexpr std::size_t kMaxMacroItems = 79;  // items a macro may hold
constexpr std::size_t kKeyboardLineBufferSize = 1024;  // at most 1023 characters a line

// The records of MARLIX.KBD: after a 16-bit count, the bindings; after a
// second count, the macros. Fields little-endian.
struct __attribute__((packed)) KeyBinding {
  std::uint16_t key;  // completed key code
  std::uint16_t command;
  std::uint8_t group;
};
static_assert(sizeof(KeyBinding) == 5);

struct KeyMacro {
  std::uint16_t key;                            // completed key code
  std::array<std::uint16_t, kMacroSlots> items;  // unused slots are 0
};
static_assert(sizeof(KeyMacro) == 258);

// Compiles MARLIX.KEY in the home directory into MARLIX.KBD.
void CompileKeyboard(const RunContext& run);

// The same for one source alone (velquist FILE): the source and the compiled
// file named by their DOS paths (or kStandardOutputPath).
void CompileKeyboardFile(const RunContext& run, const char* sourcePath, const char* outputPath);

// The key code stored for a key: a character alone (a code below 0x100) gets
// the scan code of the key that types it in its high byte; any other code is
// returned as it is.
std::uint16_t CompleteKeyCode(std::uint16_t code);
