// A .CHX charset table read back into its .CHS source: the five header lines
// and one table line per entry from the first that a table line describes up
// to the last that differs from the identity. With --grid, a 16 x 16 grid of
// what each byte becomes, in UTF-8 (the PC character set's characters).
#include <cstdio>
#include <cstring>

#include "chartables/CharsetTable.h"
#include "common/Cp437.h"
#include "dump/DumpCommon.h"
#include "dump/TableTokens.h"

namespace {

constexpr std::size_t kCommentColumn = 12;  // the entry numbers stand here, like the example source

CharsetEntry IdentityEntry(int i) { return {1, {static_cast<std::uint8_t>(i), 0, 0}}; }

bool Equal(const CharsetEntry& a, const CharsetEntry& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::size_t EntryOffset(int i) { return offsetof(CharsetTable, entries) + sizeof(CharsetEntry) * static_cast<std::size_t>(i); }

// The stored text of a name field: NUL-terminated, zeros after the terminator.
std::optional<DumpResult> FieldText(const char* field, std::size_t size, std::size_t offset, const std::string& name,
                                    const char* what, std::string_view& text) {
  const void* end = std::memchr(field, '\0', size);
  if (end == nullptr) return DumpFault(name, offset + size - 1, std::string(what) + " has no terminating NUL byte in its field");
  std::size_t length = static_cast<std::size_t>(static_cast<const char*>(end) - field);
  for (std::size_t i = length; i < size; ++i) {
    if (field[i] != '\0')
      return DumpFault(name, offset + i, std::string(what) + " has bytes after its terminator; the compiler zeros them");
  }
  text = std::string_view(field, length);
  return std::nullopt;
}

// The two name header lines. name_b carries " <range_mode>" when range_mode is
// not 0, unless the source ended before its fifth header line: nameB is then
// empty, with no line at all.
std::optional<DumpResult> NameLines(const CharsetTable& table, const std::string& name, std::string& nameA,
                                    std::string& nameB) {
  std::string_view a, b;
  if (auto fault = FieldText(table.name_a, kCharsetNameSize, offsetof(CharsetTable, name_a), name, "name_a", a))
    return fault;
  if (auto fault = FieldText(table.name_b, kCharsetNameSize, offsetof(CharsetTable, name_b), name, "name_b", b))
    return fault;
  std::string suffix;
  if (table.range_mode != 0) {
    suffix = " ";  // appended, not prepended: GCC 12 warns falsely (-Wrestrict) about " " + text
    suffix += std::to_string(table.range_mode);
  }
  bool endedEarly = b.empty();  // no fifth header line: nothing was appended
  if (!endedEarly && (b.size() < suffix.size() || b.substr(b.size() - suffix.size()) != suffix))
    return DumpFault(name, offsetof(CharsetTable, name_b),
                     "name_b is " + ShownText(b) + "; with range_mode " + std::to_string(table.range_mode) +
                         " the compiler ends it with " + ShownText(suffix));
  std::string why;
  std::optional<std::string> lineA = NameLine(a, kCharsetNameSize - 1, why);
  if (!lineA) return DumpFault(name, offsetof(CharsetTable, name_a), "name_a " + ShownText(a) + " " + why);
  nameA = *lineA;
  if (b.empty() && !suffix.empty()) {
    nameB.clear();
    return std::nullopt;
  }
  b.remove_suffix(suffix.size());
  std::optional<std::string> lineB = NameLine(b, kCharsetNameSize - 1 - suffix.size(), why);
  if (!lineB) return DumpFault(name, offsetof(CharsetTable, name_b), "name_b " + ShownText(b) + " " + why);
  nameB = *lineB;
  return std::nullopt;
}

// The table line of entry i, which a table line describes: its tokens, or
// "\0" for an entry of no characters.
std::optional<DumpResult> TableLine(const CharsetEntry& entry, int i, const std::string& name, std::string& line) {
  std::size_t at = EntryOffset(i);
  std::string what = "entry " + std::to_string(i);
  if (entry.count > kCharsetEntryChars)
    return DumpFault(name, at, what + " counts " + std::to_string(entry.count) + " characters; at most " +
                                   std::to_string(kCharsetEntryChars) + " fit");
  CharsetEntry identity = IdentityEntry(i);
  for (std::size_t j = entry.count; j < kCharsetEntryChars; ++j) {
    if (entry.chars[j] != identity.chars[j])
      return DumpFault(name, at + offsetof(CharsetEntry, chars) + j,
                       what + " holds " + HexCode(entry.chars[j], 2) + " behind its " +
                           Counted(entry.count, "character", "characters") + ", where the compiler leaves the identity's " +
                           HexCode(identity.chars[j], 2));
  }
  line.clear();
  for (int j = 0; j < entry.count; ++j) {
    std::optional<std::string> token = TokenFor(entry.chars[j], j == 0 ? TokenPlace::CharsetFirst : TokenPlace::CharsetLater);
    if (!token)
      return DumpFault(name, at + offsetof(CharsetEntry, chars), what + " begins with the character 0x00, which no table line stores first");
    if (j > 0) line += ' ';
    line += *token;
  }
  if (entry.count == 0) line = "\\0";
  return std::nullopt;
}

std::string WithEntryComment(std::string line, int i) {
  line += std::string(line.size() < kCommentColumn ? kCommentColumn - line.size() : 1, ' ');
  return line + "; " + std::to_string(i) + "\n";
}

// The entries that table lines describe: first to last, last being the last
// that is not the identity; every other entry must be the identity.
std::optional<DumpResult> TableLines(const CharsetTable& table, const std::string& name, std::string& lines) {
  int first = FirstTableEntry(table.range_mode);
  for (int i = 0; i < first; ++i) {
    if (!Equal(table.entries[i], IdentityEntry(i)))
      return DumpFault(name, EntryOffset(i),
                       "entry " + std::to_string(i) + " is not the identity, but with range_mode " +
                           std::to_string(table.range_mode) + " the table lines begin at entry 128");
  }
  int last = kCharsetLastEntry;
  while (last >= first && Equal(table.entries[last], IdentityEntry(last))) --last;
  for (int i = first; i <= last; ++i) {
    const CharsetEntry& entry = table.entries[i];
    if (i == kCharsetLastEntry) {
      // A line that would describe entry 255 only sets its count to 0.
      CharsetEntry ended = {0, {kCharsetLastEntry, 0, 0}};
      if (!Equal(entry, ended))
        return DumpFault(name, EntryOffset(i), "entry " + std::to_string(kCharsetLastEntry) +
                                                   " differs from the identity; no table line describes it");
      lines += WithEntryComment("END", i);
      break;
    }
    std::string line;
    if (auto fault = TableLine(entry, i, name, line)) return fault;
    if (i == last && entry.count == 0) line = "END";  // the same: END gives its entry no characters
    lines += WithEntryComment(line, i);
  }
  return std::nullopt;
}

// The signs of the grid for what shows as a blank or not at all.
constexpr char kNothing[] = "\u2205";       // ∅: an entry of no characters
constexpr char kNulSign[] = "\u2400";       // ␀: the byte 0x00
constexpr char kSpaceSign[] = "\u2420";     // ␠: a space
constexpr char kNoBreakSign[] = "\u237D";   // ⍽: 0xFF, the no-break space

// A character of a cell: a sign for the three blanks, else its PC character.
void AppendCellCharacter(std::string& cell, unsigned char byte) {
  if (byte == 0x00) {
    cell += kNulSign;
  } else if (byte == 0x20) {
    cell += kSpaceSign;
  } else if (byte == 0xFF) {
    cell += kNoBreakSign;
  } else {
    AppendCp437AsUtf8(cell, byte);
  }
}

// A cell of the grid: the characters of an entry, or a sign for none.
std::string GridCell(const CharsetEntry& entry) {
  std::string cell;
  int count = entry.count > 3 ? 3 : entry.count;
  for (int j = 0; j < count; ++j) AppendCellCharacter(cell, entry.chars[j]);
  if (count == 0) cell = kNothing;
  return cell + std::string(static_cast<std::size_t>(4 - (count == 0 ? 1 : count)), ' ');
}

std::string Grid(const CharsetTable& table, const std::string& name, std::string_view nameA, std::string_view nameB) {
  std::string grid;
  auto utf8 = [](std::string_view text) {
    std::string out;
    for (char c : text) AppendCp437AsUtf8(out, static_cast<unsigned char>(c));
    return out;
  };
  grid += CommentName(name) + ": " + utf8(nameA) + " \u2192 " + utf8(nameB) + "\n";
  grid += "What each byte becomes (row: high digit, column: low digit).\n\n";
  grid += "   ";
  for (int column = 0; column < 16; ++column) {
    char label[8];
    std::snprintf(label, sizeof label, " _%X ", column);
    grid += label;
  }
  grid.pop_back();  // no blank at the end of the line
  grid += "\n";
  for (int row = 0; row < 16; ++row) {
    char label[8];
    std::snprintf(label, sizeof label, "%X_  ", row);
    std::string line = label;
    for (int column = 0; column < 16; ++column) line += GridCell(table.entries[row * 16 + column]);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    grid += line + "\n";
  }
  grid += std::string("\n") + kNothing + " nothing   " + kNulSign + " 0x00   " + kSpaceSign + " space (0x20)   " + kNoBreakSign +
          " no-break space (0xFF)\nevery other byte as its PC character (code page 437)\n";
  return grid;
}

}  // namespace

DumpResult DumpCharsetTable(std::string_view file, const std::string& name, const DumpOptions& options) {
  if (auto fault = CheckFixedSize(file, name, sizeof(CharsetTable), "a charset table")) return *fault;
  CharsetTable table;
  std::memcpy(&table, file.data(), sizeof table);
  std::string nameA, nameB;
  if (auto fault = NameLines(table, name, nameA, nameB)) return *fault;
  std::string lines;
  if (auto fault = TableLines(table, name, lines)) return *fault;
  bool fourHeaderLines = nameB.empty();
  if (fourHeaderLines && !lines.empty())
    return DumpFault(name, offsetof(CharsetTable, name_b),
                     "name_b is empty, which with range_mode " + std::to_string(table.range_mode) +
                         " only a source of four header lines gives, yet table lines follow");
  if (options.grid) {
    std::string_view b(table.name_b);
    return DumpSuccess(Grid(table, name, table.name_a, b));
  }

  std::string source = "; Charset table reconstructed by velquist-dump from " + CommentName(name) + ",\n";
  source += "; the source " + SourceNameOf(name, ".CHS") + " that gives it back.\n";
  source += ";\n; Header: number_a, number_b, range_mode, name_a, name_b.\n";
  source += std::to_string(table.number_a) + "\n" + std::to_string(table.number_b) + "\n" +
            std::to_string(table.range_mode) + "\n" + nameA + "\n" + (fourHeaderLines ? "" : nameB + "\n");
  if (!lines.empty()) {
    source += ";\n; One line per entry, from entry " + std::to_string(FirstTableEntry(table.range_mode)) +
              " on: up to three characters each.\n" + lines;
  }
  return DumpSuccess(source);
}
