// The help source seen through a window, from one marker to the next: the
// bytes between two pieces that begin with '*' are never looked at one line
// at a time, and the blocks are written to the compiled file in runs
// straight from the window, or noted as stretches of the source for the
// system to copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/Platform.h"

// The bytes of the source held at a time: the window, and room for one more
// piece so that a marker's whole piece is always in it.
constexpr std::size_t kHelpWindowSize = 512 * 1024;
// Every read into the window lands at an address that stands to a cache
// line as the source offset it reads stands to the system's pages: a copy
// whose two ends are aligned alike costs a third less.
constexpr std::size_t kHelpWindowAlignment = 64;

// A stretch of the source that goes into the compiled file as it stands:
// one block, or a row of blocks with nothing between them.
struct HelpRun {
  std::uint64_t from;  // source offset of its first byte
  std::uint64_t size;
};

// The stretches noted so far, in source order; outOfMemory once one more
// could not be kept.
struct HelpRuns {
  HelpRun* items = nullptr;
  std::size_t count = 0;
  std::size_t capacity = 0;
  bool outOfMemory = false;
};
void FreeHelpRuns(HelpRuns& runs);

// A line as the fixed line buffer takes it is a piece: up to and including
// its line feed, at most kHelpLineBufferSize - 1 bytes; a longer line comes
// in pieces of that many bytes, each a line of its own.
struct HelpScan {
  InputFile* source = nullptr;
  std::unique_ptr<char[]> storage;
  char* window = nullptr;     // in storage, at a cache line's start
  std::size_t size = 0;       // bytes in the window (from its first byte on)
  std::size_t at = 0;         // the next byte to look at
  std::uint64_t base = 0;     // the source offset of the window's first byte (of a whole cache line)
  std::uint64_t lineStart = 0;  // the source offset where the line of `at` begins
  bool ended = false;         // the source has no more bytes
  // The run of bytes to copy: from runFrom up to `at` while inside a block,
  // else up to runTo; written (or noted) when it is broken, before the
  // window moves and at the end.
  OutputFile* output = nullptr;  // the runs are written here, unless
  HelpRuns* runs = nullptr;      // they are noted here; both null: nothing is copied
  std::uint64_t outputStart = 0;  // the output's position when the scan began
  std::uint64_t passedOn = 0;     // bytes of runs written or noted so far
  bool inside = false;
  bool run = false;
  std::size_t runFrom = 0;
  std::size_t runTo = 0;
};

// Begins a scan of the source from its current position (its start); the
// blocks go into output when it is not null, or are noted in runs when that
// is given (stretches next to each other noted as one).
void StartHelpScan(HelpScan& scan, InputFile* source, OutputFile* output, HelpRuns* runs = nullptr);

// Moves to the next piece that begins with '*' and gives its length, the
// whole piece in the window at scan.window + scan.at; 0 at the end of the
// source.
std::size_t NextMarkerPiece(HelpScan& scan);

// Passes over the piece at scan.at; a start line opens a block (its bytes are
// copied from it on), an end line closes the open block after itself.
void PassPiece(HelpScan& scan, std::size_t length, bool startLine, bool endLine);

// The position in the compiled file behind the bytes copied so far (those of
// the run not yet written included): where a block that starts at scan.at
// will begin. When the runs are noted, counted from the first block's byte.
std::uint64_t HelpOutputPosition(const HelpScan& scan);

// Writes (or notes) what is left of the run: the scan is done.
void FinishHelpScan(HelpScan& scan);
