// The allocation registry: one process-wide table of heap blocks that live
// until the end of the run and are freed all at once by RegFreeAll.
#pragma once

#include <cstdint>

enum RegOperation : std::int16_t {
  RegInit = 0,     // start an empty registry with room for 100 entries
  RegAdd = 1,      // register block p
  RegRemove = 2,   // forget block p without freeing it
  RegReplace = 3,  // put block p in the place of registered block q
  RegFreeAll = 4,  // free every registered block, then the table
};

// Growth step and the most entries the table may ever hold.
constexpr std::int16_t kRegistryStep = 100;
constexpr std::int16_t kRegistryMaxEntries = 16300;

// Results: RegInit 0, or 1 when the table cannot be allocated; RegAdd 0, or 1
// when the table is full and cannot grow (past 16,300 entries it never does),
// the block then not registered; RegRemove and RegReplace always 1; RegFreeAll
// and unknown codes 0. Any operation but RegInit on a registry without a table
// does nothing (RegAdd then refuses with 1).
std::int16_t AllocRegistry(std::int16_t op, void* p = nullptr, void* q = nullptr);

// A view of the registry's state, for tests.
struct RegistryView {
  std::int16_t capacity;
  std::int16_t count;
  std::int16_t live;
  void* const* table;  // null when there is no table
};
RegistryView InspectRegistry();
