// The warning about a source line longer than its compiler's line buffer.
// The line reader takes such a line in pieces, each handled and counted as a
// line of its own; with --warnings the compiler says so about every piece
// that was cut at the buffer's end, once the next piece has been read.
#pragma once

#include <cstddef>

// What the reader of one source remembers between two pieces.
struct LongLineWatch {
  bool previousCut = false;  // the last piece read was a line cut at the buffer's end
};

// To be called for every piece read, after lineNumber counted it: piece holds
// the stored bytes ReadLine (or ReadLineInPlace) returned from a buffer of
// bufferSize bytes. When the piece before was cut, warns (if warnings is
// set) about line lineNumber - 1 of the source at path:
// "Line longer than <bufferSize - 1> characters: the rest is read as the next line".
void WatchLongLine(LongLineWatch& watch, bool warnings, const char* path, long long lineNumber, const char* piece,
                   std::size_t stored, std::size_t bufferSize);
