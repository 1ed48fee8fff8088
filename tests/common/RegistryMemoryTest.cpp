// The allocation registry when memory runs out: a table that cannot be had
// leaves a registry that refuses every block, and a table that cannot grow
// refuses the block that needs the room, keeping all it holds.
//
// This program replaces malloc, calloc and realloc with pass-throughs to the
// C library that refuse one chosen block size while a test asks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "TestHome.h"
#include "common/Registry.h"

#if defined(__SANITIZE_ADDRESS__)
#define REGISTRY_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define REGISTRY_TEST_SANITIZED 1
#endif
#endif

namespace {
std::size_t refusedBlockSize = 0;  // 0: every request is served
}  // namespace

#if !defined(REGISTRY_TEST_SANITIZED) && !defined(_WIN32)
extern "C" void* __libc_malloc(std::size_t size);
extern "C" void* __libc_calloc(std::size_t count, std::size_t size);
extern "C" void* __libc_realloc(void* block, std::size_t size);
extern "C" void* malloc(std::size_t size) noexcept {
  return size != 0 && size == refusedBlockSize ? nullptr : __libc_malloc(size);
}
extern "C" void* calloc(std::size_t count, std::size_t size) noexcept {
  return count * size != 0 && count * size == refusedBlockSize ? nullptr : __libc_calloc(count, size);
}
extern "C" void* realloc(void* block, std::size_t size) noexcept {
  return size != 0 && size == refusedBlockSize ? nullptr : __libc_realloc(block, size);
}
#endif

namespace {

// The table's size in bytes for entries pointers.
constexpr std::size_t TableBytes(int entries) { return static_cast<std::size_t>(entries) * sizeof(void*); }

TEST(RegistryMemory, WithoutATableEveryBlockIsRefused) {
  POSIX_ONLY("malloc replaced by pass-throughs to the GNU C library");
#ifdef REGISTRY_TEST_SANITIZED
  GTEST_SKIP() << "the sanitizer owns malloc";
#endif
  refusedBlockSize = TableBytes(kRegistryStep);
  const int init = AllocRegistry(RegInit);
  refusedBlockSize = 0;
  EXPECT_EQ(init, 1);
  EXPECT_EQ(InspectRegistry().table, nullptr);
  void* block = std::malloc(1);
  EXPECT_EQ(AllocRegistry(RegAdd, block), 1);
  std::free(block);  // still the caller's
  AllocRegistry(RegFreeAll);
}

TEST(RegistryMemory, ATableThatCannotGrowRefusesTheBlockAndKeepsTheOthers) {
  POSIX_ONLY("malloc replaced by pass-throughs to the GNU C library");
#ifdef REGISTRY_TEST_SANITIZED
  GTEST_SKIP() << "the sanitizer owns malloc";
#endif
  ASSERT_EQ(AllocRegistry(RegInit), 0);
  std::vector<void*> blocks;
  for (int i = 0; i < kRegistryStep; ++i) {
    blocks.push_back(std::malloc(1));
    ASSERT_EQ(AllocRegistry(RegAdd, blocks.back()), 0);
  }
  void* refused = std::malloc(1);
  refusedBlockSize = TableBytes(2 * kRegistryStep);
  const int add = AllocRegistry(RegAdd, refused);
  refusedBlockSize = 0;
  EXPECT_EQ(add, 1);
  RegistryView view = InspectRegistry();
  EXPECT_EQ(view.capacity, kRegistryStep);
  EXPECT_EQ(view.count, kRegistryStep);
  EXPECT_EQ(view.live, kRegistryStep);
  ASSERT_NE(view.table, nullptr);
  for (int i = 0; i < kRegistryStep; ++i) EXPECT_EQ(view.table[i], blocks[static_cast<std::size_t>(i)]) << i;
  std::free(refused);  // still the caller's
  AllocRegistry(RegFreeAll);
}

}  // namespace
