// The help index of the one reading: held up to a bound, then set aside in
// a scratch file, a segment at a time, and written out from there. A
// segment is two 64-bit counts (its records, its stretches), its records,
// then its stretches; the stretch still growing when a segment is set
// aside stays held, so that the scan can go on joining the next block to
// it. Where no scratch file can be made, or a write to it fails, the rest
// is held, as it was before there was a bound.
#include "help/HelpIndex.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

namespace {

// The records and the stretches read back from the scratch file at a time.
constexpr std::size_t kReadBackRecords = 1024;
constexpr std::size_t kReadBackRuns = 2048;

struct SegmentCounts {
  std::uint64_t records;
  std::uint64_t runs;
};

// Room for one more held record; false when there is no memory for it.
bool MakeRoom(HelpIndex& index) {
  if (index.held < index.capacity) return true;
  std::size_t capacity = index.capacity == 0 ? 64 : 2 * index.capacity;
  if (capacity > std::numeric_limits<std::size_t>::max() / sizeof(HelpIndexRecord)) return false;
  void* grown = std::realloc(index.records, capacity * sizeof(HelpIndexRecord));
  if (grown == nullptr) return false;
  index.records = static_cast<HelpIndexRecord*>(grown);
  index.capacity = capacity;
  return true;
}

// Writes what is held as one segment, all but the last stretch; false (the
// segment not counted) when the write fails.
bool WriteSegment(HelpIndex& index) {
  const std::size_t runs = index.runs.count == 0 ? 0 : index.runs.count - 1;
  const SegmentCounts counts{index.held, runs};
  if (!WriteScratch(index.scratch, &counts, sizeof counts) ||
      !WriteScratch(index.scratch, index.records, index.held * sizeof(HelpIndexRecord)) ||
      !WriteScratch(index.scratch, index.runs.items, runs * sizeof(HelpRun)))
    return false;
  index.setAside += sizeof counts + index.held * sizeof(HelpIndexRecord) + runs * sizeof(HelpRun);
  index.held = 0;
  if (runs > 0) index.runs.items[0] = index.runs.items[runs];
  index.runs.count -= runs;
  return true;
}

// Sets aside what is held, once the bound is reached.
void SetAsideIfFull(HelpIndex& index) {
  if (index.holdAll || (index.held < kHeldHelpRecords && index.runs.count < kHeldHelpRuns)) return;
  if (index.scratch == nullptr) index.scratch = OpenScratchFile();
  if (index.scratch == nullptr || !WriteSegment(index)) index.holdAll = true;
}

// Calls each(counts, at) for the segments in the scratch file, at the
// offset behind each one's counts, while it returns true; false when a
// segment's counts cannot be read.
template <typename Each>
bool ForEachSegment(HelpIndex& index, Each each) {
  std::uint64_t at = 0;
  while (at < index.setAside) {
    SegmentCounts counts{};
    if (!ReadScratch(index.scratch, at, &counts, sizeof counts)) return false;
    at += sizeof counts;
    if (!each(counts, at)) return false;
    at += counts.records * sizeof(HelpIndexRecord) + counts.runs * sizeof(HelpRun);
  }
  return true;
}

// Writes records, their offsets moved by header.
void WriteRecords(OutputFile* output, HelpIndexRecord* records, std::size_t count, std::int32_t header) {
  for (std::size_t k = 0; k < count; ++k) records[k].offset += header;
  WriteBytes(output, records, count * sizeof(HelpIndexRecord));
}

// The records: those set aside, read back a piece at a time, then those held.
bool WriteRecordsFound(HelpIndex& index, OutputFile* output, std::int32_t header) {
  std::unique_ptr<HelpIndexRecord[]> piece;
  if (index.setAside > 0) piece.reset(new HelpIndexRecord[kReadBackRecords]);
  const bool read = ForEachSegment(index, [&](const SegmentCounts& counts, std::uint64_t at) {
    for (std::uint64_t done = 0; done < counts.records;) {
      const auto part = static_cast<std::size_t>(std::min<std::uint64_t>(counts.records - done, kReadBackRecords));
      if (!ReadScratch(index.scratch, at + done * sizeof(HelpIndexRecord), piece.get(), part * sizeof(HelpIndexRecord)))
        return false;
      WriteRecords(output, piece.get(), part, header);
      done += part;
    }
    return true;
  });
  if (!read) return false;
  WriteRecords(output, index.records, index.held, header);
  return true;
}

// Copies stretches from the source; Changed when it no longer holds one.
CopyResult CopyRuns(InputFile* source, OutputFile* output, const HelpRun* runs, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (!AppendSourceRange(output, source, runs[i].from, runs[i].size)) return CopyResult::Changed;
  }
  return CopyResult::Copied;
}

// The stretches: those set aside, read back a piece at a time, then those held.
CopyResult CopyRunsFound(HelpIndex& index, InputFile* source, OutputFile* output) {
  std::unique_ptr<HelpRun[]> piece;
  if (index.setAside > 0) piece.reset(new HelpRun[kReadBackRuns]);
  CopyResult result = CopyResult::Copied;
  const bool read = ForEachSegment(index, [&](const SegmentCounts& counts, std::uint64_t at) {
    at += counts.records * sizeof(HelpIndexRecord);
    for (std::uint64_t done = 0; done < counts.runs && result == CopyResult::Copied;) {
      const auto part = static_cast<std::size_t>(std::min<std::uint64_t>(counts.runs - done, kReadBackRuns));
      if (!ReadScratch(index.scratch, at + done * sizeof(HelpRun), piece.get(), part * sizeof(HelpRun))) return false;
      result = CopyRuns(source, output, piece.get(), part);
      done += part;
    }
    return result == CopyResult::Copied;
  });
  if (result != CopyResult::Copied) return result;
  if (!read) return CopyResult::ScratchUnreadable;
  return CopyRuns(source, output, index.runs.items, index.runs.count);
}

}  // namespace

bool AddHelpRecord(HelpIndex& index, const HelpIndexRecord& record) {
  SetAsideIfFull(index);
  if (!MakeRoom(index)) return false;
  index.records[index.held++] = record;
  ++index.total;
  return true;
}

CopyResult WriteHelpIndexAndBlocks(HelpIndex& index, InputFile* source, OutputFile* output) {
  const std::uint64_t header = kHelpIndexOffset + sizeof(HelpIndexRecord) * (index.total + 1) + kHelpSeparatorSize;
  // Offsets grow in source order, and the last record is always held.
  if (index.held > 0 && static_cast<std::uint64_t>(index.records[index.held - 1].offset) + header >
                            static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
    return CopyResult::TooLarge;
  SendOutputAsWritten(output);
  WriteBytes(output, kHelpIndexMarker, 4);
  if (!WriteRecordsFound(index, output, static_cast<std::int32_t>(header))) return CopyResult::ScratchUnreadable;
  HelpIndexRecord terminator{};
  terminator.offset = -1;
  WriteBytes(output, &terminator, sizeof terminator);
  WriteBytes(output, kHelpSeparator, 4);
  return CopyRunsFound(index, source, output);
}

void FreeHelpIndex(HelpIndex& index) {
  std::free(index.records);
  FreeHelpRuns(index.runs);
  CloseScratchFile(index.scratch);
  index = HelpIndex{};
}
