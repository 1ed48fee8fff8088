// Reading one random source: line pieces, line classification, items,
// headings, assignments (single-line and block form) and name lists.
#include "random/RandomSource.h"

#include <cstring>

#include "common/Utils.h"
#include "platform/Platform.h"
#include "random/RandomGroups.h"

namespace {

constexpr std::size_t kLineBufferSize = kRandomLineBufferSize;
constexpr const char* kMarkers = kRandomMarkers;
constexpr const char* kNameSeparators = kRandomNameSeparators;

InputFile* source = nullptr;
OutputFile* textFile = nullptr;
const char* sourceName = "";
long long lineNumber = 0;
char line[kLineBufferSize];

// Reads the next line piece into line. A NUL byte ends the piece's content,
// but the line feed that ended the piece is kept, so the item texts in the
// random text file stay one to a line.
bool ReadSourceLine() {
  std::size_t stored = ReadLine(source, line, sizeof line);
  if (stored == 0) return false;
  ++lineNumber;
  std::size_t length = std::strlen(line);
  if (length < stored && line[stored - 1] == '\n') {
    line[length] = '\n';
    line[length + 1] = '\0';
  }
  return true;
}

// "\n  <what> in line <n> of <source>: <text>", text without its line feed.
void Complain(const char* what, const char* text) {
  int length = static_cast<int>(std::strlen(text));
  if (length > 0 && text[length - 1] == '\n') --length;
  ConsolePrint("\n  %s in line %lld of %s: %.*s", what, lineNumber, sourceName, length, text);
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
  Complain("Name cut to 20 characters", name);
  name[kRandomNameLength] = '\0';
  TrimRight(name);
}

void MakeGroup(const char* name, int templateIndex) {
  switch (AddGroup(name, templateIndex)) {
    case GroupResult::Made: break;
    case GroupResult::TableFull: Complain("Too many groups", name); break;
    case GroupResult::NoMemory: ComplainNoMemory(name); break;
  }
}

void HandleItem(const char* start) {
  if (CurrentGroup() == kNoGroup) return;
  int list = static_cast<int>(std::strchr(kMarkers, *start) - kMarkers);
  switch (AddEntry(list, OutputPosition(textFile))) {
    case EntryResult::Added: WriteText(textFile, SkipSpace(start + 1)); break;
    case EntryResult::ListFull: Complain("Too many items in one list", start); break;
    case EntryResult::NoMemory: ComplainNoMemory(start); break;
  }
}

void HandleHeading(char* start) {
  TrimRight(start);
  CutGroupName(start);
  MakeGroup(start, kNoGroup);
}

// A new group for every name not yet in the table, each a copy of the template.
void HandleName(char* name, int templateIndex) {
  CutGroupName(name);
  if (FindGroup(name) != kNoGroup) return;
  MakeGroup(name, templateIndex);
}

void ReadNameList(char* text, int templateIndex) {
  char* piece = text;
  for (;;) {
    piece = SkipSpace(piece);
    char* separator = std::strpbrk(piece, kNameSeparators);
    if (separator != nullptr) *separator = '\0';
    if (!IsBlank(piece)) HandleName(TrimRight(TrimLeft(piece)), templateIndex);
    if (separator == nullptr) return;
    piece = separator + 1;
  }
}

// The lines after "name = {" up to the first line (not a comment, not blank)
// that holds a closing brace, or to the end of the source. Without a template
// they are read and ignored.
void ReadNameBlock(int templateIndex) {
  while (ReadSourceLine()) {
    if (IsCommentOrBlank(line)) continue;
    if (std::strchr(line, '}') != nullptr) return;
    if (templateIndex != kNoGroup) ReadNameList(TrimRight(line), templateIndex);
  }
}

// The template named by the left part of an assignment, or kNoGroup.
int FindTemplate(char* left) {
  TrimRight(TrimLeft(left));
  if (std::strlen(left) > kMaxTemplateNameLength) {
    Complain("Template name over 19 characters", left);
    return kNoGroup;
  }
  char name[kRandomNameLength + 1];
  std::strcpy(name, left);
  std::strcat(name, ":");
  return FindGroup(name);
}

void HandleAssignment(char* start, char* equals) {
  *equals = '\0';
  char* right = equals + 1;
  int templateIndex = FindTemplate(start);
  if (std::strchr(right, '{') != nullptr) {
    ReadNameBlock(templateIndex);
  } else if (templateIndex != kNoGroup) {
    ReadNameList(TrimRight(right), templateIndex);
  }
}

void HandleLine() {
  char* start = SkipSpace(line);
  if (*start == ';' || IsBlank(start)) return;
  if (std::strchr(kMarkers, *start) != nullptr) {
    HandleItem(start);
    return;
  }
  char* equals = std::strchr(start, '=');
  if (equals != nullptr) {
    HandleAssignment(start, equals);
  } else {
    HandleHeading(start);
  }
}

}  // namespace

void ReadRandomSource(InputFile* input, OutputFile* output, const char* name) {
  ReleaseGroupTable();
  source = input;
  textFile = output;
  sourceName = name;
  lineNumber = 0;
  while (ReadSourceLine()) HandleLine();
}
