// Stretches of a source appended to an output by the host's copy from file
// to file (CopyHostFileRange), a few megabytes at a time with the output's
// write-back started behind each, the same on every host; and the stamp
// that tells whether a source was written since it was read.
#include <algorithm>

#include "platform/HostPrimitives.h"
#include "platform/InputFile.h"
#include "platform/OutputFile.h"

bool OutputTakesSourceRanges(const OutputFile* file) { return !file->toStandardOutput; }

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
  FlushOutput(file);
  // A stride at a time, the write-back of each started behind it.
  for (std::uint64_t done = 0; done < size;) {
    std::uint64_t part = std::min(size - done, kWriteBackStride);
    switch (CopyHostFileRange(source->host, offset + done, file->host, part)) {
      case RangeCopy::Copied: break;
      case RangeCopy::SourceEnded: return false;
      case RangeCopy::ReadFailed:
        if (!source->failed) source->reason = SystemFailureReason();
        source->failed = true;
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

InputStamp StampOfInput(const InputFile* file) {
  InputStamp stamp;
  if (file->memory != nullptr) {  // bytes in memory do not change while they are read
    stamp.known = true;
    stamp.size = file->memorySize;
    return stamp;
  }
  stamp.known = StampHostFile(file->host, stamp.size, stamp.modified, stamp.changed);
  return stamp;
}

bool SameStamp(const InputStamp& a, const InputStamp& b) {
  return a.known && b.known && a.size == b.size && a.modified == b.modified && a.changed == b.changed;
}
