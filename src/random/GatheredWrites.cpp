// Bytes gathered for an output in a block of a megabyte, handed over whole.
// A run makes one block and reuses it: a gathering finished leaves its
// block for the next (the texts, then the entries, of each source).
#include "random/GatheredWrites.h"

#include <new>

namespace {

std::unique_ptr<char[]> spareBlock;

}  // namespace

void StartGathering(GatheredWrites& gathered, OutputFile* output) {
  gathered.output = output;
  gathered.size = 0;
}

// The block made on first use, or handed over when full.
void GatherBeyondBlock(GatheredWrites& gathered, const void* data, std::size_t size) {
  if (gathered.block == nullptr && spareBlock != nullptr) gathered.block = std::move(spareBlock);
  if (gathered.block == nullptr) gathered.block.reset(new (std::nothrow) char[kGatheredBlockSize]);
  if (gathered.size + size > kGatheredBlockSize) HandOver(gathered);
  if (gathered.block == nullptr || size > kGatheredBlockSize) {
    WriteStoredBytes(gathered.output, data, size);
    return;
  }
  std::memcpy(gathered.block.get() + gathered.size, data, size);
  gathered.size += size;
}

void HandOver(GatheredWrites& gathered) {
  if (gathered.size > 0) WriteStoredBytes(gathered.output, gathered.block.get(), gathered.size);
  gathered.size = 0;
}

void FinishGathering(GatheredWrites& gathered) {
  HandOver(gathered);
  if (spareBlock == nullptr) spareBlock = std::move(gathered.block);
  gathered.block.reset();
}
