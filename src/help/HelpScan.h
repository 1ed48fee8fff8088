// The help source seen through a large window, from one marker to the next:
// the bytes between two pieces that begin with '*' are never looked at one
// line at a time, and the blocks are written to the compiled file in runs
// straight from the window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/Platform.h"

// The bytes of the source held at a time: the window, and room for one more
// piece so that a marker's whole piece is always in it.
constexpr std::size_t kHelpWindowSize = 512 * 1024;

// A line as the fixed line buffer takes it is a piece: up to and including
// its line feed, at most kHelpLineBufferSize - 1 bytes; a longer line comes
// in pieces of that many bytes, each a line of its own.
struct HelpScan {
  InputFile* source = nullptr;
  std::unique_ptr<char[]> window;
  std::size_t size = 0;       // bytes in the window
  std::size_t at = 0;         // the next byte to look at
  std::uint64_t base = 0;     // the source offset of the window's first byte
  std::uint64_t lineStart = 0;  // the source offset where the line of `at` begins
  bool ended = false;         // the source has no more bytes
  // The run of bytes to copy: from runFrom up to `at` while inside a block,
  // else up to runTo; written when it is broken, before the window moves and
  // at the end.
  OutputFile* output = nullptr;  // null: nothing is copied
  bool inside = false;
  bool run = false;
  std::size_t runFrom = 0;
  std::size_t runTo = 0;
};

// Begins a scan of the source from its current position (its start); the
// blocks go into output when it is not null.
void StartHelpScan(HelpScan& scan, InputFile* source, OutputFile* output);

// Moves to the next piece that begins with '*' and gives its length, the
// whole piece in the window at scan.window + scan.at; 0 at the end of the
// source.
std::size_t NextMarkerPiece(HelpScan& scan);

// Passes over the piece at scan.at; a start line opens a block (its bytes are
// copied from it on), an end line closes the open block after itself.
void PassPiece(HelpScan& scan, std::size_t length, bool startLine, bool endLine);

// The position in the compiled file behind the bytes copied so far (those of
// the run not yet written included): where a block that starts at scan.at
// will begin.
std::uint64_t HelpOutputPosition(const HelpScan& scan);

// Writes what is left of the run: the scan is done.
void FinishHelpScan(HelpScan& scan);
