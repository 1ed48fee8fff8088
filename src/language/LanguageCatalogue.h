// The language string catalogue: the default texts of the 276 slots, the
// names by which a language source addresses them, and the rule that leads
// from a name's id to its slot. Constant data; nothing here changes at run time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

constexpr int kTextSlots = 276;
constexpr int kTextTableSize = kTextSlots + 1;  // the last entry is null

// Slot i points to the default text of slot i; slot 276 is null.
extern const char* const DefaultTextTable[kTextTableSize];

// One record of the language name table: the id, then the name,
// NUL-terminated and NUL-filled to the end of its field.
constexpr std::size_t kLanguageNameField = 25;
#pragma pack(push, 1)
struct LanguageName {
  std::uint16_t id;
  char name[kLanguageNameField];
};
#pragma pack(pop)
static_assert(offsetof(LanguageName, name) == 2);
static_assert(sizeof(LanguageName) == 27, "LanguageName is a 27-byte record");

// The 248 names in ascending id order (ids 0 to 266).
constexpr int kLanguageNameCount = 248;
extern const std::array<LanguageName, kLanguageNameCount> LanguageNameTable;

// The slot of a language id: ids 0 to 59 keep their number, ids 60 to 260
// lead 7 slots higher, ids 261 to 266 lead 9 slots higher. The gaps are slots
// of texts that no name reaches. No id leads to slot 276.
constexpr int kLastLanguageId = 266;
constexpr int SlotOfLanguageId(int id) {
  if (id < 60) return id;
  if (id <= 260) return id + 7;
  return id + 9;
}
static_assert(SlotOfLanguageId(kLastLanguageId) == kTextSlots - 1);
