// Reading one random source: every line is a comment, a blank line, an item,
// an assignment or a heading; items go to the random text file, groups and
// entries into the group table.
#pragma once

#include <cstddef>

// A line piece holds at most 255 characters, its line feed included.
constexpr std::size_t kRandomLineBufferSize = 256;

// The markers of item lines, for lists 0 to 5, and the characters that
// separate the names of a name list.
constexpr char kRandomMarkers[] = "-*#$=+";
constexpr char kRandomNameSeparators[] = " ,;\t";

struct InputFile;
struct OutputFile;

// Empties the group table, then reads source to its end: item texts are
// written to textFile, groups and their entries are collected in the group
// table. A line that passes a limit is reported with the source's name and
// its line number; with warnings, lines that are passed over silently draw
// warnings, printed when the source is read.
void ReadRandomSource(InputFile* source, OutputFile* textFile, bool warnings);
