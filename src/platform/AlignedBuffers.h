// Internal to the host layer: the buffers that the system reads into and
// writes from, each beginning at a cache line. The system copies between a
// buffer and its own pages fastest when both ends stand alike to a cache
// line; a buffer of the heap's usual alignment (16 bytes) costs such a copy
// about a third more.
#pragma once

#include <cstddef>
#include <memory>
#include <new>

constexpr std::size_t kBufferAlignment = 64;

struct AlignedBufferFree {
  void operator()(char* block) const { ::operator delete[](block, std::align_val_t{kBufferAlignment}); }
};
using AlignedBuffer = std::unique_ptr<char[], AlignedBufferFree>;

inline char* NewAlignedBuffer(std::size_t size) {
  return static_cast<char*>(::operator new[](size, std::align_val_t{kBufferAlignment}));
}
