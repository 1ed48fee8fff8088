// The compiled escape table (.ESX): a name and up to 255 records, each a pair
// of characters with up to three replacement bytes, sorted by pair.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "chartables/TableSource.h"

constexpr std::size_t kEscapeNameSize = 20;  // 19 characters and the terminator
constexpr std::size_t kEscapeSlots = 256;
constexpr std::size_t kMaxEscapeRecords = 255;  // the last slot always stays zero
constexpr std::size_t kEscapeRecordChars = 3;   // replacement bytes a record holds at most

// A record packed to bytes, fields little-endian, written and read back as it
// stands in memory (the layout of every compiled record; see CharsetTable.h).
#pragma pack(push, 1)
struct EscapeRecord {
  std::uint8_t pair[2];                    // the first two bytes of the record line, as they stand
  std::uint8_t chars[kEscapeRecordChars];  // replacement bytes; 0 beyond those stored
};

// The whole file.
struct EscapeTable {
  char name[kEscapeNameSize];
  std::uint16_t count;
  EscapeRecord records[kEscapeSlots];
};
#pragma pack(pop)
static_assert(offsetof(EscapeRecord, pair) == 0);
static_assert(offsetof(EscapeRecord, chars) == 2);
static_assert(sizeof(EscapeRecord) == 5);
static_assert(offsetof(EscapeTable, name) == 0);
static_assert(offsetof(EscapeTable, count) == 20);
static_assert(offsetof(EscapeTable, records) == 22);
static_assert(sizeof(EscapeTable) == 1302);
static_assert(std::endian::native == std::endian::little,
              "the image is written as it stands in memory");

// Compares the five bytes of two records as strings of at most five bytes,
// unsigned: the first difference decides; a 0 byte shared at the same place
// ends the comparison as equal. Negative, zero or positive.
int CompareEscapeRecords(const EscapeRecord* a, const EscapeRecord* b);

// Compiles one escape source, read through reader, into table (records sorted).
void CompileEscapeSource(TableReader& reader, EscapeTable& table);
