// The help file compiler: MARLIX.HLP into the indexed MARLIX.HLX.
#pragma once

#include <cstdint>

#include "common/RunContext.h"

// One record of the help index: the block's number, its title and the byte
// position of its first text line in the compiled file.
#pragma pack(push, 1)
struct HelpIndexRecord {
  std::uint16_t id;
  char title[30];        // at most 29 characters, NUL-terminated, zero-filled
  std::int32_t offset;   // -1 in the terminator record
};
#pragma pack(pop)
static_assert(sizeof(HelpIndexRecord) == 36, "a help index record is 36 bytes");

void CompileHelpFile(const RunContext& run);
