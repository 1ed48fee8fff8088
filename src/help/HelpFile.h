// The help file compiler: MARLIX.HLP into the indexed MARLIX.HLX.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "common/RunContext.h"

// The source is read in lines of at most 1023 bytes; a longer line comes in
// pieces, each a line of its own.
constexpr std::size_t kHelpLineBufferSize = 1024;

// The compiled file: the index marker line, the index, the separator, then
// the blocks byte for byte.
constexpr char kHelpIndexMarker[] = "*I\r\n";
constexpr char kHelpSeparator[] = "\r\n\r\n";

constexpr std::size_t kHelpIndexOffset = sizeof kHelpIndexMarker - 1;  // the index follows the marker line
constexpr std::size_t kHelpSeparatorSize = sizeof kHelpSeparator - 1;
constexpr std::size_t kHelpTitleLength = 29;

// One record of the help index: the block's number, its title and the byte
// position of its first text line in the compiled file. Packed to bytes,
// little-endian, written and read back as it stands in memory (the layout of
// every compiled record).
#pragma pack(push, 1)
struct HelpIndexRecord {
  std::uint16_t id;
  char title[kHelpTitleLength + 1];  // NUL-terminated, zero-filled
  std::int32_t offset;               // -1 in the terminator record
};
#pragma pack(pop)
static_assert(offsetof(HelpIndexRecord, id) == 0);
static_assert(offsetof(HelpIndexRecord, title) == 2);
static_assert(offsetof(HelpIndexRecord, offset) == 32);
static_assert(sizeof(HelpIndexRecord) == 36, "a help index record is 36 bytes");
static_assert(std::endian::native == std::endian::little, "the index is written as it stands in memory");

void CompileHelpFile(const RunContext& run);

// The same for one source alone (velquist FILE): the source and the compiled
// file named by their DOS paths (or kStandardOutputPath).
void CompileHelpFileAt(const RunContext& run, const char* sourcePath, const char* outputPath);

// A block start line: "*B " (B in either case, then one blank).
bool IsStartLine(const char* line, std::size_t length);

// A block end line: "*E" (E in either case), whatever follows.
bool IsEndLine(const char* line, std::size_t length);

// The title of a start line of length bytes (at most 1023) into the 30-byte
// field: everything after the first comma, trimmed on both sides, cut to the
// 29 characters the field holds (and trimmed again after the cut), the rest
// of the field zero.
void ParseBlockTitle(const char* line, std::size_t length, char* title);
