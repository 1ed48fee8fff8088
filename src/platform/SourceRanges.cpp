// Stretches of a source appended to an output by the host's copy from file
// to file (CopyHostFileRange), a few megabytes at a time with the output's
// write-back started behind each, the same on every host; and the stamp
// that tells whether a source was written since it was read.
#include <algorithm>

#include "platform/AlignedBuffers.h"
#include "platform/HostContract.h"
#include "platform/InputFile.h"
#include "platform/OutputFile.h"

namespace {

// The block a deferred output reads the source's bytes into, to compare
// them with the old file's: one for the run.
constexpr std::size_t kComparedBlock = 64 * 1024;
char* SourceBytesBlock() {
  static AlignedBuffer block{NewAlignedBuffer(kComparedBlock)};
  return block.get();
}

// For a deferred output: the range read and compared with the old file, a
// block at a time, while the bytes are the old file's (done counts them);
// at the first that differ the temporary file is made (with the old bytes
// counted so far) and the rest is left to the copy. WriteFailed when the
// temporary file cannot be made (the output keeps the failure).
RangeCopy CompareSourceRange(OutputFile* file, InputFile* source, std::uint64_t offset, std::uint64_t size,
                             std::uint64_t& done) {
  char* block = SourceBytesBlock();
  while (done < size) {
    const auto part = static_cast<std::size_t>(std::min<std::uint64_t>(size - done, kComparedBlock));
    const long long got = ReadHostFile(source->host, block, part, offset + done);
    if (got < 0) return RangeCopy::ReadFailed;
    if (got < static_cast<long long>(part)) return RangeCopy::SourceEnded;
    if (!StillTheOldBytes(file, block, part)) return MakeTemporaryNow(file) ? RangeCopy::Copied : RangeCopy::WriteFailed;
    done += part;
    file->position += part;
    file->extent = std::max(file->extent, file->position);
  }
  return RangeCopy::Copied;
}

}  // namespace

// Not where the bytes are kept in memory: a check's output, which is
// compared with the compiled file it would replace. Standard output takes
// them: the ranges are streamed behind the index.
bool OutputTakesSourceRanges(const OutputFile* file) { return !file->nowhere; }

bool AppendSourceRange(OutputFile* file, InputFile* source, std::uint64_t offset, std::uint64_t size) {
  if (file->nowhere || file->failed) {  // check mode, or a write failed already: the bytes are counted
    file->position += size;
    return true;
  }
  if (source->memory != nullptr) {  // a memory source: its bytes written as they stand
    if (offset > source->memorySize || size > source->memorySize - offset) return false;
    WriteBytes(file, source->memory + offset, static_cast<std::size_t>(size));
    return true;
  }
  StartStreaming(file);
  FlushOutput(file);
  std::uint64_t done = 0;
  if (file->deferred) {
    switch (CompareSourceRange(file, source, offset, size, done)) {
      case RangeCopy::Copied: break;
      case RangeCopy::SourceEnded: return false;
      case RangeCopy::ReadFailed:
        MarkInputFailed(source);
        return false;
      case RangeCopy::WriteFailed:
        file->position += size - done;
        return true;
    }
  }
  // A stride at a time, the write-back of each started behind it.
  while (done < size) {
    std::uint64_t part = std::min(size - done, kWriteBackStride);
    switch (CopyHostFileRange(source->host, offset + done, file->host, part)) {
      case RangeCopy::Copied: break;
      case RangeCopy::SourceEnded: return false;
      case RangeCopy::ReadFailed:
        MarkInputFailed(source);
        return false;
      case RangeCopy::WriteFailed:
        file->failed = true;
        file->reason = SystemFailureReason();
        file->position += size - done;
        return true;
    }
    done += part;
    file->position += part;
    file->extent = std::max(file->extent, file->position);
    StartWriteBack(file);
  }
  return true;
}

InputStamp StampOfInput(InputFile* file) {
  InputStamp stamp;
  if (file->memory != nullptr) {  // bytes in memory do not change while they are read
    stamp.known = true;
    stamp.size = file->memorySize;
    return stamp;
  }
  FileStamp facts;
  stamp.known = LookAtFile(file->host, facts);
  // A look that fails is a failure to read the source, said with its reason,
  // not a sign that the source was written to.
  if (!stamp.known) MarkInputFailed(file);
  stamp.size = facts.size;
  stamp.modified = facts.modified;
  stamp.changed = facts.changed;
  return stamp;
}

bool SameStamp(const InputStamp& a, const InputStamp& b) {
  return a.known && b.known && a.size == b.size && a.modified == b.modified && a.changed == b.changed;
}
