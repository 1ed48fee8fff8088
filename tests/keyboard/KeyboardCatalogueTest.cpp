// The keyboard catalogue: its invariants, spot codes and the name search.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include "common/Utils.h"
#include "keyboard/KeyboardCatalogue.h"

namespace {

// Pins down the keyboard catalogue from two sides: the raw array, walked by index, and the name
// search, which works on a table that SortKeyboardCatalogue must fill first. The array splits at
// kCommandCount into commands before it and key names from there on. Expected codes, groups and
// counts are written out here, so a deliberate change in the catalogue needs the matching change
// in these tests. Wherever a search result is read, an ASSERT on null stands before it, because an
// EXPECT would carry on and dereference the null pointer.
std::string Prefix(CommandGroup group) {
  switch (group) {
    case kArea: return "Area";
    case kEdit: return "Edit";
    case kList: return "List";
    case kNode: return "Node";
    case kRead: return "Read";
    case kFile: return "File";
    // kGeneral would land here too, but the caller checks Help and Menu by their full names first.
    // For another unlisted value the empty prefix differs from the first letters of a named entry,
    // so an unexpected group shows up as a failure.
    default: return "";
  }
}

TEST(KeyboardCatalogue, CommandsComeFirstInCodeOrderWithTheirGroups) {
  std::map<int, int> perGroup;
  for (std::size_t i = 0; i < kCommandCount; ++i) {
    const KeyboardEntry& entry = KeyboardCatalogue[i];
    // The code is the index plus 0xFF01, so inserting or moving a command shifts the codes of
    // those behind it. Index 0 is Help with 0xFF01, index 159 is FileUnMarkAll with 0xFFA0.
    EXPECT_EQ(entry.code, 0xFF01 + i) << entry.name;
    ++perGroup[entry.group];
    std::string name = entry.name;
    if (entry.group == kGeneral) {
      EXPECT_TRUE(name == "Help" || name == "Menu") << name;
    } else {
      EXPECT_EQ(name.substr(0, 4), Prefix(static_cast<CommandGroup>(entry.group))) << name;
    }
  }
  // The keys are the group values, each a single bit, and the counts add up to 160 commands.
  // Comparing whole maps also catches a group not listed here, since it would appear as an extra
  // key.
  std::map<int, int> expected = {{1, 14}, {2, 47}, {4, 2}, {8, 14}, {16, 10}, {32, 58}, {64, 15}};
  EXPECT_EQ(perGroup, expected);
  // Key names have group 0 and codes below 0xFF01, so the code alone tells a key from a command.
  // The highest one in the table of key codes below is 0xFE00, for Macro.
  for (std::size_t i = kCommandCount; i < kKeyboardEntryCount; ++i) {
    EXPECT_EQ(KeyboardCatalogue[i].group, 0) << KeyboardCatalogue[i].name;
    EXPECT_LT(KeyboardCatalogue[i].code, 0xFF01) << KeyboardCatalogue[i].name;
  }
}

TEST(KeyboardCatalogue, NamesAreUniqueFindableAndPadded) {
  std::set<std::string> folded;
  std::size_t longest = 0;
  for (const KeyboardEntry& entry : KeyboardCatalogue) {
    // The bounded length stops at the end of the field even if a terminator is missing; the ASSERT
    // then ends the test before the name is used as a C string.
    std::size_t length = strnlen(entry.name, kKeyboardNameSize);
    ASSERT_LT(length, kKeyboardNameSize);
    // Not just the terminator but the whole rest of the field must be zero bytes.
    for (std::size_t i = length; i < kKeyboardNameSize; ++i) EXPECT_EQ(entry.name[i], '\0') << entry.name;
    // With this and the next check, a one-character word such as x or a word starting with $ such
    // as $41 can match no entry; the search cases further down expect exactly that.
    EXPECT_GT(length, 1u) << entry.name;
    EXPECT_NE(entry.name[0], '$') << entry.name;
    longest = std::max(longest, length);
    std::string name = entry.name;
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF, which a plain char above 0x7F may be.
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The second member is false if the folded name was already in the set. Two names differing
    // only in case would leave the case-blind search with two candidates.
    EXPECT_TRUE(folded.insert(name).second) << entry.name;
  }
  // Equality, not an upper bound: adding a longer name or removing the only longest one both fail
  // until the constant is adjusted.
  EXPECT_EQ(longest, kMaxKeyboardWordLength);
  KeyboardTable sorted;
  SortKeyboardCatalogue(sorted);
  // Walks the unsorted catalogue and searches the sorted copy, so an entry lost or altered by the
  // sorting is noticed as well.
  for (const KeyboardEntry& entry : KeyboardCatalogue) {
    const KeyboardEntry* found = FindKeyboardEntry(sorted, entry.name);
    ASSERT_NE(found, nullptr) << entry.name;
    EXPECT_EQ(found->code, entry.code) << entry.name;
    EXPECT_EQ(found->group, entry.group) << entry.name;
  }
}

// Alt with a letter is the letter key's scan code alone: the same scan codes
// as the character table of the utilities.
TEST(KeyboardCatalogue, AltLettersCarryTheLetterScanCodes) {
  KeyboardTable sorted;
  SortKeyboardCatalogue(sorted);
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    char name[3] = {'@', letter, '\0'};
    const KeyboardEntry* entry = FindKeyboardEntry(sorted, name);
    ASSERT_NE(entry, nullptr) << name;
    // The scan code sits in the high byte and the low byte stays 0: for A, 0x1E shifted by 8 gives
    // 0x1E00.
    EXPECT_EQ(entry->code, CharScanCode(letter) << 8) << name;
    char ctrl[3] = {'^', letter, '\0'};
    entry = FindKeyboardEntry(sorted, ctrl);
    ASSERT_NE(entry, nullptr) << ctrl;
    // Ctrl with a letter is the control character itself, with no scan code: A gives 1 and Z gives
    // 26, which is 0x001A.
    EXPECT_EQ(entry->code, letter - 'A' + 1) << ctrl;
  }
}

