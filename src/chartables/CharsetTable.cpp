// The charset table compiler: every *.CHS source of the home directory into
// its 1066-byte .CHX table. Five header lines, then one table line per entry
// from entry 0 (range_mode 1) or 128 (any other range_mode).
#include "chartables/CharsetTable.h"

#include <cstdio>
#include <cstring>

#include "chartables/CharTables.h"

namespace {

constexpr int kHeaderLines = kCharsetHeaderLines;
constexpr int kLastEntry = kCharsetLastEntry;

void SetIdentity(CharsetTable& table) {
  std::memset(&table, 0, sizeof table);
  for (int i = 0; i < 256; ++i) {
    table.entries[i].count = 1;
    table.entries[i].chars[0] = static_cast<std::uint8_t>(i);
  }
}

void StoreHeaderLine(TableReader& reader, int number, char* line, CharsetTable& table) {
  switch (number) {
    case 1:
      table.number_a = ParseDecimal(line);
      break;
    case 2:
      table.number_b = static_cast<std::int16_t>(ParseDecimal(line));
      break;
    case 3:
      table.range_mode = static_cast<std::int16_t>(ParseDecimal(line));
      break;
    case 4:
      StoreTableName(reader, line, table.name_a, sizeof table.name_a, "");
      break;
    default: {
      // The name_b text carries range_mode behind a blank, when not 0.
      char suffix[8] = "";
      if (table.range_mode != 0) std::snprintf(suffix, sizeof suffix, " %d", table.range_mode);
      StoreTableName(reader, line, table.name_b, sizeof table.name_b, suffix);
      break;
    }
  }
}

// Stores the tokens of one table line into entry. A backslash-d or
// backslash-x value of 0 or 1 is stored only behind another character.
void StoreTableLine(const char* text, CharsetEntry& entry) {
  while (entry.count < 3) {
    text = SkipSpace(text);
    if (*text == '\0') break;
    CharToken token;
    text = ReadCharToken(text, token);
    const bool stored = token.kind == TokenKind::Plain ||
                        (token.kind == TokenKind::Numeric && (token.value > 1 || entry.count > 0));
    if (stored) entry.chars[entry.count++] = token.value;
  }
}

}  // namespace

void CompileCharsetSource(TableReader& reader, CharsetTable& table) {
  SetIdentity(table);
  int significantLines = 0;
  int current = 128;
  while (char* line = NextSignificantLine(reader)) {
    ++significantLines;
    if (significantLines <= kHeaderLines) {
      StoreHeaderLine(reader, significantLines, line, table);
      if (significantLines == 3) current = FirstTableEntry(table.range_mode);
      continue;
    }
    CharsetEntry& entry = table.entries[current];
    entry.count = 0;
    const char* text = SkipSpace(line);
    if (current == kLastEntry || IsEndWord(text)) return;
    StoreTableLine(text, entry);
    ++current;
  }
}

void CompileCharsetTables(const RunContext& run) {
  for (const std::string& name : FindTableSources(run, "*.CHS", "\nProcessing Charset Tables.")) {
    TableFiles files;
    if (!OpenTableFiles(run, name, ".CHX", files)) continue;
    CharsetTable table;
    CompileCharsetSource(files.reader, table);
    FinishTableFiles(files, &table, sizeof table);
  }
}
