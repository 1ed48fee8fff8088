// The allocation registry: a table of block pointers that grows in steps of
// 100 entries and is freed, with every block it holds, at the end of the run.
#include "common/Registry.h"

#include <cstdlib>

#include "common/Utils.h"

namespace {

// Entries 0 to count - 1 are the slots used so far; a null among them is the slot of a removed
// block. live falls with each removal while count stays, so live below count tells Add that a gap
// is waiting.
std::int16_t registryStep = kRegistryStep;
std::int16_t capacity = 0;
std::int16_t count = 0;
std::int16_t live = 0;
void** table = nullptr;

std::int16_t Init() {
  capacity = registryStep;
  count = 0;
  live = 0;
  table = static_cast<void**>(std::calloc(static_cast<std::size_t>(capacity), sizeof(void*)));
  return table == nullptr ? 1 : 0;
}

std::int16_t Add(void* p) {
  if (table == nullptr) return 1;
  if (count == capacity) {
    // From 16,200 entries the table still grows to 16,300; at 16,300 the block is refused.
    if (capacity > kRegistryMaxEntries - registryStep) return 1;  // never past 16,300 entries
    auto newCapacity = static_cast<std::int16_t>(capacity + registryStep);
    void* grown = GrowBuffer(table, static_cast<std::uint32_t>(newCapacity) * sizeof(void*));
    if (grown == nullptr) return 1;
    table = static_cast<void**>(grown);
    // Gaps are searched only while count is below capacity. With 100 slots used and one emptied,
    // the next block grows the table to 200 and takes index 100; the one after it fills the gap.
    capacity = newCapacity;
  } else if (live < count) {
    for (std::int16_t i = 0; i < count; ++i) {
      if (table[i] == nullptr) {
        table[i] = p;
        ++live;
        return 0;
      }
    }
  }
  table[count++] = p;
  ++live;
  return 0;
}

std::int16_t Remove(void* p) {
  for (std::int16_t i = 0; table != nullptr && i < count; ++i) {
    if (table[i] == p) {
      table[i] = nullptr;
      --live;
      break;
    }
  }
  return 1;
}

std::int16_t Replace(void* p, void* q) {
  for (std::int16_t i = 0; table != nullptr && i < count; ++i) {
    if (table[i] == q) {
      // The slot stays occupied, so count and live do not change; q itself is not freed.
      table[i] = p;
      break;
    }
  }
  return 1;
}

std::int16_t FreeAll() {
  if (table == nullptr) return 0;
  // The blocks go before the table that holds their pointers. The table pointer then becomes null,
  // so a second call returns at once.
  for (std::int16_t i = 0; i < count; ++i) FreeAndNull(&table[i]);
  FreeAndNull(&table);
  return 0;
}

}  // namespace

std::int16_t AllocRegistry(std::int16_t op, void* p, void* q) {
  switch (op) {
    case RegInit: return Init();
    case RegAdd: return Add(p);
    case RegRemove: return Remove(p);
    case RegReplace: return Replace(p, q);
    case RegFreeAll: return FreeAll();
    default: return 0;
  }
}

RegistryView InspectRegistry() { return {capacity, count, live, table}; }
