// The allocation registry: growth in steps of 100, reuse of freed entries
// only while the table is not full, the results of every operation, and the
// hard limit of 16,300 entries.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "common/Registry.h"

namespace {

// Every test starts from a fresh registry and releases it at the end.
class Registry : public ::testing::Test {
 protected:
  // The calls pass no registry object, so all tests work on one shared registry and each must set
  // it up anew.
  void SetUp() override { ASSERT_EQ(AllocRegistry(RegInit), 0); }
  // This also frees every block still registered. A test may therefore call std::free only on
  // blocks it has removed or replaced, or that were never registered; freeing another would
  // release it twice.
  void TearDown() override { AllocRegistry(RegFreeAll); }

  // Blocks come from malloc because they end either in the registry's own release or in std::free.
  static void* Block() { return std::malloc(1); }

  // Registers n new blocks and returns them.
  static std::vector<void*> AddBlocks(int n) {
    std::vector<void*> blocks;
    for (int i = 0; i < n; ++i) {
      blocks.push_back(Block());
      EXPECT_EQ(AllocRegistry(RegAdd, blocks.back()), 0);
    }
    return blocks;
  }

  // Capacity is the number of slots, count the slots used so far including emptied ones, and live
  // the slots that hold a block. Five adds and one remove give 100, 5 and 4.
  static void ExpectState(int capacity, int count, int live) {
    RegistryView view = InspectRegistry();
    EXPECT_EQ(view.capacity, capacity);
    EXPECT_EQ(view.count, count);
    EXPECT_EQ(view.live, live);
  }
};

TEST_F(Registry, InitGivesAnEmptyTableOf100Entries) {
  ExpectState(100, 0, 0);
  EXPECT_NE(InspectRegistry().table, nullptr);
}

TEST_F(Registry, The101stAddGrowsTheTableTo200) {
  std::vector<void*> blocks = AddBlocks(100);
  ExpectState(100, 100, 100);
  void* extra = Block();
  EXPECT_EQ(AllocRegistry(RegAdd, extra), 0);
  ExpectState(200, 101, 101);
  // The view is taken after the growth, since a table pointer from before it may no longer be
  // valid.
  RegistryView view = InspectRegistry();
  for (int i = 0; i < 100; ++i) EXPECT_EQ(view.table[i], blocks[i]) << i;
  EXPECT_EQ(view.table[100], extra);
}

TEST_F(Registry, AddReusesAFreedEntryWhileTheTableIsNotFull) {
  std::vector<void*> blocks = AddBlocks(5);
  // Removing empties the slot but leaves the block to the caller, who frees it at the end. The
  // count stays at 5, and only live drops.
  EXPECT_EQ(AllocRegistry(RegRemove, blocks[2]), 1);
  ExpectState(100, 5, 4);
  void* r = Block();
  EXPECT_EQ(AllocRegistry(RegAdd, r), 0);
  ExpectState(100, 5, 5);
  EXPECT_EQ(InspectRegistry().table[2], r);
  std::free(blocks[2]);
}

TEST_F(Registry, AddFillsTheLowestFreedEntryFirst) {
  std::vector<void*> blocks = AddBlocks(6);
  // Freeing 4 before 1 tells the two rules apart: reuse in the order of freeing would fill slot 4
  // first.
  AllocRegistry(RegRemove, blocks[4]);  // the higher one freed first
  AllocRegistry(RegRemove, blocks[1]);
  void* r = Block();
  void* s = Block();
  AllocRegistry(RegAdd, r);
  EXPECT_EQ(InspectRegistry().table[1], r);
  EXPECT_EQ(InspectRegistry().table[4], nullptr);
  AllocRegistry(RegAdd, s);
  EXPECT_EQ(InspectRegistry().table[4], s);
  ExpectState(100, 6, 6);
  std::free(blocks[1]);
  std::free(blocks[4]);
}

TEST_F(Registry, AFullTableGrowsEvenWithAFreedEntry) {
  std::vector<void*> blocks = AddBlocks(100);
  AllocRegistry(RegRemove, blocks[5]);
  void* r = Block();
  EXPECT_EQ(AllocRegistry(RegAdd, r), 0);
  // A count equal to the capacity triggers the growth, without a search for gaps. The new block
  // goes to slot 100 and slot 5 stays empty, so 101 slots are used and 100 are live.
  ExpectState(200, 101, 100);
  EXPECT_EQ(InspectRegistry().table[100], r);
  EXPECT_EQ(InspectRegistry().table[5], nullptr);
  std::free(blocks[5]);
}

TEST_F(Registry, RemoveAndReplaceOfUnknownBlocksChangeNothing) {
  std::vector<void*> blocks = AddBlocks(3);
  int unknown = 0;
  int other = 0;  // never registered, so never freed
  // The result is 1 here as well, so it does not tell whether the block was found.
  EXPECT_EQ(AllocRegistry(RegRemove, &unknown), 1);
  EXPECT_EQ(AllocRegistry(RegReplace, &other, &unknown), 1);
  ExpectState(100, 3, 3);
  // A stack address in the table would be passed to free by TearDown, so a mismatch stops the test
  // at once.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(InspectRegistry().table[i], blocks[i]);
}

TEST_F(Registry, ReplacePutsTheNewBlockInThePlaceOfTheOld) {
  std::vector<void*> blocks = AddBlocks(3);
  void* q = Block();
  // The new block comes first and the old one second. The old block is not freed by the call and
  // belongs to the caller again.
  EXPECT_EQ(AllocRegistry(RegReplace, q, blocks[1]), 1);
  ExpectState(100, 3, 3);
  EXPECT_EQ(InspectRegistry().table[1], q);
  std::free(blocks[1]);
}

TEST_F(Registry, UnknownOperationCodesReturn0AndChangeNothing) {
  std::vector<void*> blocks = AddBlocks(2);
  void* probe = Block();
  // The values lie on both sides of the valid codes and at both ends of the 16-bit range of the
  // parameter.
  for (int op : {-1, 5, 100, 32767, -32768}) {
    SCOPED_TRACE(op);
    EXPECT_EQ(AllocRegistry(static_cast<std::int16_t>(op), probe, blocks[0]), 0);
    ExpectState(100, 2, 2);
    ASSERT_EQ(InspectRegistry().table[0], blocks[0]);
    ASSERT_EQ(InspectRegistry().table[1], blocks[1]);
  }
  std::free(probe);
}

TEST_F(Registry, FreeAllReleasesTheTableAndSkipsFreedEntries) {
  // With 150 blocks the table has grown to 200 slots, and the two removals leave a gap on each
  // side of the old end at 100.
  std::vector<void*> blocks = AddBlocks(150);
  AllocRegistry(RegRemove, blocks[7]);
  AllocRegistry(RegRemove, blocks[120]);
  EXPECT_EQ(AllocRegistry(RegFreeAll), 0);
  EXPECT_EQ(InspectRegistry().table, nullptr);
  std::free(blocks[7]);
  std::free(blocks[120]);
  // Released: nothing is registered any more, and a second release is harmless.
  void* late = Block();
  // Without a table an add is refused with 1, so the block stays with the caller, who frees it
  // below.
  EXPECT_EQ(AllocRegistry(RegAdd, late), 1);
  EXPECT_EQ(AllocRegistry(RegRemove, late), 1);
  EXPECT_EQ(AllocRegistry(RegReplace, late, late), 1);
  EXPECT_EQ(AllocRegistry(RegFreeAll), 0);
  std::free(late);
  // A new set-up makes the registry usable again.
  ASSERT_EQ(AllocRegistry(RegInit), 0);
  ExpectState(100, 0, 0);
}

TEST_F(Registry, PastTheLimitAddRefusesAndRegistersNothing) {
  // The limit is a multiple of the growth step, 163 * 100, so the table is completely full here.
  // The returned pointers are dropped because TearDown frees the blocks.
  AddBlocks(kRegistryMaxEntries);
  ExpectState(16300, 16300, 16300);
  void* refused = Block();
  EXPECT_EQ(AllocRegistry(RegAdd, refused), 1);
  ExpectState(16300, 16300, 16300);
  RegistryView view = InspectRegistry();
  for (int i = 0; i < view.count; ++i) ASSERT_NE(view.table[i], refused) << i;
  std::free(refused);  // still the caller's
}

}  // namespace
