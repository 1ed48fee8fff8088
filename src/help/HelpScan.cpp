// The help source from marker to marker through a 512 KB window. A '*' opens a
// piece when it stands where a piece begins: after a line feed, at the start
// of the source, or a whole number of full pieces into a long line, which is
// why the scan keeps where the current line began. Every other byte is only
// passed over by memchr and memrchr, and the blocks are copied in runs.
#include "help/HelpScan.h"

#include <algorithm>
#include <cstring>

#include "help/HelpFile.h"

namespace {

constexpr std::size_t kPiece = kHelpLineBufferSize - 1;

// The end of the run of bytes to copy.
std::size_t RunEnd(const HelpScan& scan) { return scan.inside ? scan.at : scan.runTo; }

// Writes the run so far; a block still open goes on from scan.at.
void WriteRun(HelpScan& scan) {
  if (!scan.run) return;
  std::size_t end = RunEnd(scan);
  if (end > scan.runFrom) WriteBytes(scan.output, scan.window.get() + scan.runFrom, end - scan.runFrom);
  scan.run = scan.inside;
  scan.runFrom = scan.at;
}

// Makes at least need bytes from scan.at available, unless the source ends
// first: the bytes before scan.at go (their run written), the rest moves to
// the front, and the window is filled up again.
void Fill(HelpScan& scan, std::size_t need) {
  if (scan.size - scan.at >= need || scan.ended) return;
  WriteRun(scan);
  std::memmove(scan.window.get(), scan.window.get() + scan.at, scan.size - scan.at);
  scan.base += scan.at;
  scan.size -= scan.at;
  scan.runFrom = 0;  // the run, if any, goes on from scan.at
  scan.at = 0;
  while (scan.size < need && !scan.ended) {
    std::size_t got = ReadBytes(scan.source, scan.window.get() + scan.size, kHelpWindowSize + kPiece - scan.size);
    scan.size += got;
    if (got == 0) scan.ended = true;
  }
}

// Passes over the bytes up to position stop of the window, none of them a
// piece's first '*', keeping where the line begins: after the last line feed
// among them, sought from the end (mostly the byte before a marker).
void PassTo(HelpScan& scan, std::size_t stop) {
  const char* window = scan.window.get();
  for (std::size_t i = stop; i > scan.at; --i) {
    if (window[i - 1] == '\n') {
      scan.lineStart = scan.base + i;
      break;
    }
  }
  scan.at = stop;
}

}  // namespace

void StartHelpScan(HelpScan& scan, InputFile* source, OutputFile* output) {
  scan = HelpScan{};
  scan.source = source;
  scan.output = output;
  scan.window.reset(new char[kHelpWindowSize + kPiece]);
}

std::size_t NextMarkerPiece(HelpScan& scan) {
  for (;;) {
    Fill(scan, 1);
    if (scan.at == scan.size) return 0;
    const char* from = scan.window.get() + scan.at;
    auto* star = static_cast<const char*>(std::memchr(from, '*', scan.size - scan.at));
    PassTo(scan, star == nullptr ? scan.size : static_cast<std::size_t>(star - scan.window.get()));
    if (star == nullptr) continue;
    if ((scan.base + scan.at - scan.lineStart) % kPiece != 0) {
      PassTo(scan, scan.at + 1);
      continue;
    }
    Fill(scan, kPiece);
    std::size_t available = std::min(kPiece, scan.size - scan.at);
    const void* lineFeed = std::memchr(scan.window.get() + scan.at, '\n', available);
    if (lineFeed == nullptr) return available;
    return static_cast<std::size_t>(static_cast<const char*>(lineFeed) - (scan.window.get() + scan.at)) + 1;
  }
}

void PassPiece(HelpScan& scan, std::size_t length, bool startLine, bool endLine) {
  if (startLine && !scan.inside && scan.output != nullptr) {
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
  return OutputPosition(scan.output) + (scan.run ? RunEnd(scan) - scan.runFrom : 0);
}

void FinishHelpScan(HelpScan& scan) {
  if (scan.output != nullptr) WriteRun(scan);
  scan.window.reset();
}
