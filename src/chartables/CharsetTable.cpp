// The charset table compiler: every *.CHS source of the home directory into
// its 1066-byte .CHX table. Five header lines, then one table line per entry
// from entry 0 (range_mode 1) or 128 (any other range_mode).
#include "chartables/CharsetTable.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "chartables/CharTables.h"
#include "common/Kinds.h"
#include "report/Complaints.h"

namespace {

// Makes each byte stand for itself: entry 65 gets count 1 and chars 65, 0, 0. Entries the source
// never reaches keep this, and the memset also fixes the bytes beyond count, which go into the
// file as they are.
void SetIdentity(CharsetTable& table) {
  std::memset(&table, 0, sizeof table);
  for (int i = 0; i < 256; ++i) {
    table.entries[i].count = 1;
    table.entries[i].chars[0] = static_cast<std::uint8_t>(i);
  }
}

// Warnings about a number header line: no number, or one its field does not hold.
void WarnAboutHeaderNumber(const TableReader& reader, int number, const char* line) {
  const DecimalShape shape = ScanDecimal(line);
  const long long lowest = number == 1 ? INT32_MIN : INT16_MIN;
  const long long highest = number == 1 ? INT32_MAX : INT16_MAX;
  if (!shape.hasDigits) {
    WarnTableLine(reader, "Header line " + std::to_string(number) + " is no number (it gives 0)", line);
  } else if (shape.value < lowest || shape.value > highest) {
    WarnTableLine(reader, "Header number out of range " + std::to_string(lowest) + " to " + std::to_string(highest), line);
  }
}

void StoreHeaderLine(TableReader& reader, int number, char* line, CharsetTable& table) {
  if (number <= 3 && reader.warnings) WarnAboutHeaderNumber(reader, number, line);
  switch (number) {
    case 1:
      table.number_a = ParseDecimal(line);
      break;
    case 2:
      // The cast keeps the low 16 bits, so a parsed 40000 is stored as -25536.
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
      // The longest suffix, " -32768", takes seven characters and the terminator, exactly the
      // buffer. The suffix also takes room from the name: with range_mode 1 it is two characters
      // long and leaves 14 of the 16.
      if (table.range_mode != 0) std::snprintf(suffix, sizeof suffix, " %d", table.range_mode);
      StoreTableName(reader, line, table.name_b, sizeof table.name_b, suffix);
      break;
    }
  }
}

// Stores the tokens of one table line into entry. A backslash-d or
// backslash-x value of 0 or 1 is stored only behind another character.
void StoreTableLine(const TableReader& reader, const char* line, const char* text, CharsetEntry& entry) {
  while (entry.count < 3) {
    text = SkipSpace(text);
    if (*text == '\0') break;
    CharToken token;
    const char* start = text;
    text = ReadCharToken(text, token);
    WarnAboutToken(reader, token, start);
    // A token of any other kind, such as backslash-0, uses up text but no place in chars. For the
    // line "\d0 A \d0" the first value is dropped, then A and 0 are stored, giving count 2.
    const bool stored = token.kind == TokenKind::Plain ||
                        (token.kind == TokenKind::Numeric && (token.value > 1 || entry.count > 0));
    if (stored) entry.chars[entry.count++] = token.value;
    // A token without a number has already been warned about by WarnAboutToken.
    if (token.kind == TokenKind::Numeric && !stored && token.note != TokenNote::NoNumber) {
      WarnTableLine(reader, "Value 0 or 1 as the first character stores nothing", std::string(start, text));
    }
  }
  if (*SkipSpace(text) != '\0') WarnTableLine(reader, "More than three characters: the rest of the line is not read", line);
}

}  // namespace

void CompileCharsetSource(TableReader& reader, CharsetTable& table) {
  SetIdentity(table);
  int significantLines = 0;
  // Only a starting value: the third header line replaces it before the first table line can use
  // it.
  int current = 128;
  while (char* line = NextSignificantLine(reader)) {
    ++significantLines;
    if (significantLines <= kCharsetHeaderLines) {
      StoreHeaderLine(reader, significantLines, line, table);
      if (significantLines == 3) current = FirstTableEntry(table.range_mode);
      continue;
    }
    CharsetEntry& entry = table.entries[current];
    // Cleared before the END test, so the entry at which END stands is left with count 0 and not
    // with its identity. With range_mode 0 and END right after the header, that is entry 128. A
    // source that simply runs out leaves the next entry as identity.
    entry.count = 0;
    const char* text = SkipSpace(line);
    // Leading blanks are already skipped here, so an indented END also ends the table, unlike in
    // an escape source.
    if (IsEndWord(text)) return;
    // Table lines can therefore set at most entries 0 to 254, or 128 to 254, and current never
    // runs past the array.
    if (current == kCharsetLastEntry) {
      WarnTableLine(reader,
                    "Table line for entry " + std::to_string(kCharsetLastEntry) +
                        ", which no line sets: the rest of the source is not read",
                    line);
      return;
    }
    StoreTableLine(reader, line, text, entry);
    ++current;
  }
  if (significantLines < kCharsetHeaderLines && reader.warnings) {
    // At its last line; an empty source at line 1.
    const std::string problem = "Source ends after " + std::to_string(significantLines) + " of its five header lines";
    WarnAboutLine(InputName(reader.file), std::max(reader.lineNumber, 1LL), problem.c_str(), "");
  }
}

namespace {

constexpr char kCharsetHeading[] = "\nProcessing Charset Tables.";

// The image is written only after the whole source has been compiled, and FinishTableFiles
// discards the output if reading failed.
void CompileOpenedCharset(TableFiles& files) {
  CharsetTable table;
  CompileCharsetSource(files.reader, table);
  FinishTableFiles(files, &table, sizeof table, std::to_string(table.entries.size()) + " entries");
}

}  // namespace

void CompileCharsetTables(const RunContext& run) {
  const KindEntry& kind = EntryOf(FileKind::Charset);
  for (const std::string& name : FindTableSources(run, HomeSourcePattern(kind).c_str(), kCharsetHeading)) {
    TableFiles files;
    // A source that cannot be opened is passed over and the remaining ones are still compiled.
    if (OpenTableFiles(run, name, kind.compiled, files)) CompileOpenedCharset(files);
  }
  // Clears the list of sources that FindTableSources set for this step.
  SetStepSources({});
}

void CompileCharsetFile(const RunContext& run, const char* sourcePath, const char* outputPath) {
  PrintHeading(kCharsetHeading);
  TableFiles files;
  if (OpenTableFilesAt(run, sourcePath, outputPath, files)) CompileOpenedCharset(files);
}
