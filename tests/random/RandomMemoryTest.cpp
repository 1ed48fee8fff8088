// The random system compiler when memory runs out: a group whose entry
// copies cannot be had is not made, an entry that cannot be had is dropped,
// each with a complaint, and the index still holds only whole records.
//
// This program replaces malloc and realloc with pass-throughs to the C
// library that refuse one chosen block size; the sizes chosen here are those
// of the compiler's entry arrays and occur nowhere else in a run.
#include <cstddef>
#include <string>

#include "RandomTestSupport.h"
#include "platform/RunHost.h"

#if defined(__SANITIZE_ADDRESS__)
#define RANDOM_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RANDOM_TEST_SANITIZED 1
#endif
#endif

namespace {
std::size_t refusedBlockSize = 0;  // 0: every request is served
}  // namespace

#if !defined(RANDOM_TEST_SANITIZED) && !defined(_WIN32)
extern "C" void* __libc_malloc(std::size_t size);
extern "C" void* __libc_realloc(void* block, std::size_t size);
extern "C" void* malloc(std::size_t size) noexcept {
  return size != 0 && size == refusedBlockSize ? nullptr : __libc_malloc(size);
}
extern "C" void* realloc(void* block, std::size_t size) noexcept {
  return size != 0 && size == refusedBlockSize ? nullptr : __libc_realloc(block, size);
}
#endif

namespace {

std::string Repeat(const std::string& text, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += text;
  return result;
}

// Compiles source while blocks of refused bytes cannot be had.
std::string CompileRefusing(const TempHome& home, const std::string& source, std::size_t refused) {
  home.Write("MARLIX.RAN", source);
  refusedBlockSize = refused;
  std::string console = RunInHome(home, CompileRandomSystem);
  refusedBlockSize = 0;
  return console;
}

// The copies of a 999-entry list (3,996 bytes) cannot be had: the two
// groups are not made, the item after them has no group to go to.
TEST(RandomMemory, GroupWithoutMemoryForItsEntriesIsNotMade) {
  POSIX_ONLY("malloc replaced by pass-throughs to the GNU C library");
#ifdef RANDOM_TEST_SANITIZED
  GTEST_SKIP() << "the sanitizer owns malloc";
#endif
  TempHome home;
  std::string console =
      CompileRefusing(home, "Default:\n" + Repeat("- d\n", 999) + "Default = one two\n- stray\nPlain\n- p\n", 3996);
  EXPECT_EQ(console, kRandomHeading + "\n  Out of memory in line 1001 of MARLIX.RAN: one"
                                      "\n  Out of memory in line 1001 of MARLIX.RAN: two");
  EXPECT_TRUE(RunFailed());
  std::string texts = home.Read("MARLIX.RLN");
  EXPECT_EQ(texts, Repeat("d\r\n", 999) + "p\r\n");
  auto groups = ReadIndex(home.Read("MARLIX.RDX"));
  ASSERT_EQ(Names(groups), (TextList{"\x01" "Default:", "Plain"}));
  EXPECT_EQ(groups[0].entries[0].size(), 999u);
  EXPECT_EQ(Texts(texts, groups[1], 0), TextList{"p"});
}

// A list's array grows from 32,768 to 65,535 entries (262,140 bytes); when
// that block cannot be had, the item is dropped and the list keeps its
// entries.
TEST(RandomMemory, EntryWithoutMemoryIsDropped) {
  POSIX_ONLY("malloc replaced by pass-throughs to the GNU C library");
#ifdef RANDOM_TEST_SANITIZED
  GTEST_SKIP() << "the sanitizer owns malloc";
#endif
  TempHome home;
  std::string console = CompileRefusing(home, "G\n" + Repeat("-x\n", 32768) + "-over\n* other list\n", 65535 * 4);
  EXPECT_EQ(console, kRandomHeading + "\n  Out of memory in line 32770 of MARLIX.RAN: -over");
  EXPECT_EQ(home.Read("MARLIX.RLN"), Repeat("x\r\n", 32768) + "other list\r\n");
  auto groups = ReadIndex(home.Read("MARLIX.RDX"));
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].entries[0].size(), 32768u);
  EXPECT_EQ(groups[0].entries[1], std::vector<unsigned long>{3ul * 32768});
}

}  // namespace