// Every key name with its code, as the editor's keystroke words are: scan
// code high, typed character low. Written out name by name, so that a code
// changed in the catalogue shows here (the compiler and the dump read the
// same catalogue, so their round trip cannot).
struct KeyCode {
  const char* name;
  unsigned code;
};
const KeyCode kKeyCodes[] = {
    {"F1", 0x3B00},  {"F2", 0x3C00},  {"F3", 0x3D00},  {"F4", 0x3E00},  {"F5", 0x3F00},   {"F6", 0x4000},
    {"F7", 0x4100},  {"F8", 0x4200},  {"F9", 0x4300},  {"F10", 0x4400}, {"F11", 0x8500},  {"F12", 0x8600},
    {"#F1", 0x5400}, {"#F2", 0x5500}, {"#F3", 0x5600}, {"#F4", 0x5700}, {"#F5", 0x5800},  {"#F6", 0x5900},
    {"#F7", 0x5A00}, {"#F8", 0x5B00}, {"#F9", 0x5C00}, {"#F10", 0x5D00}, {"#F11", 0x8700}, {"#F12", 0x8800},
    {"^F1", 0x5E00}, {"^F2", 0x5F00}, {"^F3", 0x6000}, {"^F4", 0x6100}, {"^F5", 0x6200},  {"^F6", 0x6300},
    {"^F7", 0x6400}, {"^F8", 0x6500}, {"^F9", 0x6600}, {"^F10", 0x6700}, {"^F11", 0x8900}, {"^F12", 0x8A00},
    {"@F1", 0x6800}, {"@F2", 0x6900}, {"@F3", 0x6A00}, {"@F4", 0x6B00}, {"@F5", 0x6C00},  {"@F6", 0x6D00},
    {"@F7", 0x6E00}, {"@F8", 0x6F00}, {"@F9", 0x7000}, {"@F10", 0x7100}, {"@F11", 0x8B00}, {"@F12", 0x8C00},
    {"@1", 0x7800},  {"@2", 0x7900},  {"@3", 0x7A00},  {"@4", 0x7B00},  {"@5", 0x7C00},   {"@6", 0x7D00},
    {"@7", 0x7E00},  {"@8", 0x7F00},  {"@9", 0x8000},  {"@0", 0x8100},
    {"@A", 0x1E00},  {"@B", 0x3000},  {"@C", 0x2E00},  {"@D", 0x2000},  {"@E", 0x1200},   {"@F", 0x2100},
    {"@G", 0x2200},  {"@H", 0x2300},  {"@I", 0x1700},  {"@J", 0x2400},  {"@K", 0x2500},   {"@L", 0x2600},
    {"@M", 0x3200},  {"@N", 0x3100},  {"@O", 0x1800},  {"@P", 0x1900},  {"@Q", 0x1000},   {"@R", 0x1300},
    {"@S", 0x1F00},  {"@T", 0x1400},  {"@U", 0x1600},  {"@V", 0x2F00},  {"@W", 0x1100},   {"@X", 0x2D00},
    {"@Y", 0x1500},  {"@Z", 0x2C00},
    {"^A", 0x0001},  {"^B", 0x0002},  {"^C", 0x0003},  {"^D", 0x0004},  {"^E", 0x0005},   {"^F", 0x0006},
    {"^G", 0x0007},  {"^H", 0x0008},  {"^I", 0x0009},  {"^J", 0x000A},  {"^K", 0x000B},   {"^L", 0x000C},
    {"^M", 0x000D},  {"^N", 0x000E},  {"^O", 0x000F},  {"^P", 0x0010},  {"^Q", 0x0011},   {"^R", 0x0012},
    {"^S", 0x0013},  {"^T", 0x0014},  {"^U", 0x0015},  {"^V", 0x0016},  {"^W", 0x0017},   {"^X", 0x0018},
    {"^Y", 0x0019},  {"^Z", 0x001A},
    {"Esc", 0x001B}, {"Tab", 0x0009}, {"BackSpace", 0x0008}, {"^BackSpace", 0x007F}, {"Enter", 0x000D},
    {"^Enter", 0x000A}, {"Space", 0x0020},
    {"#Tab", 0x0F00}, {"@Tab", 0x0F00}, {"@BackSpace", 0x0E00}, {"@Enter", 0x1C00},
    {"^Grey*", 0x7200}, {"Key5", 0x4C00}, {"Macro", 0xFE00}, {"Auto", 0x0000},
    {"Ins", 0x5200},   {"^Ins", 0x9200},   {"@Ins", 0xA200},
    {"Del", 0x5300},   {"^Del", 0x9300},   {"@Del", 0xA300},
    {"Home", 0x4700},  {"^Home", 0x7700},  {"@Home", 0x9700},
    {"End", 0x4F00},   {"^End", 0x7500},   {"@End", 0x9F00},
    {"PgUp", 0x4900},  {"^PgUp", 0x8400},  {"@PgUp", 0x9900},
    {"PgDn", 0x5100},  {"^PgDn", 0x7600},  {"@PgDn", 0xA100},
    {"Left", 0x4B00},  {"^Left", 0x7300},  {"@Left", 0x9B00},
    {"Right", 0x4D00}, {"^Right", 0x7400}, {"@Right", 0x9D00},
    {"Up", 0x4800},    {"^Up", 0x8D00},    {"@Up", 0x9800},
    {"Down", 0x5000},  {"^Down", 0x9100},  {"@Down", 0xA000},
};

