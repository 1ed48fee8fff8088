// Bytes for an output gathered and handed over a megabyte at a time, as
// they are to be stored: the system stores a large write at a lower cost a
// byte than many small ones. The random compiler's texts and entries are
// many short pieces.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>

#include "platform/Platform.h"

constexpr std::size_t kGatheredBlockSize = 1024 * 1024;

struct GatheredWrites {
  OutputFile* output = nullptr;
  std::unique_ptr<char[]> block;  // null until the first bytes; also when there was no memory for it
  std::size_t size = 0;           // bytes gathered, not yet handed over
};

// Begins gathering for output (nothing gathered yet).
void StartGathering(GatheredWrites& gathered, OutputFile* output);

// Gathers size bytes (handed straight over where no block can be had).
// Inline while the block has room, since it is called for every short piece.
void GatherBeyondBlock(GatheredWrites& gathered, const void* data, std::size_t size);
inline void Gather(GatheredWrites& gathered, const void* data, std::size_t size) {
  if (gathered.block != nullptr && gathered.size + size <= kGatheredBlockSize) {
    std::memcpy(gathered.block.get() + gathered.size, data, size);
    gathered.size += size;
    return;
  }
  GatherBeyondBlock(gathered, data, size);
}

// Hands the bytes gathered to the output (WriteStoredBytes); the block stays
// for more.
void HandOver(GatheredWrites& gathered);

// Hands the rest over; the block is kept for the next gathering.
void FinishGathering(GatheredWrites& gathered);
