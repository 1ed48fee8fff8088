// The help file compiler. The source's blocks ("*B id,title" ... "*E") are
// copied byte for byte behind an index of their numbers, titles and offsets,
// holding only a window of the source and a bounded part of the index in
// memory (HelpIndex.h sets the rest aside). The source is read once: the
// index is gathered and the stretches of blocks noted; then the index is
// written and the system copies the stretches from the source file behind
// it. Where no such copy can serve (a check's output, held in memory) or
// every line is looked at (the warnings), the source is read twice instead:
// once to count the blocks, once to copy them, the index written first as
// zeros and again, filled, after a rewind.
#include "help/HelpFile.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "common/Kinds.h"
#include "common/Utils.h"
#include "help/HelpIndex.h"
#include "help/HelpScan.h"
#include "help/HelpWarnings.h"
#include "report/Complaints.h"
#include "platform/Platform.h"

bool IsStartLine(const char* line, std::size_t length) {
  return length >= 3 && line[0] == '*' && (line[1] == 'B' || line[1] == 'b') && line[2] == ' ';
}

bool IsEndLine(const char* line, std::size_t length) {
  return length >= 2 && line[0] == '*' && (line[1] == 'E' || line[1] == 'e');
}

void ParseBlockTitle(const char* line, std::size_t length, char* title) {
  std::memset(title, 0, kHelpTitleLength + 1);
  const void* comma = std::memchr(line, ',', length);
  if (comma == nullptr) return;
  char text[kHelpLineBufferSize];
  std::size_t start = static_cast<std::size_t>(static_cast<const char*>(comma) - line) + 1;
  std::memcpy(text, line + start, length - start);
  text[length - start] = '\0';
  TrimRight(TrimLeft(text));
  text[kHelpTitleLength] = '\0';
  TrimRight(text);
  std::memcpy(title, text, std::strlen(text));
}

