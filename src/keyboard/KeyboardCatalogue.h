// The keyboard catalogue: the editor's commands and the key names that a
// keyboard source may use, with their codes, and the name search over them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The command group of a command: one bit per area of the editor, shown by
// the prefix of the command's name. Key names have group 0.
enum CommandGroup : std::uint8_t {
  kArea = 1,
  kEdit = 2,
  kGeneral = 4,
  kList = 8,
  kNode = 16,
  kRead = 32,
  kFile = 64,
};

constexpr std::size_t kKeyboardNameSize = 30;    // name field, NUL-padded
constexpr std::size_t kMaxKeyboardWordLength = 19;  // longest name, and longest lookup word

// One catalogue record, the same for commands and key names.
struct KeyboardEntry {
  std::uint16_t code;  // command code 0xFF01-0xFFA0, or the key code
  std::uint8_t group;  // CommandGroup of a command; 0 for a key name
  char name[kKeyboardNameSize];
};

constexpr std::size_t kCommandCount = 160;
constexpr std::uint16_t kFirstCommandCode = 0xFF01;  // the commands' codes follow on from here
constexpr std::size_t kKeyNameCount = 155;
constexpr std::size_t kKeyboardEntryCount = kCommandCount + kKeyNameCount;

// The key codes of the two special key names.
constexpr std::uint16_t kMacroMarker = 0xFE00;  // "Macro"
constexpr std::uint16_t kAutoKey = 0x0000;      // "Auto"

// The commands in the order of their codes, then the key names. Unsorted.
using KeyboardTable = std::array<KeyboardEntry, kKeyboardEntryCount>;
extern const KeyboardTable KeyboardCatalogue;

// Compares the names byte by byte, a-z folded onto A-Z, as unsigned values;
// a name that ends first is the smaller. Code and group take no part.
int CompareKeyboardEntries(const KeyboardEntry& first, const KeyboardEntry& second);

// Copies the catalogue into table and sorts the copy by name.
void SortKeyboardCatalogue(KeyboardTable& table);

// Binary search of a table sorted by SortKeyboardCatalogue for the entry
// whose name equals word (ignoring the case of a-z). word holds at most 19
// characters. Null when there is none.
const KeyboardEntry* FindKeyboardEntry(const KeyboardTable& sortedTable, const char* word);