TEST(KeyboardCatalogue, EveryKeyNameHasItsKeyCode) {
  ASSERT_EQ(std::size(kKeyCodes), kKeyNameCount);
  KeyboardTable sorted;
  SortKeyboardCatalogue(sorted);
  std::set<std::string> listed;
  for (const KeyCode& key : kKeyCodes) {
    // Collected for the reverse check at the end: a name listed twice would keep the array size
    // right but leave this set one short.
    listed.insert(key.name);
    const KeyboardEntry* entry = FindKeyboardEntry(sorted, key.name);
    ASSERT_NE(entry, nullptr) << key.name;
    EXPECT_EQ(entry->code, key.code) << key.name;
    EXPECT_EQ(entry->group, 0) << key.name;
  }
  // The opposite direction: a key name in the catalogue that the table above lacks fails here.
  for (std::size_t i = kCommandCount; i < kKeyboardEntryCount; ++i)
    EXPECT_EQ(listed.count(KeyboardCatalogue[i].name), 1u) << KeyboardCatalogue[i].name;
}

// The code is signed to make room for -1. Zero could not mark a missing word, because Auto really
// has the code 0x0000. The group is not looked at when the code is -1.
struct Lookup {
  const char* word;
  int code;   // -1: not found
  int group;
};

TEST(KeyboardCatalogue, FindsWordsIgnoringTheCaseOfAsciiLettersOnly) {
  // Several commands sit at the edge of their group, such as EditAbort 0xFF63 and EditUnDelete
  // 0xFF91. The last rows must find nothing: the search wants the whole name, so neither a
  // trailing blank nor a missing last letter is forgiven.
  const Lookup cases[] = {
      {"help", 0xFF01, 4},          {"HELP", 0xFF01, 4},           {"Help", 0xFF01, 4},
      {"Menu", 0xFF02, 4},          {"AreaAbort", 0xFF03, 1},      {"readaskexit", 0xFF11, 32},
      {"ReadCommentMsg", 0xFF3D, 32}, {"ReadToggleRealMsgno", 0xFF48, 32},
      {"ReadCopyMoveForward", 0xFF1A, 32}, {"ListAbort", 0xFF4B, 8}, {"NodeSelect", 0xFF62, 16},
      {"EditAbort", 0xFF63, 2},     {"EditGoWordRight", 0xFF7F, 2}, {"EditHeader", 0xFF80, 2},
      {"EditImportText", 0xFF81, 2}, {"EditSaveMsg", 0xFF89, 2},   {"EditSaveFile", 0xFF8A, 2},
      {"EditUnDelete", 0xFF91, 2},  {"FileAbort", 0xFF92, 64},     {"FileUnMarkAll", 0xFFA0, 64},
      {"f1", 0x3B00, 0},            {"F10", 0x4400, 0},            {"F12", 0x8600, 0},
      {"#F1", 0x5400, 0},           {"#f12", 0x8800, 0},           {"^F10", 0x6700, 0},
      {"@F11", 0x8B00, 0},          {"@1", 0x7800, 0},             {"@0", 0x8100, 0},
      {"@a", 0x1E00, 0},            {"^z", 0x001A, 0},             {"Tab", 0x0009, 0},
      {"^I", 0x0009, 0},            {"#Tab", 0x0F00, 0},           {"@Tab", 0x0F00, 0},
      {"BackSpace", 0x0008, 0},     {"^BackSpace", 0x007F, 0},     {"@BackSpace", 0x0E00, 0},
      {"Enter", 0x000D, 0},         {"^Enter", 0x000A, 0},         {"@Enter", 0x1C00, 0},
      {"Esc", 0x001B, 0},           {"Space", 0x0020, 0},          {"^Grey*", 0x7200, 0},
      {"Key5", 0x4C00, 0},          {"Ins", 0x5200, 0},            {"^Ins", 0x9200, 0},
      {"@Ins", 0xA200, 0},          {"^End", 0x7500, 0},           {"^PgUp", 0x8400, 0},
      {"@Down", 0xA000, 0},         {"^Up", 0x8D00, 0},            {"Macro", 0xFE00, 0},
      {"AUTO", 0x0000, 0},
      {"x", -1, 0},                 {"$41", -1, 0},                {"", -1, 0},
      {"H\xC9LP", -1, 0},           {"h\xE9lp", -1, 0},            {"Help ", -1, 0},
      {"F13", -1, 0},               {"ReadToggleRealMsgn", -1, 0},
  };
  KeyboardTable sorted;
  SortKeyboardCatalogue(sorted);
  for (const Lookup& c : cases) {
    const KeyboardEntry* entry = FindKeyboardEntry(sorted, c.word);
    if (c.code < 0) {
      EXPECT_EQ(entry, nullptr) << c.word;
      continue;
    }
    ASSERT_NE(entry, nullptr) << c.word;
    EXPECT_EQ(entry->code, c.code) << c.word;
    EXPECT_EQ(entry->group, c.group) << c.word;
  }
}

TEST(KeyboardCatalogue, ComparisonFoldsOnlyAsciiLettersAndShorterNameIsSmaller) {
  // The braces zero the whole entry, so code and group are equal in both operands and only the
  // names can decide the result. The name must fit the field with its terminator.
  auto entry = [](const char* name) {
    KeyboardEntry e{};
    std::strcpy(e.name, name);
    return e;
  };
  EXPECT_EQ(CompareKeyboardEntries(entry("ReadMenu"), entry("READMENU")), 0);
  EXPECT_LT(CompareKeyboardEntries(entry("Read"), entry("ReadMenu")), 0);
  // Read as signed, 0xE9 would be -23 and sort before Z (0x5A); as unsigned it is 233 and sorts
  // after it.
  EXPECT_GT(CompareKeyboardEntries(entry("\xE9"), entry("Z")), 0);  // unsigned bytes
  EXPECT_LT(CompareKeyboardEntries(entry("@A"), entry("^A")), 0);
  // "_" (0x5F) lies between "Z" and "a": folding puts it after every letter.
  EXPECT_GT(CompareKeyboardEntries(entry("_"), entry("z")), 0);
}

}  // namespace
