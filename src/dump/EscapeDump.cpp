// A .ESX escape table read back into its .ESC source: the name line, then one
// record line per record in the table's (sorted) order, which the compiler's
// stable sort keeps: the pair as its two raw bytes, then a token for each
// replacement byte up to the last that is not 0.
#include <cstring>

#include "chartables/EscapeTable.h"
#include "common/Utils.h"
#include "dump/DumpCommon.h"
#include "dump/TableTokens.h"

namespace {

constexpr std::size_t kNameAt = offsetof(EscapeTable, name);

std::size_t RecordOffset(std::size_t i) { return offsetof(EscapeTable, records) + sizeof(EscapeRecord) * i; }

bool IsWhite(std::uint8_t byte) { return IsWhiteSpace(byte); }

// The record line of record i, or a fault. The pair is the line's first two
// bytes as they stand, so they must be bytes a significant line can begin
// with; a record with no second pair byte comes from a line of one character
// (or of none: an empty comment line indented by two blanks).
std::optional<DumpResult> RecordLine(const EscapeRecord& record, std::size_t i, const std::string& name,
                                     std::string& line) {
  std::size_t at = RecordOffset(i);
  std::string what = "record " + std::to_string(i + 1);
  std::size_t charCount = kEscapeRecordChars;
  while (charCount > 0 && record.chars[charCount - 1] == 0) --charCount;
  if (record.pair[1] == 0) {
    bool alone = charCount == 0 && !IsWhite(record.pair[0]) && record.pair[0] != ';' && record.pair[0] != '\n' &&
                 record.pair[0] != '\r' && record.pair[0] != 0x1A;
    if (alone) {
      line = record.pair[0] == 0 ? "  ; (an empty record)" : std::string(1, static_cast<char>(record.pair[0]));
      return std::nullopt;
    }
    return DumpFault(name, at + offsetof(EscapeRecord, pair) + 1, what + " has no second pair byte, which only a record line of one character " +
                                       "(no white space, no \";\") and no replacement gives");
  }
  for (int j = 0; j < 2; ++j) {
    std::uint8_t byte = record.pair[j];
    bool impossible = byte == 0 || byte == '\n' || byte == '\r' || byte == 0x1A || (j == 0 && byte == ';');
    if (impossible)
      return DumpFault(name, at + offsetof(EscapeRecord, pair) + static_cast<std::size_t>(j),
                       what + " has the pair byte " + HexCode(byte, 2) + ", which no record line begins with there");
  }
  line.assign(reinterpret_cast<const char*>(record.pair), 2);
  for (std::size_t j = 0; j < charCount; ++j) {
    line += ' ';
    line += *TokenFor(record.chars[j], TokenPlace::Escape);
  }
  // White space at the end of a line is removed: a lone backslash, which
  // stores nothing, keeps a blank second pair byte.
  if (charCount == 0 && IsWhite(record.pair[1])) line += " \\";
  return std::nullopt;
}

std::optional<DumpResult> CheckRecords(const EscapeTable& table, const std::string& name) {
  if (table.count > kMaxEscapeRecords)
    return DumpFault(name, offsetof(EscapeTable, count),
                     "not an escape table: it counts " + std::to_string(table.count) + " records; at most " +
                         std::to_string(kMaxEscapeRecords) + " fit");
  for (std::size_t i = 1; i < table.count; ++i) {
    if (CompareEscapeRecords(&table.records[i - 1], &table.records[i]) > 0)
      return DumpFault(name, RecordOffset(i), "record " + std::to_string(i + 1) +
                                                  " sorts before the record ahead of it; the compiler sorts them");
  }
  static const EscapeRecord kZero{};
  for (std::size_t i = table.count; i < kEscapeSlots; ++i) {
    if (std::memcmp(&table.records[i], &kZero, sizeof kZero) != 0)
      return DumpFault(name, RecordOffset(i), "slot " + std::to_string(i + 1) + " holds bytes behind the last of its " +
                                                  Counted(table.count, "record", "records") + "; the compiler zeros it");
  }
  return std::nullopt;
}

}  // namespace

DumpResult DumpEscapeTable(std::string_view file, const std::string& name) {
  if (auto fault = CheckFixedSize(file, name, sizeof(EscapeTable), "an escape table")) return *fault;
  EscapeTable table;
  std::memcpy(&table, file.data(), sizeof table);
  const void* end = std::memchr(table.name, '\0', kEscapeNameSize);
  if (end == nullptr) return DumpFault(name, kNameAt + kEscapeNameSize - 1, "the name has no terminating NUL byte in its field");
  std::string_view stored(table.name, static_cast<std::size_t>(static_cast<const char*>(end) - table.name));
  for (std::size_t i = stored.size(); i < kEscapeNameSize; ++i) {
    if (table.name[i] != '\0') return DumpFault(name, kNameAt + i, "the name has bytes after its terminator; the compiler zeros them");
  }
  if (auto fault = CheckRecords(table, name)) return *fault;
  std::string why;
  std::optional<std::string> nameLine = NameLine(stored, kEscapeNameSize - 1, why);
  if (!nameLine) return DumpFault(name, kNameAt, "the name " + ShownText(stored) + " " + why);

  std::string lines;
  for (std::size_t i = 0; i < table.count; ++i) {
    std::string line;
    if (auto fault = RecordLine(table.records[i], i, name, line)) return *fault;
    lines += line + "\n";
  }
  std::string source = "; Escape table reconstructed by velquist-dump from " + CommentName(name) + ",\n";
  source += "; the source " + SourceNameOf(name, ".ESC") + " that gives it back.\n";
  if (stored.empty() && table.count == 0) return DumpSuccess(source);
  source += ";\n; The name of the table.\n" + *nameLine + "\n";
  if (table.count > 0)
    source += ";\n; One line per record: the pair in the first two columns, then up to three\n"
              "; replacement bytes.\n" + lines;
  return DumpSuccess(source);
}
