// The buffers of the host layer kept for reuse: a few of each size that was
// let go (a run needs at most a few at a time: the reader's, the outputs'
// being written, the comparisons'), each with its size in a header in
// front of it. The spares are plain records, so they outlive every other
// static object of the run (a buffer let go at exit is still taken back).
#include "platform/AlignedBuffers.h"

#include <new>

namespace {

// The header holds the size; it is a cache line long, so the buffer behind
// it begins at one too.
constexpr std::size_t kHeader = kBufferAlignment;
constexpr std::size_t kSpares = 8;

struct Spare {
  char* block;
  std::size_t size;
};
Spare spares[kSpares];
std::size_t spareCount = 0;

std::size_t SizeOf(char* block) { return *reinterpret_cast<std::size_t*>(block - kHeader); }

void FreeBlock(char* block) { ::operator delete[](block - kHeader, std::align_val_t{kBufferAlignment}); }

}  // namespace

char* NewAlignedBuffer(std::size_t size) {
  for (std::size_t at = 0; at < spareCount; ++at) {
    if (spares[at].size != size) continue;
    char* block = spares[at].block;
    spares[at] = spares[--spareCount];
    return block;
  }
  char* whole = static_cast<char*>(::operator new[](size + kHeader, std::align_val_t{kBufferAlignment}));
  *reinterpret_cast<std::size_t*>(whole) = size;
  return whole + kHeader;
}

void ReleaseAlignedBuffer(char* block) {
  if (block == nullptr) return;
  if (spareCount == kSpares) {
    FreeBlock(block);
    return;
  }
  spares[spareCount++] = {block, SizeOf(block)};
}
