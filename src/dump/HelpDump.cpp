// MARLIX.HLX read back into MARLIX.HLP. The compiled file holds the blocks of
// its source byte for byte behind their index, and the blocks, read again as
// a source, give the same blocks and the same index: so the source printed is
// a comment followed by the block texts. The file is the compiler's when the
// index is exactly what the compiler makes of the block texts.
#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "common/Utils.h"
#include "dump/DumpCommon.h"
#include "help/HelpFile.h"

namespace {

constexpr std::size_t kRecordSize = sizeof(HelpIndexRecord);
constexpr std::size_t kTitleAt = offsetof(HelpIndexRecord, title);
constexpr std::size_t kOffsetAt = offsetof(HelpIndexRecord, offset);
constexpr std::size_t kLongestPiece = kHelpLineBufferSize - 1;

// The index records up to and including the terminator (offset -1).
std::optional<DumpResult> ReadIndex(std::string_view file, const std::string& name, std::vector<HelpIndexRecord>& index) {
  for (std::size_t at = kHelpIndexOffset;; at += kRecordSize) {
    if (file.size() < at + kRecordSize)
      return DumpFault(name, file.size(),
                       "the file ends inside the help index, before its terminator record (offset -1)");
    HelpIndexRecord record;
    std::memcpy(&record, file.data() + at, kRecordSize);
    index.push_back(record);
    if (record.offset == -1) break;
  }
  const HelpIndexRecord& terminator = index.back();
  std::size_t at = kHelpIndexOffset + kRecordSize * (index.size() - 1);
  static const char kZeros[sizeof terminator.title] = {};
  if (terminator.id != 0 || std::memcmp(terminator.title, kZeros, sizeof kZeros) != 0)
    return DumpFault(name, at, "the terminator record of the help index (offset -1) has a number or title; both are zero");
  index.pop_back();
  return std::nullopt;
}

// What the compiler makes of the block texts behind the index: the records
// it would write (offsets counted from the start of the file) and whether
// every line is one it copies.
std::optional<DumpResult> CheckBlocks(std::string_view file, const std::string& name, std::size_t textsAt,
                                      const std::vector<HelpIndexRecord>& index) {
  bool inside = false;
  std::size_t record = 0;
  char line[kHelpLineBufferSize];
  for (std::size_t at = textsAt; at < file.size();) {
    // One line as the compiler reads it: up to a line feed, at most 1023 bytes.
    std::size_t length = std::min(kLongestPiece, file.size() - at);
    const void* lineFeed = std::memchr(file.data() + at, '\n', length);
    if (lineFeed != nullptr) length = static_cast<std::size_t>(static_cast<const char*>(lineFeed) - (file.data() + at)) + 1;
    std::memcpy(line, file.data() + at, length);
    line[length] = '\0';
    if (IsStartLine(line, length)) {
      if (at + length > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        return DumpFault(name, at, "a block start line past 2 GB; the compiler writes no offset that does not fit the index");
      HelpIndexRecord expected{};
      expected.id = static_cast<std::uint16_t>(ParseDecimal(line + 3));
      ParseBlockTitle(line, length, expected.title);
      expected.offset = static_cast<std::int32_t>(at + length);
      std::size_t recordAt = kHelpIndexOffset + kRecordSize * record;
      if (record == index.size())
        return DumpFault(name, at, "a block start line that the help index has no record for (it has " +
                                       Counted(index.size(), "record", "records") + ")");
      const HelpIndexRecord& found = index[record];
      std::string what = "help index record " + std::to_string(record + 1);
      if (found.id != expected.id)
        return DumpFault(name, recordAt, what + " has the number " + std::to_string(found.id) +
                                             "; its start line at offset " + std::to_string(at) + " gives " +
                                             std::to_string(expected.id));
      std::string_view foundTitle(found.title, strnlen(found.title, sizeof found.title));
      if (foundTitle != expected.title)
        return DumpFault(name, recordAt + kTitleAt,
                         what + " has the title " + ShownText(foundTitle) + "; its start line at offset " +
                             std::to_string(at) + " gives " + ShownText(expected.title));
      if (std::memcmp(found.title, expected.title, sizeof found.title) != 0)
        return DumpFault(name, recordAt + kTitleAt + foundTitle.size(),
                         what + " has bytes after its title's terminator; the compiler zeros them");
      if (found.offset != expected.offset)
        return DumpFault(name, recordAt + kOffsetAt, what + " has the offset " + std::to_string(found.offset) +
                                                  "; its block's text begins at " + std::to_string(expected.offset));
      ++record;
      inside = true;
    } else if (!inside) {
      return DumpFault(name, at, "a line outside every block; the compiler copies only the blocks");
    }
    if (IsEndLine(line, length)) inside = false;
    at += length;
  }
  if (record != index.size())
    return DumpFault(name, kHelpIndexOffset + kRecordSize * record,
                     "help index record " + std::to_string(record + 1) + " has no block start line (the blocks have " +
                         Counted(record, "start line", "start lines") + ")");
  return std::nullopt;
}

}  // namespace

DumpResult DumpHelpFile(std::string_view file, const std::string& name) {
  if (file.size() < kHelpIndexOffset ||
      file.substr(0, kHelpIndexOffset) != std::string_view(kHelpIndexMarker, kHelpIndexOffset))
    return DumpFault(name, 0, "not a help file: it does not begin with the index marker line \"*I\" CR LF");
  std::vector<HelpIndexRecord> index;
  if (auto fault = ReadIndex(file, name, index)) return *fault;
  std::size_t separatorAt = kHelpIndexOffset + kRecordSize * (index.size() + 1);
  if (file.size() < separatorAt + kHelpSeparatorSize ||
      file.substr(separatorAt, kHelpSeparatorSize) != std::string_view(kHelpSeparator, kHelpSeparatorSize))
    return DumpFault(name, separatorAt, "no separator (CR LF CR LF) behind the help index");
  std::size_t textsAt = separatorAt + kHelpSeparatorSize;
  if (auto fault = CheckBlocks(file, name, textsAt, index)) return *fault;

  std::string source = "Help screens reconstructed by velquist-dump from " + CommentName(name) + ", the source\n";
  source += "MARLIX.HLP that gives it back. Lines outside the blocks, like these, are\n";
  source += "commentary and do not reach the compiled file.\n";
  if (textsAt < file.size()) source += "\n";
  source.append(file.substr(textsAt));
  return DumpSuccess(source);
}
