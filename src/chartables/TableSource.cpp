// Shared reading rules of the charset and escape table sources: finding and
// opening the sources, significant lines, numbers and character tokens.
#include "chartables/TableSource.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/Utils.h"
#include "report/Complaints.h"

// ---------------------------------------------------------------------------
// Search and file handling

std::vector<std::string> FindTableSources(const RunContext& run, const char* pattern, const char* heading) {
  std::vector<std::string> unreadable;
  std::vector<std::string> names = FindFiles(HomePath(run.homeDirectory, pattern), &unreadable);
  SetStepSources(names, unreadable);
  if (!names.empty()) PrintHeading(heading);
  return names;
}

bool OpenTableFiles(const RunContext& run, const std::string& name, const char* extension, TableFiles& files) {
  // HomePath's buffer is overwritten by the next call: keep a copy.
  const std::string sourcePath = HomePath(run.homeDirectory, name.c_str());
  const std::string outputName = ReplaceExtension(name.c_str(), extension);
  return OpenTableFilesAt(run, sourcePath, HomePath(OutputDirectoryOf(run), outputName.c_str()), files);
}

bool OpenTableFilesAt(const RunContext& run, const std::string& sourcePath, std::string outputPath,
                      TableFiles& files) {
  files.reader.warnings = run.options.warnings;
  files.reader.file = OpenInput(sourcePath.c_str(), InputMode::Text);
  if (files.reader.file == nullptr) return false;
  files.outputPath = std::move(outputPath);
  files.output = CreateOutput(files.outputPath.c_str(), OutputMode::Binary);
  if (files.output == nullptr) {
    CloseInput(files.reader.file);
    files.reader.file = nullptr;
    return false;
  }
  return true;
}

void FinishTableFiles(TableFiles& files, const void* image, std::size_t size, const std::string& contents) {
  FlushWarnings();
  if (InputFailed(files.reader.file)) {
    ReportUnreadable(files.reader.file);
    DiscardOutput(files.output);
  } else {
    WriteBytes(files.output, image, size);
    if (CommitOutput(files.output)) ReportCompiledFile(files.outputPath.c_str(), contents);
  }
  files.output = nullptr;
  CloseInput(files.reader.file);
  files.reader.file = nullptr;
}

// ---------------------------------------------------------------------------
// Significant lines

bool IsSkippedLine(const char* line) { return line[0] == ';' || IsBlank(line) != 0; }

void CutComment(char* line) {
  // A ";" as the first byte makes a comment line and as the second byte is
  // content; the search starts at the third byte, if the line has one.
  if (std::strlen(line) > 2) {
    char* comment = std::strchr(line + 2, ';');
    if (comment != nullptr) *comment = '\0';
  }
  TrimRight(line);
}

char* NextSignificantLine(TableReader& reader) {
  while (std::size_t stored = ReadLine(reader.file, reader.buffer, sizeof reader.buffer)) {
    ++reader.lineNumber;
    WatchLongLine(reader.longLines, reader.warnings, InputName(reader.file), reader.lineNumber, reader.buffer, stored,
                  sizeof reader.buffer);
    // The terminator ReadLine stores after the bytes read ends the text at
    // the latest; a NUL byte of the source ends it earlier.
    if (IsSkippedLine(reader.buffer)) continue;
    CutComment(reader.buffer);
    return reader.buffer;
  }
  return nullptr;
}

void ReportTableLine(const TableReader& reader, const char* problem, const char* content) {
  ComplainAboutLine(PlaceForm::LineOfFile, InputName(reader.file), reader.lineNumber, problem, content);
}

void WarnTableLine(const TableReader& reader, const std::string& problem, const std::string& text) {
  if (reader.warnings) WarnAboutLine(InputName(reader.file), reader.lineNumber, problem.c_str(), text.c_str());
}

void StoreTableName(const TableReader& reader, char* line, char* field, std::size_t fieldSize,
                    const char* suffix) {
  TrimLeft(line);
  const std::size_t suffixLength = std::strlen(suffix);
  const std::size_t room = fieldSize - 1 - suffixLength;
  std::size_t length = std::strlen(line);
  if (length > room) {
    char problem[48];
    std::snprintf(problem, sizeof problem, "Name cut to %zu characters", room);
    ReportTableLine(reader, problem, line);
    length = room;
  }
  std::memset(field, 0, fieldSize);
  std::memcpy(field, line, length);
  std::memcpy(field + length, suffix, suffixLength);
}

// ---------------------------------------------------------------------------
// Numbers and character tokens

