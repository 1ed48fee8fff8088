// The keyboard compiler: MARLIX.KEY (key bindings and macros by name) into
// MARLIX.KBD (the same as tables of codes).
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "common/RunContext.h"

// The editor loads fixed tables of this size: more would make the file unloadable.
constexpr std::size_t kMaxBindings = 256;
constexpr std::size_t kMaxMacros = 50;
constexpr std::size_t kMacroSlots = 128;    // item slots of a macro record
constexpr std::size_t kMaxMacroItems = 79;  // items a macro may hold
constexpr std::size_t kKeyboardLineBufferSize = 1024;  // at most 1023 characters a line

// The records of MARLIX.KBD, packed to bytes, little-endian, written and read
// back as they stand in memory (the layout of every compiled record).
#pragma pack(push, 1)
struct KeyBinding {
  std::uint16_t key;  // completed key code
  std::uint16_t command;
  std::uint8_t group;
};
#pragma pack(pop)

// 16-bit fields only, so no gap to pack away; left at its natural alignment
// so that its array of items may be used as an array.
struct KeyMacro {
  std::uint16_t key;                            // completed key code
  std::array<std::uint16_t, kMacroSlots> items;  // unused slots are 0
};
static_assert(offsetof(KeyBinding, key) == 0);
static_assert(offsetof(KeyBinding, command) == 2);
static_assert(offsetof(KeyBinding, group) == 4);
static_assert(sizeof(KeyBinding) == 5);
static_assert(offsetof(KeyMacro, key) == 0);
static_assert(offsetof(KeyMacro, items) == 2);
static_assert(sizeof(KeyMacro) == 258);
static_assert(std::endian::native == std::endian::little, "the records are written as they stand in memory");

// MARLIX.KBD: the binding count, the bindings, the macro count, the macros.
using KeyRecordCount = std::uint16_t;
constexpr std::size_t kBindingCountOffset = 0;
constexpr std::size_t kBindingsOffset = kBindingCountOffset + sizeof(KeyRecordCount);
constexpr std::size_t MacroCountOffset(std::size_t bindings) { return kBindingsOffset + sizeof(KeyBinding) * bindings; }
constexpr std::size_t MacrosOffset(std::size_t bindings) { return MacroCountOffset(bindings) + sizeof(KeyRecordCount); }
constexpr std::size_t KeyboardFileSize(std::size_t bindings, std::size_t macros) {
  return MacrosOffset(bindings) + sizeof(KeyMacro) * macros;
}

// Compiles MARLIX.KEY in the home directory into MARLIX.KBD.
void CompileKeyboard(const RunContext& run);

// The same for one source alone (velquist FILE): the source and the compiled
// file named by their DOS paths (or kStandardOutputPath).
void CompileKeyboardFile(const RunContext& run, const char* sourcePath, const char* outputPath);

// The key code stored for a key: a character alone (a code below 0x100) gets
// the scan code of the key that types it in its high byte; any other code is
// returned as it is.
std::uint16_t CompleteKeyCode(std::uint16_t code);
