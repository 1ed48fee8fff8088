// Checks of the constant language catalogue: the default texts, the name
// table and the rule from id to slot, against what the catalogue listing
// states about them (counts, sizes, gaps, checksums of the transcription).
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "language/LanguageCatalogue.h"

namespace {

// FNV-1a over a byte string: the expected values below were computed from the
// catalogue listing itself, not from this program's tables.
std::uint32_t Fnv1a(const std::string& bytes) {
  // The standard 32-bit FNV start value and prime. The unsigned type matters, because the product
  // is meant to wrap at 32 bits.
  std::uint32_t hash = 0x811C9DC5u;
  // Reading the bytes as unsigned char keeps those above 0x7F from being sign-extended: 0xE9 must
  // not enter the hash as 0xFFFFFFE9.
  for (unsigned char c : bytes) hash = (hash ^ c) * 0x01000193u;
  return hash;
}

std::string Upper(const char* name) {
  std::string folded(name);
  for (char& c : folded)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return folded;
}

TEST(LanguageCatalogue, DefaultTextsAreThe276ListedTexts) {
  std::string all;
  for (int slot = 0; slot < kTextSlots; ++slot) {
    // This has to stop the test, since appending a null pointer to a string is undefined.
    ASSERT_NE(DefaultTextTable[slot], nullptr) << "slot " << slot;
    all.append(DefaultTextTable[slot]);
    // The NUL behind each text puts the borders between texts into the checksum, so a character
    // moved from one slot to the next is noticed. The 7080 bytes include these 276 NULs.
    all.push_back('\0');
  }
  // One entry more than there are texts: a null pointer closes the table.
  EXPECT_EQ(DefaultTextTable[kTextSlots], nullptr);
  EXPECT_EQ(all.size(), 7080u);
  EXPECT_EQ(Fnv1a(all), 0xF363B234u);
}

TEST(LanguageCatalogue, TextsWithControlCharactersBlanksAndDirectives) {
  const std::map<int, std::string> samples = {
      {2, " Import "},
      {10, "Selected Files      "},
      {38, "\n\nMarlix %s error at line %i in file %s, of %s %s\nProblem: %s\n\nSee MARLIX.LOG!"},
      {90, "Your Msg Contains %d%% Quotes%s"},
      {148, "\rEmpty Message.\r\r--- Marlix @version\r"},
      {262, "Netmail (FrontDoor)"},
      {268, "Reading the Language Definition file"},
      {269, " Unknown Language in line %d: %s "},
      {275, "Skipping Twit Message..."},
  };
  for (const auto& [slot, text] : samples) EXPECT_EQ(DefaultTextTable[slot], text) << "slot " << slot;
  std::string tpl = DefaultTextTable[149];
  // Only the first 42 and the last 11 characters of this long template are compared here; the
  // checksum of all texts covers what lies between.
  EXPECT_EQ(tpl.substr(0, 42), "@Moved* Answer to msg in @OEcho (@ODesc).\n");
  EXPECT_EQ(tpl.substr(tpl.size() - 11), "\n\n@CFName\n\n");
}

TEST(LanguageCatalogue, NameTableIsComplete) {
  std::string records;
  std::set<int> ids;
  std::set<std::string> folded;
  std::map<std::string, int> perPrefix;
  int previousId = -1;
  for (const LanguageName& entry : LanguageNameTable) {
    int id = entry.id;
    // Strictly rising ids are also unique, and starting from -1 lets the first one be 0.
    EXPECT_GT(id, previousId) << entry.name;
    previousId = id;
    ids.insert(id);
    std::size_t length = strnlen(entry.name, kLanguageNameField);
    ASSERT_LT(length, kLanguageNameField);
    EXPECT_GE(length, 5u) << entry.name;
    EXPECT_LE(length, 20u) << entry.name;
    for (std::size_t i = length; i < kLanguageNameField; ++i) EXPECT_EQ(entry.name[i], '\0') << entry.name;
    for (std::size_t i = 0; i < length; ++i)
      EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(entry.name[i])) || entry.name[i] == '_') << entry.name;
    EXPECT_EQ(entry.name[2], '_') << entry.name;
    ++perPrefix[std::string(entry.name, 2)];
    folded.insert(Upper(entry.name));
    // The records are hashed as they lie in memory, so the structure must have no padding; the
    // size check of 27 bytes for each record below would show it.
    records.append(reinterpret_cast<const char*>(&entry), sizeof entry);
  }
  EXPECT_EQ(folded.size(), 248u);  // unique also when case is ignored
  // The counts add up to the 248 names.
  const std::map<std::string, int> expectedPrefixes = {{"MI", 80}, {"WT", 64}, {"ST", 52}, {"WL", 14},
                                                       {"MS", 14}, {"IL", 11}, {"HD", 9},  {"ER", 4}};
  EXPECT_EQ(perPrefix, expectedPrefixes);
  std::set<int> missing;
  for (int id = 0; id <= kLastLanguageId; ++id)
    if (!ids.count(id)) missing.insert(id);
  // These 19 gaps and the 248 names together make up the 267 ids from 0 to 266.
  const std::set<int> expectedMissing = {36, 37, 38, 39, 40, 51, 52, 53, 54, 55, 56, 57, 64, 65, 66, 67, 68, 69, 255};
  EXPECT_EQ(missing, expectedMissing);
  EXPECT_EQ(records.size(), 248u * 27u);
  EXPECT_EQ(Fnv1a(records), 0x4E5DFC59u);  // ids little-endian, names NUL-filled
}

TEST(LanguageCatalogue, IdsLeadToDistinctSlotsAndLeave28Unreached) {
  // The samples sit on both sides of each jump: up to id 59 the slot equals the id, from 60 to 260
  // it is the id + 7, and from 261 on the id + 9.
  EXPECT_EQ(SlotOfLanguageId(0), 0);
  EXPECT_EQ(SlotOfLanguageId(59), 59);
  EXPECT_EQ(SlotOfLanguageId(60), 67);
  EXPECT_EQ(SlotOfLanguageId(260), 267);
  EXPECT_EQ(SlotOfLanguageId(261), 270);
  EXPECT_EQ(SlotOfLanguageId(266), 275);
  std::set<int> reached;
  for (const LanguageName& entry : LanguageNameTable) {
    int slot = SlotOfLanguageId(entry.id);
    EXPECT_TRUE(reached.insert(slot).second) << "slot " << slot << " twice";
    EXPECT_LT(slot, kTextSlots);
  }
  std::set<int> unreached;
  for (int slot = 0; slot < kTextTableSize; ++slot)
    if (!reached.count(slot)) unreached.insert(slot);
  // The unreached slots have two causes. Some belong to ids without a name: 36 to 40 and 51 to 57
  // directly, 71 to 76 as ids 64 to 69 plus 7, and 262 as id 255 plus 7. The others are skipped by
  // the jumps: 60 to 66, then 268 and 269. Slot 276 is the null entry.
  std::set<int> expected = {262, 268, 269, 276};
  for (int s = 36; s <= 40; ++s) expected.insert(s);
  for (int s = 51; s <= 57; ++s) expected.insert(s);
  for (int s = 60; s <= 66; ++s) expected.insert(s);
  for (int s = 71; s <= 76; ++s) expected.insert(s);
  EXPECT_EQ(unreached, expected);  // the 28 text slots and the end of the table
}

}  // namespace
