// Leaving an unchanged compiled file alone, the same on every host. An
// output whose name holds a regular file that a replacement would give the
// same owner and mode begins deferred: no temporary file is made, and each
// block of its bytes, as it is produced, is compared with the old file's
// bytes at the same place (a block of each at a time, so the comparison
// holds two blocks however large the file is). The first byte that differs
// makes the temporary file (OutputStreams.cpp); an output that never
// differs, and ends where the old file ends, is the old file: nothing is
// made, flushed or renamed.
#include <algorithm>
#include <cstring>

#include "platform/HostFiles.h"
#include "platform/OutputFile.h"

namespace {

constexpr std::size_t kComparedBlock = kOutputBufferSize;

bool lastCommitUnchanged = false;
bool touchUnchanged = false;

// An unchanged file given the time of now where the run asks for it.
bool TouchedIfAsked(const OutputFile* file) { return !touchUnchanged || file->nowhere || TouchHostFile(file->finalPath); }

// The block the old file's bytes are read into: one for the run, reused by
// every comparison.
char* OldBytesBlock() {
  static AlignedBuffer block{NewAlignedBuffer(kComparedBlock)};
  return block.get();
}

// A file that a replacement would give the same owner and permission bits
// (and, on Windows, that is not read-only: such a file is never replaced),
// so that leaving it as it is changes nothing that a replacement would set.
bool KeptAsReplaced(const EntryFacts& facts) {
  return facts.kind == EntryKind::Regular && !facts.readOnly && facts.rightsPassOn;
}

// The old file opened for reading as itself (never through a link), once:
// still such a file, of the size it had when the output began.
bool OldFileOpen(OutputFile* file) {
  if (file->old != kNoHostFile) return true;
  OpenedFile opened;
  file->old = OpenForReading(file->finalPath, ReadPurpose::Compared, opened);
  if (file->old == kNoHostFile) return false;
  if (KeptAsReplaced(opened.facts) && opened.facts.size == file->oldSize) return true;
  CloseHostFile(file->old);
  file->old = kNoHostFile;
  return false;
}

// A deferred output, complete, is the old file: its last bytes (those in the
// buffer) the old file's too, and its size the old file's. The size was
// given by the look at the opened file; a file that another program writes
// meanwhile is no file a comparison can settle anyway.
// A check's output, whose bytes are in memory (up to kCheckedBytesKept),
// compared with the compiled file as a run would find it; the old file is
// closed again.
bool CheckedSameAsOldFile(OutputFile* file) {
  FlushOutput(file);
  if (file->memoryGaveUp || !MayComeOutUnchanged(file) || file->memory.size() != file->oldSize) return false;
  const std::uint64_t end = file->position;
  file->position = 0;
  const bool same =
      file->memory.empty() ? OldFileOpen(file) : StillTheOldBytes(file, file->memory.data(), file->memory.size());
  file->position = end;
  if (file->old != kNoHostFile) CloseHostFile(file->old);
  file->old = kNoHostFile;
  file->deferred = false;
  return same;
}

bool SameAsOldFile(OutputFile* file) {
  if (file->nowhere) return !file->failed && CheckedSameAsOldFile(file);
  if (!file->deferred || file->failed) return false;
  if (file->buffered > 0 && !StillTheOldBytes(file, file->buffer.get(), file->buffered)) return false;
  const std::uint64_t size = std::max(file->extent, file->position + file->buffered);
  return size == file->oldSize && (size > 0 || OldFileOpen(file));
}

void DropTemporary(OutputFile* file) {
  if (!file->nowhere) RemoveTemporary(file);
  NoteWrittenThisRun(file->finalPath);
}

}  // namespace

bool MayComeOutUnchanged(OutputFile* file) {
  if (NameKnownAbsent(file->finalPath)) return false;  // a first run: nothing to compare
  const EntryFacts facts = LookAtName(file->finalPath);
  if (!KeptAsReplaced(facts)) return false;
  file->deferred = true;
  file->oldSize = facts.size;
  return true;
}

bool StillTheOldBytes(OutputFile* file, const char* data, std::size_t size) {
  const std::uint64_t at = file->position;
  if (at + size > file->oldSize || !OldFileOpen(file)) return false;
  char* block = OldBytesBlock();
  for (std::size_t done = 0; done < size;) {
    const std::size_t part = std::min(size - done, kComparedBlock);
    if (ReadHostFile(file->old, block, part, at + done) != static_cast<long long>(part)) return false;
    if (std::memcmp(block, data + done, part) != 0) return false;
    done += part;
  }
  return true;
}

void SetTouchUnchanged(bool on) { touchUnchanged = on; }

bool LeaveUnchangedOutput(OutputFile* file) {
  lastCommitUnchanged = SameAsOldFile(file) && TouchedIfAsked(file);
  if (lastCommitUnchanged) DropTemporary(file);
  return lastCommitUnchanged;
}

bool LeaveUnchangedPair(OutputFile* first, OutputFile* second) {
  lastCommitUnchanged = SameAsOldFile(first) && SameAsOldFile(second) && TouchedIfAsked(first) && TouchedIfAsked(second);
  if (lastCommitUnchanged) {
    DropTemporary(first);
    DropTemporary(second);
  }
  return lastCommitUnchanged;
}

bool LastCommitUnchanged() { return lastCommitUnchanged; }