static int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::uint16_t ParseHex(const char* text) {
  std::uint16_t value = 0;
  for (text = SkipSpace(text); HexDigitValue(*text) >= 0; ++text) {
    value = static_cast<std::uint16_t>(value * 16 + HexDigitValue(*text));
  }
  return value;
}

bool IsEndWord(const char* text) {
  static constexpr char kEnd[] = "END";
  for (std::size_t i = 0; i < 3; ++i) {
    if (FoldAsciiLetter(static_cast<unsigned char>(text[i])) != kEnd[i]) return false;  // also stops at the terminator
  }
  return text[3] == '\0';
}

// Skips the rest of a word: every byte up to the next white space or the end.
static const char* SkipToWhiteSpace(const char* text) {
  while (*text != '\0' && !IsWhiteSpace(static_cast<unsigned char>(*text))) ++text;
  return text;
}

// The hexadecimal number at text as ParseHex reads it, seen whole: whether
// it has a digit, its value (held at 0x10000 beyond 16 bits) and its end.
static DecimalShape ScanHex(const char* text) {
  DecimalShape shape{false, 0, SkipSpace(text)};
  for (; HexDigitValue(*shape.end) >= 0; ++shape.end) {
    shape.hasDigits = true;
    shape.value = std::min(shape.value * 16 + HexDigitValue(*shape.end), 0x10000LL);
  }
  return shape;
}

// The note of a backslash-d or backslash-x token at text, whose number has
// the given shape.
static TokenNote NoteOfNumber(const char* text, const DecimalShape& number) {
  if (!number.hasDigits) return TokenNote::NoNumber;
  if (number.value < 0 || number.value > 255) return TokenNote::OutOfRange;
  if (IsWhiteSpace(static_cast<unsigned char>(text[2]))) return TokenNote::NumberAfterBlank;
  return number.end == SkipToWhiteSpace(text + 2) ? TokenNote::None : TokenNote::RestSkipped;
}

const char* ReadCharToken(const char* text, CharToken& token) {
  token = CharToken{};
  if (text[0] != '\\') {
    token.kind = TokenKind::Plain;
    token.value = static_cast<unsigned char>(text[0]);
    return text + 1;
  }
  switch (text[1]) {
    case '0':
    case '\\':
      token.kind = text[1] == '0' ? TokenKind::BackslashZero : TokenKind::Plain;
      token.value = text[1] == '0' ? 0 : '\\';
      if (SkipToWhiteSpace(text + 2) != text + 2) token.note = TokenNote::RestSkipped;
      break;
    case 'd':
      token.kind = TokenKind::Numeric;
      token.value = static_cast<unsigned char>(ParseDecimal(text + 2) & 0xFF);
      token.note = NoteOfNumber(text, ScanDecimal(text + 2));
      break;
    case 'x':
      token.kind = TokenKind::Numeric;
      token.value = static_cast<unsigned char>(ParseHex(text + 2) & 0xFF);
      token.note = NoteOfNumber(text, ScanHex(text + 2));
      break;
    default:
      // The backslash is dropped; the byte after it (or the terminator) is
      // read as a token of its own.
      token.note = TokenNote::UnknownEscape;
      return text + 1;
  }
  // A backslash token runs to the next white space: the number (which may
  // have been read across a blank) does not move this point.
  return SkipToWhiteSpace(text + 2);
}

void WarnAboutToken(const TableReader& reader, const CharToken& token, const char* start) {
  if (!reader.warnings || token.note == TokenNote::None) return;
  const std::string word(start, SkipToWhiteSpace(start));
  const std::string value = std::to_string(token.value);
  switch (token.note) {
    case TokenNote::None:
      return;
    case TokenNote::NoNumber:
      WarnTableLine(reader, start[1] == 'd' ? "No number after \\d (it gives 0)" : "No hexadecimal digit after \\x (it gives 0)",
                    word);
      return;
    case TokenNote::OutOfRange:
      WarnTableLine(reader, "Character value out of range 0 to 255 (stored as " + value + ")", word);
      return;
    case TokenNote::NumberAfterBlank:
      WarnTableLine(reader, "Blank between \\" + std::string(1, start[1]) +
                                " and its number: the number is read, and its digits again as characters",
                    start);
      return;
    case TokenNote::UnknownEscape:
      WarnTableLine(reader, start[1] == '\0' ? "Backslash at the end of the line (it gives nothing)"
                                              : "Unknown escape: the backslash is dropped",
                    word);
      return;
    case TokenNote::RestSkipped:
      WarnTableLine(reader, "Text behind an escape is skipped up to the next blank", word);
      return;
  }
}
