// Internal to the host layer: the buffers that the system reads into and
// writes from, each beginning at a cache line. The system copies between a
// buffer and its own pages fastest when both ends stand alike to a cache
// line; a buffer of the heap's usual alignment (16 bytes) costs such a copy
// about a third more. A buffer let go is kept for the next one of its size
// (AlignedBuffers.cpp), so that a run of many sources uses the same few
// buffers for all of them, and the heap neither grows nor breaks up with
// the number of sources.
#pragma once

#include <cstddef>
#include <memory>

constexpr std::size_t kBufferAlignment = 64;

// Takes a buffer back: kept for reuse while there is room, else freed.
void ReleaseAlignedBuffer(char* block);

struct AlignedBufferFree {
  void operator()(char* block) const { ReleaseAlignedBuffer(block); }
};
using AlignedBuffer = std::unique_ptr<char[], AlignedBufferFree>;

// A buffer of size bytes, one kept for reuse where there is one of that
// size. Its bytes are whatever they were.
char* NewAlignedBuffer(std::size_t size);
