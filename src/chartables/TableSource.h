// What the charset and escape table compilers share: the search for their
// sources and the handling of one source's files, the reading of significant
// lines, the character tokens and ParseHex.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/RunContext.h"
#include "common/Utils.h"
#include "report/LongLines.h"
#include "platform/Platform.h"

// Source lines are read through a buffer of this size: at most 255 characters
// a line; a longer physical line comes in pieces, each a line of its own.
constexpr std::size_t kTableLineBufferSize = 256;

// ---------------------------------------------------------------------------
// Search and file handling

// The reading state of one source.
struct TableReader {
  InputFile* file = nullptr;
  bool warnings = false;     // the run asks for warnings
  long long lineNumber = 0;  // every line read, comments and blank lines included
  LongLineWatch longLines;
  char buffer[kTableLineBufferSize] = {};
};

// The files of one source being compiled.
struct TableFiles {
  TableReader reader;  // reads the source
  OutputFile* output = nullptr;
  std::string outputPath;  // DOS path of the output
};

// The bare names of the home directory's files matching pattern ("*.CHS").
// When there is at least one, heading is printed once, before any is opened.
// They are the step's sources (SetStepSources) until the step clears them.
std::vector<std::string> FindTableSources(const RunContext& run, const char* pattern, const char* heading);

// Opens the source name (text mode) for files.reader and starts its output
// beside it, with the same base name and the given extension. False, with
// nothing left open, when either fails; the caller goes on with the next one.
bool OpenTableFiles(const RunContext& run, const std::string& name, const char* extension, TableFiles& files);
// The same for a source and an output given by their DOS paths.
bool OpenTableFilesAt(const RunContext& run, const std::string& sourcePath, std::string outputPath,
                      TableFiles& files);

// Prints the source's warnings, writes the compiled image with one write and
// commits it, then closes the source. A source that failed while being read
// is reported and its output discarded instead, so no half-read table
// replaces a good one. A table committed is told with --verbose as holding
// contents.
void FinishTableFiles(TableFiles& files, const void* image, std::size_t size, const std::string& contents);

// ---------------------------------------------------------------------------
// Significant lines

// True for a comment line (";" as its first byte) or a blank line.
bool IsSkippedLine(const char* line);

// Cuts the comment of a significant line (the first ";" at the third byte or
// later, and everything after it) and removes trailing white space.
void CutComment(char* line);

// The next significant line of the source, comment cut and trailing white
// space removed; null at the end of the source. The line ends at its first
// NUL byte, as a C string does.
char* NextSignificantLine(TableReader& reader);

// Prints "\n  <problem> in line <n> of <source>: <content>".
void ReportTableLine(const TableReader& reader, const char* problem, const char* content);

// A warning about the current line, when the run asks for warnings.
void WarnTableLine(const TableReader& reader, const std::string& problem, const std::string& text);

// Stores the name held by line (leading white space removed here, trailing
// already gone), followed by suffix, NUL-terminated and zero-padded into a
// field of fieldSize bytes. A name too long for the room that the suffix
// leaves is cut to fit, with the complaint "Name cut to <n> characters", so
// the suffix is always kept whole (it must leave some room).
void StoreTableName(const TableReader& reader, char* line, char* field, std::size_t fieldSize,
                    const char* suffix);

// ---------------------------------------------------------------------------
// Numbers and character tokens

// The hexadecimal number at text: leading white space skipped, then digits
// 0-9, A-F, a-f for as long as they come, kept in 16 bits (so only the last
// four count). No digits give 0.
std::uint16_t ParseHex(const char* text);

// True when the rest of the line is the word END, ASCII letters in any case.
bool IsEndWord(const char* text);

// What one character token gave.
enum class TokenKind : std::uint8_t {
  None,           // no character: a backslash before any other byte
  Plain,          // a byte standing for itself, or two backslashes
  BackslashZero,  // backslash-0: each table decides what it stores for it
  Numeric,        // backslash-d or backslash-x with its number
};

// What a token does that its writer may not expect, for warnings.
enum class TokenNote : std::uint8_t {
  None,
  NoNumber,          // backslash-d without a digit, backslash-x without a hex digit: 0
  OutOfRange,        // a number outside 0 to 255: only its low 8 bits are kept
  NumberAfterBlank,  // the number was read across a blank, and its digits are read again
  UnknownEscape,     // a backslash before another byte, or at the end: dropped
  RestSkipped,       // bytes behind a backslash token, up to the next blank, skipped
};

struct CharToken {
  TokenKind kind = TokenKind::None;
  unsigned char value = 0;  // the character (0 for None and BackslashZero)
  TokenNote note = TokenNote::None;
};

// Reads the token at text (which is neither white space nor the terminator)
// and returns where the search for the next token starts; the caller skips
// white space before each token.
const char* ReadCharToken(const char* text, CharToken& token);

// The warning for a token's note, if any; start is where the token began.
void WarnAboutToken(const TableReader& reader, const CharToken& token, const char* start);

