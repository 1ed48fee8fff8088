// Reading one random source: line pieces, line classification, items,
// headings, assignments (single-line and block form) and name lists.
#include "random/RandomSource.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/Utils.h"
#include "report/Complaints.h"
#include "report/LongLines.h"
#include "platform/Platform.h"
#include "random/GatheredWrites.h"
#include "random/RandomGroups.h"

namespace {

InputFile* source = nullptr;
OutputFile* textFile = nullptr;
const char* sourcePath = "";  // the host's path of the source, for messages
bool warnings = false;
long long lineNumber = 0;
LongLineWatch longLines;
char line[kRandomLineBufferSize];
// The line piece read last, where it stands: in the stream's buffer or in
// line. Its text is the bytes before a NUL byte, and the line feed that
// ended the piece (kept even after a NUL, so the item texts in the random
// text file stay one to a line).
const char* piece = line;
std::size_t beforeNul = 0;
bool lineFeedAfterNul = false;
std::size_t lineLength = 0;  // of the text: beforeNul, and 1 for that line feed
std::vector<long long> groupLines;  // the line that made each group of the table
std::uint64_t writeBackAt = 0;  // the text file's size at which its write-back is started next
// What ends a line of the random text file (DOS text): CR LF.
constexpr std::uint64_t kTextLineEnd = 2;

void Warn(const char* problem, const char* text) {
  if (warnings) WarnAboutLine(sourcePath, lineNumber, problem, text);
}

char* LineFrom(const char* at);

// A warning about the current line, its text from at (in the piece) on.
void WarnAt(const char* problem, const char* at) {
  if (warnings) WarnAboutLine(sourcePath, lineNumber, problem, LineFrom(at));
}

// Reads the next line piece, leaving it where it stands when it can.
bool ReadSourcePiece() {
  std::size_t stored = ReadLineInPlace(source, line, sizeof line, &piece, &beforeNul);
  if (stored == 0) return false;
  ++lineNumber;
  WatchLongLine(longLines, warnings, sourcePath, lineNumber, piece, stored, sizeof line);
  lineFeedAfterNul = beforeNul < stored && piece[stored - 1] == '\n';
  lineLength = beforeNul + (lineFeedAfterNul ? 1 : 0);
  return true;
}

// The text of the piece as a NUL-terminated string in line, from the byte at
// (a pointer into the piece) on: for messages and for the steps that cut a
// line up. The piece is copied into line when it stands elsewhere.
char* LineFrom(const char* at) {
  std::size_t offset = static_cast<std::size_t>(at - piece);
  if (piece != line) std::memcpy(line, piece, beforeNul);
  piece = line;
  if (lineFeedAfterNul) line[beforeNul] = '\n';
  line[lineLength] = '\0';
  return line + offset;
}

// Reads the next line piece into line as a NUL-terminated string.
bool ReadSourceLine() {
  if (!ReadSourcePiece()) return false;
  LineFrom(piece);
  return true;
}

// "\n  <what> in line <n> of <source>: <text>", text without its line feed.
void Complain(const char* what, const char* text) {
  ComplainAboutLine(PlaceForm::LineOfFile, sourcePath, lineNumber, what, text);
}

void ComplainNoMemory(const char* text) {
  Complain("Out of memory", text);
  MarkRunFailed();
}

bool IsCommentOrBlank(const char* text) {
  const char* start = SkipSpace(text);
  return *start == ';' || IsBlank(start);
}

// A name longer than a record holds keeps its first 20 characters.
void CutGroupName(char* name) {
  if (std::strlen(name) <= kRandomNameLength) return;
  Complain(("Name cut to " + std::to_string(kRandomNameLength) + " characters").c_str(), name);
  name[kRandomNameLength] = '\0';
  TrimRight(name);
}

void MakeGroup(const char* name, int templateIndex) {
  switch (AddGroup(name, templateIndex)) {
    case GroupResult::Made: groupLines.push_back(lineNumber); break;
    case GroupResult::TableFull: Complain("Too many groups", name); break;
    case GroupResult::NoMemory: ComplainNoMemory(name); break;
  }
}

// The list that an item line's marker selects (its place in kRandomMarkers),
// or -1 when c is no marker.
int MarkerList(char c) {
  switch (c) {
    case '-': return 0;
    case '*': return 1;
    case '#': return 2;
    case '$': return 3;
    case '=': return 4;
    case '+': return 5;
    default: return -1;
  }
}

// The first byte of [at, end) that is no white space, or end.
const char* SkipWhite(const char* at, const char* end) {
  while (at < end && IsWhiteSpace(static_cast<unsigned char>(*at))) ++at;
  return at;
}

// The item texts, each with its CR LF, gathered and handed to the text file
// a megabyte at a time. They are handed over before any text is written
// otherwise, and at the end, so the text file keeps the order of the items.
GatheredWrites gatheredTexts;

void HandOverTexts() { HandOver(gatheredTexts); }

// Where the next text begins in the text file, the texts gathered counted.
std::uint64_t TextPosition() { return OutputPosition(textFile) + gatheredTexts.size; }

// A text and its line's CR LF, gathered.
inline void GatherText(const char* text, std::size_t length) {
  Gather(gatheredTexts, text, length);
  Gather(gatheredTexts, "\r\n", kTextLineEnd);
}

// Writes an item's text, from text to the end of the piece's text, as one
// line of the random text file: a piece holds a line feed at its end only.
void WriteItemText(const char* text) {
  const char* end = piece + beforeNul;
  if (text == end) return;  // nothing but white space: the line feed after a NUL is white space too
  if (lineFeedAfterNul) {
    GatherText(text, static_cast<std::size_t>(end - text));
  } else if (end[-1] == '\n') {
    GatherText(text, static_cast<std::size_t>(end - text) - 1);
  } else {
    HandOverTexts();
    WriteBytes(textFile, text, static_cast<std::size_t>(end - text));
  }
}

// An item's entry that could not be added, the line from its marker (start,
// in the piece) on.
void ComplainOfEntry(EntryResult entry, const char* start) {
  if (entry == EntryResult::ListFull) {
    Complain("Too many items in one list", LineFrom(start));
  } else {
    ComplainNoMemory(LineFrom(start));
  }
}

// An item line, start at its marker in the piece, wherever the piece stands.
void HandleItem(const char* start, int list) {
  if (CurrentGroup() == kNoGroup) {
    if (GroupCount() == 0) WarnAt("Item before the first group is dropped", start);
    return;
  }
  // An offset past 32 bits is cut here, but then the whole source is refused
  // (kMaxRandomTextSize): no cut offset ever reaches an index.
  EntryResult entry = AddEntry(list, static_cast<std::uint32_t>(TextPosition()));
  if (entry != EntryResult::Added) {
    ComplainOfEntry(entry, start);
    return;
  }
  const char* text = SkipWhite(start + 1, piece + beforeNul);
  WriteItemText(text);
  if (text == piece + beforeNul) WarnAt("Item without text: it shows the text of the next item", start);
}

// "<what> (first in line <n>)", n the line that made group index.
std::string WithGroupLine(const char* what, int index) {
  return std::string(what) + " (first in line " + std::to_string(groupLines[static_cast<std::size_t>(index)]) + ")";
}

void HandleHeading(char* start) {
  TrimRight(start);
  CutGroupName(start);
  const int earlier = warnings ? FindGroup(start) : kNoGroup;
  if (earlier != kNoGroup) Warn(WithGroupLine("Group defined twice", earlier).c_str(), start);
  MakeGroup(start, kNoGroup);
}

// A new group for every name not yet in the table, each a copy of the template.
void HandleName(char* name, int templateIndex) {
  CutGroupName(name);
  const int earlier = FindGroup(name);
  if (earlier != kNoGroup) {
    Warn(WithGroupLine("Name passed over: a group of that name exists", earlier).c_str(), name);
    return;
  }
  MakeGroup(name, templateIndex);
}

void ReadNameList(char* text, int templateIndex) {
  char* piece = text;
  for (;;) {
    piece = SkipSpace(piece);
    char* separator = std::strpbrk(piece, kRandomNameSeparators);
    if (separator != nullptr) *separator = '\0';
    if (!IsBlank(piece)) HandleName(TrimRight(TrimLeft(piece)), templateIndex);
    if (separator == nullptr) return;
    piece = separator + 1;
  }
}

// The lines after "name = {" up to the first line (not a comment, not blank)
// that holds a closing brace, or to the end of the source. Without a template
// they are read and ignored. False when the source ended first.
bool ReadNameBlock(int templateIndex) {
  while (ReadSourceLine()) {
    if (IsCommentOrBlank(line)) continue;
    if (std::strchr(line, '}') != nullptr) return true;
    if (templateIndex != kNoGroup) ReadNameList(TrimRight(line), templateIndex);
  }
  return false;
}

// The template named by the left part of an assignment, or kNoGroup.
int FindTemplate(char* left) {
  TrimRight(TrimLeft(left));
  if (std::strlen(left) > kMaxTemplateNameLength) {
    Complain(("Template name over " + std::to_string(kMaxTemplateNameLength) + " characters").c_str(), left);
    return kNoGroup;
  }
  char name[kRandomNameLength + 1];
  std::strcpy(name, left);
  std::strcat(name, ":");
  const int found = FindGroup(name);
  if (found == kNoGroup) Warn("No template of this name before this line: the assignment is passed over", name);
  return found;
}

void HandleAssignment(char* start, char* equals) {
  *equals = '\0';
  char* right = equals + 1;
  int templateIndex = FindTemplate(start);
  if (std::strchr(right, '{') != nullptr) {
    // The block's lines are read into the line buffer, over this one.
    const long long assignmentLine = lineNumber;
    const std::string templateName = start;
    if (!ReadNameBlock(templateIndex) && warnings) {
      WarnAboutLine(sourcePath, assignmentLine, "No closing brace: every line to the end of the source was read as names",
                    templateName.c_str());
    }
  } else if (templateIndex != kNoGroup) {
    ReadNameList(TrimRight(right), templateIndex);
  }
}

// An item line is handled where it stands; any other line as a string in
// line.
void HandleLine() {
  const char* first = SkipWhite(piece, piece + beforeNul);
  if (first < piece + beforeNul) {
    if (int list = MarkerList(*first); list >= 0) {
      HandleItem(first, list);
      return;
    }
  }
  char* start = LineFrom(first);
  if (*start == ';' || IsBlank(start)) return;
  char* equals = std::strchr(start, '=');
  if (equals != nullptr) {
    HandleAssignment(start, equals);
  } else {
    HandleHeading(start);
  }
}

// Item lines taken straight from the reader's buffer while they stand there
// whole: the bulk of a large source, at the cost of a search for the line
// feed, an entry and a copy of the text each. The position of each text is
// counted here (its bytes and the CR LF that ends it in the text file)
// rather than asked of the output. Stops before the first line that is no
// item of the current group with a text, that a piece would cut, that
// follows a cut piece or that the buffer does not hold whole:
// ReadSourcePiece takes that one. False when it took none.
bool HandleItemsInPlace() {
  if (CurrentGroup() == kNoGroup || longLines.previousCut) return false;
  std::size_t size = 0;
  const char* bytes = BytesInPlace(source, &size);
  if (bytes == nullptr) return false;
  const char* at = bytes;
  const char* end = bytes + size;
  std::uint64_t position = TextPosition();
  GroupSlot& group = GroupAt(CurrentGroup());
  while (at < end) {
    std::size_t window = std::min(static_cast<std::size_t>(end - at), sizeof line - 1);
    auto* lineFeed = static_cast<const char*>(std::memchr(at, '\n', window));
    if (lineFeed == nullptr) break;
    const char* first = SkipWhite(at, lineFeed);
    int list = first < lineFeed ? MarkerList(*first) : -1;
    if (list < 0) break;
    const char* text = SkipWhite(first + 1, lineFeed);
    if (text == lineFeed) break;  // no text: HandleItem warns of it
    ++lineNumber;
    EntryResult entry = AddEntryInRoom(group, list, static_cast<std::uint32_t>(position))
                            ? EntryResult::Added
                            : AddEntry(list, static_cast<std::uint32_t>(position));
    if (entry == EntryResult::Added) {
      std::size_t length = static_cast<std::size_t>(lineFeed - text);
      GatherText(text, length);
      position += length + kTextLineEnd;
    } else {
      piece = at;
      beforeNul = lineLength = static_cast<std::size_t>(lineFeed - at) + 1;
      lineFeedAfterNul = false;
      ComplainOfEntry(entry, first);
    }
    at = lineFeed + 1;
  }
  PassInPlace(source, static_cast<std::size_t>(at - bytes));
  if (position >= writeBackAt) {
    StartWriteBack(textFile);
    writeBackAt = position + kWriteBackStride;
  }
  return at != bytes;
}

}  // namespace

void ReadRandomSource(InputFile* input, OutputFile* output, bool warn) {
  ReleaseGroupTable();
  groupLines.clear();
  source = input;
  textFile = output;
  sourcePath = InputName(input);
  warnings = warn;
  lineNumber = 0;
  longLines = LongLineWatch{};
  writeBackAt = kWriteBackStride;
  StartGathering(gatheredTexts, output);
  for (;;) {
    if (HandleItemsInPlace()) continue;
    if (!ReadSourcePiece()) break;
    HandleLine();
  }
  FinishGathering(gatheredTexts);
  FlushWarnings();
}
