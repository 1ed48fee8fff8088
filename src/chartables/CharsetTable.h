// The compiled charset table (.CHX): for each of the 256 byte values up to
// three characters that replace it, behind a small header.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "chartables/TableSource.h"

constexpr std::size_t kCharsetNameSize = 17;  // 16 characters and the terminator
constexpr int kCharsetHeaderLines = 5;        // the significant lines before the table lines
constexpr int kCharsetLastEntry = 255;        // never described by a table line
constexpr std::size_t kCharsetEntryChars = 3;  // characters an entry holds at most

// The entry the first table line describes: 0 for range_mode 1, else 128.
constexpr int FirstTableEntry(int rangeMode) { return rangeMode == 1 ? 0 : 128; }

// Every record of a compiled file is a struct packed to bytes, its fields
// little-endian, written and read back as it stands in memory; the asserts
// below pin each field's offset and the record's size.
#pragma pack(push, 1)
struct CharsetEntry {
  std::uint8_t count;                      // how many of chars are valid, 0 to 3
  std::uint8_t chars[kCharsetEntryChars];  // beyond count: what the identity entry left there
};

// The whole file.
struct CharsetTable {
  std::int32_t number_a;
  std::int16_t number_b;
  std::int16_t range_mode;
  char name_a[kCharsetNameSize];
  char name_b[kCharsetNameSize];
  std::array<CharsetEntry, 256> entries;
};
#pragma pack(pop)
static_assert(offsetof(CharsetEntry, count) == 0);
static_assert(offsetof(CharsetEntry, chars) == 1);
static_assert(sizeof(CharsetEntry) == 4);
static_assert(offsetof(CharsetTable, number_a) == 0);
static_assert(offsetof(CharsetTable, number_b) == 4);
static_assert(offsetof(CharsetTable, range_mode) == 6);
static_assert(offsetof(CharsetTable, name_a) == 8);
static_assert(offsetof(CharsetTable, name_b) == 25);
static_assert(offsetof(CharsetTable, entries) == 42);
static_assert(sizeof(CharsetTable) == 1066);
static_assert(std::endian::native == std::endian::little,
              "the image is written as it stands in memory");

// Compiles one charset source, read through reader, into table.
void CompileCharsetSource(TableReader& reader, CharsetTable& table);
