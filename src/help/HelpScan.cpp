// The help source from marker to marker through a 512 KB window. A '*' opens a
// piece when it stands where a piece begins: after a line feed, at the start
// of the source, or a whole number of full pieces into a long line, which is
// why the scan keeps where the current line began. Every other byte is only
// passed over by memchr and memrchr, and the blocks are copied in runs.
#include "help/HelpScan.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "help/HelpFile.h"

namespace {

constexpr std::size_t kPiece = kHelpLineBufferSize - 1;
// The window with room for a piece beyond it and for the lead of its first
// cache line.
constexpr std::size_t kWindowBytes = kHelpWindowSize + kPiece + kHelpWindowAlignment;

// The end of the run of bytes to copy.
std::size_t RunEnd(const HelpScan& scan) { return scan.inside ? scan.at : scan.runTo; }

bool Copies(const HelpScan& scan) { return scan.output != nullptr || scan.runs != nullptr; }

// Notes a stretch of the source, joined to the last one when it follows it.
void NoteRun(HelpRuns& runs, std::uint64_t from, std::uint64_t size) {
  if (runs.count > 0 && runs.items[runs.count - 1].from + runs.items[runs.count - 1].size == from) {
    runs.items[runs.count - 1].size += size;
    return;
  }
  if (runs.count == runs.capacity) {
    std::size_t capacity = runs.capacity == 0 ? 16 : 2 * runs.capacity;
    void* grown = std::realloc(runs.items, capacity * sizeof(HelpRun));
    if (grown == nullptr) {
      runs.outOfMemory = true;
      return;
    }
    runs.items = static_cast<HelpRun*>(grown);
    runs.capacity = capacity;
  }
  runs.items[runs.count++] = {from, size};
}

// Writes (or notes) the run so far; a block still open goes on from scan.at.
void WriteRun(HelpScan& scan) {
  if (!scan.run) return;
  std::size_t end = RunEnd(scan);
  if (end > scan.runFrom) {
    if (scan.runs != nullptr) {
      NoteRun(*scan.runs, scan.base + scan.runFrom, end - scan.runFrom);
    } else {
      WriteBytes(scan.output, scan.window + scan.runFrom, end - scan.runFrom);
    }
    scan.passedOn += end - scan.runFrom;
  }
  scan.run = scan.inside;
  scan.runFrom = scan.at;
}

// Makes at least need bytes from scan.at available, unless the source ends
// first: the bytes before scan.at go (their run written), the rest moves to
// the front, and the window is filled up again.
void Fill(HelpScan& scan, std::size_t need) {
  if (scan.size - scan.at >= need || scan.ended) return;
  WriteRun(scan);
  // The bytes kept move to the front, as far into the first cache line as
  // their source offset is into its line, so the reads behind them stay
  // aligned alike.
  std::size_t kept = scan.size - scan.at;
  std::size_t lead = static_cast<std::size_t>((scan.base + scan.at) % kHelpWindowAlignment);
  std::memmove(scan.window + lead, scan.window + scan.at, kept);
  scan.base += scan.at - lead;
  scan.size = lead + kept;
  scan.runFrom = lead;  // the run, if any, goes on from scan.at
  scan.at = lead;
  while (scan.size < need + lead && !scan.ended) {
    std::size_t got = ReadBytes(scan.source, scan.window + scan.size, kWindowBytes - scan.size);
    scan.size += got;
    if (got == 0) scan.ended = true;
  }
}

// Passes over the bytes up to position stop of the window, none of them a
// piece's first '*', keeping where the line begins: after the last line feed
// among them, sought from the end (mostly the byte before a marker).
void PassTo(HelpScan& scan, std::size_t stop) {
  const char* window = scan.window;
  for (std::size_t i = stop; i > scan.at; --i) {
    if (window[i - 1] == '\n') {
      scan.lineStart = scan.base + i;
      break;
    }
  }
  scan.at = stop;
}

}  // namespace

void FreeHelpRuns(HelpRuns& runs) {
  std::free(runs.items);
  runs = HelpRuns{};
}

void StartHelpScan(HelpScan& scan, InputFile* source, OutputFile* output, HelpRuns* runs) {
  scan = HelpScan{};
  scan.source = source;
  scan.output = runs == nullptr ? output : nullptr;
  scan.runs = runs;
  scan.outputStart = scan.output == nullptr ? 0 : OutputPosition(scan.output);
  scan.storage.reset(new char[kWindowBytes + kHelpWindowAlignment]);
  auto address = reinterpret_cast<std::uintptr_t>(scan.storage.get());
  scan.window = scan.storage.get() + (kHelpWindowAlignment - address % kHelpWindowAlignment) % kHelpWindowAlignment;
}

std::size_t NextMarkerPiece(HelpScan& scan) {
  for (;;) {
    Fill(scan, 1);
    if (scan.at == scan.size) return 0;
    const char* from = scan.window + scan.at;
    auto* star = static_cast<const char*>(std::memchr(from, '*', scan.size - scan.at));
    PassTo(scan, star == nullptr ? scan.size : static_cast<std::size_t>(star - scan.window));
    if (star == nullptr) continue;
    if ((scan.base + scan.at - scan.lineStart) % kPiece != 0) {
      PassTo(scan, scan.at + 1);
      continue;
    }
    Fill(scan, kPiece);
    std::size_t available = std::min(kPiece, scan.size - scan.at);
    const void* lineFeed = std::memchr(scan.window + scan.at, '\n', available);
    if (lineFeed == nullptr) return available;
    return static_cast<std::size_t>(static_cast<const char*>(lineFeed) - (scan.window + scan.at)) + 1;
  }
}

void PassPiece(HelpScan& scan, std::size_t length, bool startLine, bool endLine) {
  if (startLine && !scan.inside && Copies(scan)) {
    if (!(scan.run && scan.runTo == scan.at)) {  // not right behind the last block: a new run
      WriteRun(scan);
      scan.run = true;
      scan.runFrom = scan.at;
    }
    scan.inside = true;
  }
  PassTo(scan, scan.at + length);
  if (endLine && scan.inside) {
    scan.inside = false;
    scan.runTo = scan.at;
  }
}

std::uint64_t HelpOutputPosition(const HelpScan& scan) {
  return scan.outputStart + scan.passedOn + (scan.run ? RunEnd(scan) - scan.runFrom : 0);
}

void FinishHelpScan(HelpScan& scan) {
  if (Copies(scan)) WriteRun(scan);
  scan.storage.reset();
  scan.window = nullptr;
}
