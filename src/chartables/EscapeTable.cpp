// The escape table compiler: every *.ESC source of the home directory into
// its 1302-byte .ESX table. A name line, then record lines (a pair of raw
// bytes and up to three replacement bytes), sorted by pair.
#include "chartables/EscapeTable.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "chartables/CharTables.h"
#include "common/Kinds.h"
#include "report/Complaints.h"

int CompareEscapeRecords(const EscapeRecord* a, const EscapeRecord* b) {
  const std::uint8_t* left = reinterpret_cast<const std::uint8_t*>(a);
  const std::uint8_t* right = reinterpret_cast<const std::uint8_t*>(b);
  for (std::size_t i = 0; i < sizeof(EscapeRecord); ++i) {
    if (left[i] != right[i]) return left[i] < right[i] ? -1 : 1;
    if (left[i] == 0) break;
  }
  return 0;
}

namespace {

// Fills record from one record line: the first two bytes are the pair, as
// they stand; tokens follow. A line shorter than two bytes gets 0 for each
// missing pair byte and no replacement bytes; like every record line it is
// taken without a message (a warning with --warnings).
void StoreRecordLine(const TableReader& reader, const char* line, EscapeRecord& record) {
  const std::size_t length = std::strlen(line);
  if (length < 2) {
    WarnTableLine(reader, "Record line shorter than its pair of two characters", line);
    record.pair[0] = static_cast<std::uint8_t>(line[0]);  // the terminator when empty
    return;
  }
  record.pair[0] = static_cast<std::uint8_t>(line[0]);
  record.pair[1] = static_cast<std::uint8_t>(line[1]);
  const char* text = line + 2;
  std::size_t stored = 0;
  while (stored < 3) {
    text = SkipSpace(text);
    if (*text == '\0') break;
    CharToken token;
    const char* start = text;
    text = ReadCharToken(text, token);
    WarnAboutToken(reader, token, start);
    if (token.kind != TokenKind::None) record.chars[stored++] = token.value;
  }
  if (*SkipSpace(text) != '\0') {
    WarnTableLine(reader, "More than three replacement characters: the rest of the line is not read", line);
  }
}

// Warnings about a record line before it is stored: an indented END, and a
// pair given before (the editor finds one of the two records only).
void WarnAboutRecordLine(const TableReader& reader, const char* line, std::map<std::string, long long>& pairLines) {
  if (IsWhiteSpace(static_cast<unsigned char>(line[0])) && IsEndWord(SkipSpace(line))) {
    WarnTableLine(reader, "Indented END is a record line, not the end of the table", line);
  }
  if (std::strlen(line) < 2) return;
  auto [place, isNew] = pairLines.emplace(std::string(line, 2), reader.lineNumber);
  if (!isNew) WarnTableLine(reader, "Pair given twice (first in line " + std::to_string(place->second) + ")", line);
}

}  // namespace

void CompileEscapeSource(TableReader& reader, EscapeTable& table) {
  std::memset(&table, 0, sizeof table);
  bool nameSeen = false;
  std::map<std::string, long long> pairLines;  // the line of each pair, for warnings
  while (char* line = NextSignificantLine(reader)) {
    if (!nameSeen) {
      StoreTableName(reader, line, table.name, sizeof table.name, "");
      nameSeen = true;
      continue;
    }
    if (IsEndWord(line)) break;
    if (table.count == kMaxEscapeRecords) {
      WarnTableLine(reader, "More than " + std::to_string(kMaxEscapeRecords) + " records: the rest of the source is not read",
                    line);
      break;
    }
    if (reader.warnings) WarnAboutRecordLine(reader, line, pairLines);
    StoreRecordLine(reader, line, table.records[table.count]);
    ++table.count;
  }
  // Stable, so records that compare equal keep their source order and the
  // output never depends on the sort.
  std::stable_sort(table.records, table.records + table.count,
                   [](const EscapeRecord& a, const EscapeRecord& b) { return CompareEscapeRecords(&a, &b) < 0; });
}

namespace {

constexpr char kEscapeHeading[] = "\nProcessing Escape Character Tables.";

void CompileOpenedEscapes(TableFiles& files) {
  EscapeTable table;
  CompileEscapeSource(files.reader, table);
  FinishTableFiles(files, &table, sizeof table, std::to_string(table.count) + (table.count == 1 ? " pair" : " pairs"));
}

}  // namespace

void CompileEscapeTables(const RunContext& run) {
  const KindEntry& kind = EntryOf(FileKind::Escape);
  for (const std::string& name : FindTableSources(run, HomeSourcePattern(kind).c_str(), kEscapeHeading)) {
    TableFiles files;
    if (OpenTableFiles(run, name, kind.compiled, files)) CompileOpenedEscapes(files);
  }
  SetStepSources({});
}

void CompileEscapeFile(const RunContext& run, const char* sourcePath, const char* outputPath) {
  PrintHeading(kEscapeHeading);
  TableFiles files;
  if (OpenTableFilesAt(run, sourcePath, outputPath, files)) CompileOpenedEscapes(files);
}
