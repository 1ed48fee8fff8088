// Leaving an unchanged compiled file alone, the same on every host: the
// sizes compared first, then the bytes, a block of each file at a time, so
// that the comparison holds two blocks (at most 64 KB each) however large
// the file is.
#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/HostFiles.h"
#include "platform/OutputFile.h"

namespace {

constexpr std::size_t kComparedBlock = kOutputBufferSize;

bool lastCommitUnchanged = false;

bool KeptAsReplaced(const EntryFacts& facts, std::uint64_t size) {
  return facts.kind == EntryKind::Regular && facts.size == size && !facts.readOnly && facts.rightsPassOn;
}

// Reads exactly size bytes; false on a failure or an early end.
bool ReadExactly(HostFile file, char* buffer, std::size_t size) {
  return ReadUpTo(file, buffer, size) == static_cast<long long>(size);
}

// The next size bytes of both files are the same, and b ends there.
bool SameBytes(HostFile a, HostFile b, std::uint64_t size, char* blockA) {
  std::unique_ptr<char[]> blockB(new char[kComparedBlock]);
  while (size > 0) {
    auto part = static_cast<std::size_t>(std::min<std::uint64_t>(size, kComparedBlock));
    if (!ReadExactly(a, blockA, part) || !ReadExactly(b, blockB.get(), part)) return false;
    if (std::memcmp(blockA, blockB.get(), part) != 0) return false;
    size -= part;
  }
  char beyond = 0;
  return ReadHostFile(b, &beyond, 1) == 0;  // and the old file has grown since it was looked at
}

// The old file holds size bytes, the bytes at data, and ends there.
bool OldFileHolds(HostFile old, const char* data, std::size_t size) {
  std::unique_ptr<char[]> block(new char[size + 1]);
  return ReadUpTo(old, block.get(), size + 1) == static_cast<long long>(size) &&
         std::memcmp(block.get(), data, size) == 0;
}

// The file at the output's name opened for reading, when it is a regular
// file (never a link) of size bytes that a replacement would give the same
// owner and permission bits (and, on Windows, not read-only: such a file is
// never replaced), so that leaving it as it is changes nothing that a
// replacement would set; kNoHostFile otherwise. Looked at first, so that no
// file of another size is opened; then the file opened is looked at itself.
HostFile OpenOldFileOfSize(const OutputFile* file, std::uint64_t size) {
  if (NameKnownAbsent(file->finalPath)) return kNoHostFile;  // a first run: nothing to compare
  if (!KeptAsReplaced(LookAtName(file->finalPath), size)) return kNoHostFile;
  EntryFacts opened;
  HostFile old = OpenAsItself(file->finalPath, opened);
  if (old == kNoHostFile || KeptAsReplaced(opened, size)) return old;
  CloseHostFile(old);
  return kNoHostFile;
}

// The output holds the old file's bytes. An output that still lies whole in
// its buffer (nothing written to the file yet: most compiled files) is
// compared from there and never written; a larger one is written out and
// its temporary file read back from the start, its buffer serving as one of
// the two blocks.
bool SameAsOldFile(OutputFile* file) {
  if (file->nowhere || file->failed || file->toStandardOutput) return false;
  if (file->extent == 0) {
    HostFile old = OpenOldFileOfSize(file, file->buffered);
    if (old == kNoHostFile) return false;
    bool same = OldFileHolds(old, file->buffer.get(), file->buffered);
    CloseHostFile(old);
    return same;
  }
  FlushOutput(file);
  if (file->failed) return false;
  HostFile old = OpenOldFileOfSize(file, file->extent);
  if (old == kNoHostFile) return false;
  bool same = SeekHostFileStart(file->host) && SameBytes(file->host, old, file->extent, file->buffer.get());
  CloseHostFile(old);
  return same;
}

void DropTemporary(OutputFile* file) {
  RemoveTemporary(file);
  NoteWrittenThisRun(file->finalPath);
}

}  // namespace

bool LeaveUnchangedOutput(OutputFile* file) {
  lastCommitUnchanged = SameAsOldFile(file);
  if (lastCommitUnchanged) DropTemporary(file);
  return lastCommitUnchanged;
}

bool LeaveUnchangedPair(OutputFile* first, OutputFile* second) {
  lastCommitUnchanged = SameAsOldFile(first) && SameAsOldFile(second);
  if (lastCommitUnchanged) {
    DropTemporary(first);
    DropTemporary(second);
  }
  return lastCommitUnchanged;
}

bool LastCommitUnchanged() { return lastCommitUnchanged; }
