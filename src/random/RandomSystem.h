// The random system compiler: every *.RAN of the home directory becomes its
// random text file (.RLN) and random index (.RDX).
#pragma once

#include <cstdint>

#include "common/RunContext.h"

void CompileRandomSystem(const RunContext& run);

// One source alone (velquist FILE): the source and the random index named by
// their DOS paths; the random text file is the index's name with the
// extension .RLN. Nothing else is read, and no stale output is deleted.
void CompileRandomFile(const RunContext& run, const char* sourcePath, const char* indexPath);

// The largest random text file a source may give: the index holds 32-bit
// offsets into it, so every byte of it must be within their reach. A source
// whose text file would be larger is refused and its old pair kept.
constexpr std::uint64_t kMaxRandomTextSize = 0xFFFFFFFFu;

// Tests lower the limit to see a refusal without writing 4 GB; 0 restores it.
void SetRandomTextLimit(std::uint64_t bytes);