namespace {

// The index as it is stored: the records as they stand.
void WriteIndex(OutputFile* output, const HelpIndexRecord* index, std::size_t records) {
  WriteBytes(output, index, sizeof(HelpIndexRecord) * records);
}

std::size_t CountStartLines(InputFile* source) {
  HelpScan scan;
  StartHelpScan(scan, source, nullptr);
  std::size_t blocks = 0;
  while (std::size_t length = NextMarkerPiece(scan)) {
    if (IsStartLine(scan.window + scan.at, length)) ++blocks;
    PassPiece(scan, length, false, false);
  }
  FinishHelpScan(scan);
  return blocks;
}

// The record of the block whose start line is the piece: its number and
// title; the offset is set by the caller.
void FillRecord(HelpIndexRecord& record, const char* piece, std::size_t length) {
  char line[kHelpLineBufferSize];
  std::memcpy(line, piece, length);
  line[length] = '\0';
  record.id = static_cast<std::uint16_t>(ParseDecimal(line + 3));  // modulo 65536
  ParseBlockTitle(line, length, record.title);
}

// Fills the index from marker to marker (HelpScan.h) while the scan passes
// the blocks on: each start line's record, its offset counted as the scan
// counts, goes to take, which answers Copied when it took it. TooLarge when
// an offset would not fit its 32-bit field.
template <typename Take>
CopyResult ScanIndex(HelpScan& scan, Take take) {
  CopyResult result = CopyResult::Copied;
  while (std::size_t length = NextMarkerPiece(scan)) {
    const char* piece = scan.window + scan.at;
    bool start = IsStartLine(piece, length);
    if (start) {
      std::uint64_t offset = HelpOutputPosition(scan) + length;
      if (offset > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
        result = CopyResult::TooLarge;
        break;
      }
      HelpIndexRecord record;
      FillRecord(record, piece, length);
      record.offset = static_cast<std::int32_t>(offset);
      result = take(record);
      if (result != CopyResult::Copied) break;
    }
    PassPiece(scan, length, start, IsEndLine(piece, length));
  }
  FinishHelpScan(scan);
  return result;
}

// Copies the blocks and fills the index of the blocks counted from marker
// to marker, the blocks written in runs; the results are those of
// CopyBlocks.
CopyResult ScanBlocks(InputFile* source, OutputFile* output, HelpIndexRecord* index, std::size_t blocks) {
  HelpScan scan;
  StartHelpScan(scan, source, output);
  std::size_t k = 0;
  CopyResult result = ScanIndex(scan, [&](const HelpIndexRecord& record) {
    if (k == blocks) return CopyResult::Changed;  // more blocks than counted
    index[k++] = record;
    return CopyResult::Copied;
  });
  return result == CopyResult::Copied && k != blocks ? CopyResult::Changed : result;
}

// Copies the blocks and fills the index line by line, each line looked at
// for the warnings on the way. TooLarge when an offset would not fit its
// 32-bit field; Changed when the source no longer holds the blocks the first
// pass counted (it was written to meanwhile): the index would not fit the
// texts.
CopyResult CopyBlocks(InputFile* source, OutputFile* output, HelpIndexRecord* index, std::size_t blocks) {
  char line[kHelpLineBufferSize];
  bool inside = false;
  std::size_t k = 0;
  long long lineNumber = 0;
  while (std::size_t length = ReadLine(source, line, kHelpLineBufferSize)) {
    CheckHelpLine(line, length, ++lineNumber, inside);
    if (IsStartLine(line, length)) {
      std::uint64_t offset = OutputPosition(output) + length;
      if (offset > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return CopyResult::TooLarge;
      if (k == blocks) return CopyResult::Changed;  // more blocks than counted
      FillRecord(index[k], line, length);
      index[k].offset = static_cast<std::int32_t>(offset);
      ++k;
      inside = true;
    }
    if (inside) WriteBytes(output, line, length);
    if (IsEndLine(line, length)) inside = false;
  }
  return k == blocks ? CopyResult::Copied : CopyResult::Changed;
}

// The output committed, or discarded with the complaint of what went wrong.
void Conclude(InputFile* source, OutputFile* output, const char* outputPath, CopyResult copied, std::size_t blocks) {
  if (InputFailed(source)) {
    ReportUnreadable(source);
    DiscardOutput(output);
  } else if (copied == CopyResult::OutOfMemory) {
    ReportFailure("Not enough memory for the index of %zu help blocks", blocks);
    DiscardOutput(output);
  } else if (copied == CopyResult::TooLarge) {
    ReportFailure("Help file too large: block offsets past 2 GB do not fit the index");
    DiscardOutput(output);
  } else if (copied == CopyResult::Changed) {
    ReportFailure("Changed while being read: %s", VisibleName(InputName(source)).c_str());
    DiscardOutput(output);
  } else if (CommitOutput(output)) {
    ReportCompiledFile(outputPath, std::to_string(blocks) + (blocks == 1 ? " block" : " blocks"));
  }
}

// Reads the source once: the records gathered, their offsets counted from
// the first block's byte, and the blocks' stretches noted.
CopyResult IndexBlocks(InputFile* source, HelpIndex& index) {
  HelpScan scan;
  StartHelpScan(scan, source, nullptr, &index.runs);
  CopyResult result = ScanIndex(scan, [&](const HelpIndexRecord& record) {
    return AddHelpRecord(index, record) ? CopyResult::Copied : CopyResult::OutOfMemory;
  });
  return result == CopyResult::Copied && index.runs.outOfMemory ? CopyResult::OutOfMemory : result;
}

// One reading of the source, then the index written and the blocks copied
// from the source by the system. A source written to meanwhile (another
// stamp, or cut short) would not fit the index: Changed.
void CompileInOneReading(InputFile* source, OutputFile* output, const char* outputPath) {
  const InputStamp before = StampOfInput(source);
  HelpIndex index;
  CopyResult result = IndexBlocks(source, index);
  if (result == CopyResult::Copied && !InputFailed(source)) {
    // Back to the first byte, as a second reading would begin; the system
    // copies the blocks from the file by their offsets.
    RewindInput(source);
    result = WriteHelpIndexAndBlocks(index, source, output);
    if (result == CopyResult::Copied && !SameStamp(before, StampOfInput(source))) result = CopyResult::Changed;
  }
  if (result == CopyResult::ScratchUnreadable) {
    ReportFailure("Cannot read back the help index set aside: %s", ScratchFailureReason(index.scratch).c_str());
    DiscardOutput(output);
  } else {
    Conclude(source, output, outputPath, result, index.total + (result == CopyResult::OutOfMemory ? 1 : 0));
  }
  FreeHelpIndex(index);
}

// Two readings of the source: the blocks counted, then copied behind the
// index, which is filled on the way and written again after a rewind.
void CompileInTwoReadings(InputFile* source, OutputFile* output, const char* outputPath, bool warnings) {
  std::size_t blocks = CountStartLines(source);
  auto* index = static_cast<HelpIndexRecord*>(std::calloc(blocks + 1, sizeof(HelpIndexRecord)));
  if (index == nullptr) {
    ReportFailure("Not enough memory for the index of %zu help blocks", blocks);
    DiscardOutput(output);
    return;
  }
  RewindInput(source);
  WriteBytes(output, kHelpIndexMarker, 4);
  WriteIndex(output, index, blocks + 1);
  WriteBytes(output, kHelpSeparator, 4);
  CopyResult copied = CopyResult::Copied;
  if (warnings) {
    StartHelpWarnings(InputName(source));
    copied = CopyBlocks(source, output, index, blocks);
    FinishHelpWarnings(copied == CopyResult::Copied);
  } else {
    copied = ScanBlocks(source, output, index, blocks);
  }
  index[blocks].offset = -1;
  RewindOutput(output);
  WriteBytes(output, kHelpIndexMarker, 4);
  WriteIndex(output, index, blocks + 1);
  FreeAndNull(&index);
  Conclude(source, output, outputPath, copied, blocks);
}

}  // namespace

void CompileHelpFile(const RunContext& run) {
  // HomePath's buffer is overwritten by the next call: keep a copy.
  const KindEntry& kind = EntryOf(FileKind::Help);
  const std::string source = HomePath(run.homeDirectory, HomeSourcePattern(kind).c_str());
  CompileHelpFileAt(run, source.c_str(), HomePath(OutputDirectoryOf(run), HomeCompiledPattern(kind).c_str()));
}

void CompileHelpFileAt(const RunContext& run, const char* sourcePath, const char* outputPath) {
  const std::string outputFile = outputPath;
  PrintHeading("\nProcessing Help File.");
  InputFile* source = OpenInput(sourcePath, InputMode::Binary);
  if (source == nullptr) return;
  OutputFile* output = CreateOutput(outputFile.c_str(), OutputMode::Binary);
  if (output == nullptr) {
    CloseInput(source);
    return;
  }
  if (run.options.warnings || !OutputTakesSourceRanges(output)) {
    CompileInTwoReadings(source, output, outputFile.c_str(), run.options.warnings);
  } else {
    CompileInOneReading(source, output, outputFile.c_str());
  }
  CloseInput(source);
}
