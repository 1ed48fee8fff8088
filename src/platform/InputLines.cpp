// The line reader of the host layer, the same on every host: DOS text and
// binary sources read through a large buffer, with lines of the semantics
// of a fixed buffer. A line is found with memchr and copied in one piece,
// never byte by byte; each host only fills the buffer (InputFile.h).
#include <algorithm>
#include <cstring>

#include "report/Complaints.h"
#include "platform/InputFile.h"

namespace {

constexpr char kCtrlZ = 0x1A;

// Makes bytes available in the buffer, refilling it when it is used up;
// false at the end of the file (or after a Ctrl-Z) and on a read error.
bool HasBytes(InputFile* file) {
  if (file->next < file->end) return true;
  if (file->ended) return false;
  long long got = ReadSourceBytes(file, file->buffer.get(), kStreamBufferSize);
  if (got > 0) {
    file->next = 0;
    file->end = static_cast<std::size_t>(got);
    file->nextCr = file->nextCtrlZ = file->nextNul = kNotSought;
    return true;
  }
  if (got < 0) MarkInputFailed(file);
  file->ended = true;
  return false;
}

// The position of the next byte c in the buffer at or after next (end when
// there is none), from the cache unless it has been passed.
std::size_t NextOf(const InputFile* file, char c, std::size_t& cached) {
  if (cached != kNotSought && cached >= file->next) return cached;
  const char* from = file->buffer.get() + file->next;
  auto* found = static_cast<const char*>(std::memchr(from, c, file->end - file->next));
  cached = found == nullptr ? file->end : file->next + static_cast<std::size_t>(found - from);
  return cached;
}

// Copies length buffered bytes to out as DOS text: every CR dropped, and a
// Ctrl-Z ends the file (nothing from it on is delivered, now or later).
// Consumes the bytes; returns how many were stored.
std::size_t TakeText(InputFile* file, std::size_t length, char* out) {
  std::size_t last = file->next + length;
  std::size_t stored = 0;
  while (file->next < last) {
    std::size_t cr = NextOf(file, '\r', file->nextCr);
    std::size_t ctrlZ = NextOf(file, kCtrlZ, file->nextCtrlZ);
    std::size_t stop = std::min({cr, ctrlZ, last});
    std::memcpy(out + stored, file->buffer.get() + file->next, stop - file->next);
    stored += stop - file->next;
    file->next = stop;
    if (stop == last) break;
    if (stop == ctrlZ) {
      file->ended = true;
      file->next = file->end;
      break;
    }
    ++file->next;  // the CR, dropped
  }
  return stored;
}

// Copies length buffered bytes to out as the mode delivers them.
std::size_t Take(InputFile* file, std::size_t length, char* out) {
  if (file->mode == InputMode::Text) return TakeText(file, length, out);
  std::memcpy(out, file->buffer.get() + file->next, length);
  file->next += length;
  return length;
}

}  // namespace

void ComplainUnreadable(const std::string& name, const std::string& reason) {
  ReportFailure("Cannot read %s%s%s", VisibleName(name).c_str(), reason.empty() ? "" : ": ", reason.c_str());
}

std::size_t ReadLine(InputFile* file, char* buffer, std::size_t size) {
  if (size == 0) return 0;
  std::size_t stored = 0;
  while (stored + 1 < size && HasBytes(file)) {
    // The bytes that may still go into this line: up to the room left (a
    // dropped CR takes none, so the loop may come back for more).
    std::size_t window = std::min(file->end - file->next, size - 1 - stored);
    const char* from = file->buffer.get() + file->next;
    auto* lineFeed = static_cast<const char*>(std::memchr(from, '\n', window));
    std::size_t before = lineFeed == nullptr ? window : static_cast<std::size_t>(lineFeed - from);
    stored += Take(file, before, buffer + stored);
    if (lineFeed == nullptr || file->ended) continue;  // the window used up, or a Ctrl-Z came first
    buffer[stored++] = '\n';
    ++file->next;
    break;
  }
  buffer[stored] = '\0';
  return stored;
}

// In place when the buffer holds the whole piece, as it is delivered: ended
// by a line feed or of the full size, and in text mode with no CR to drop
// and no Ctrl-Z in it.
std::size_t ReadLineInPlace(InputFile* file, char* scratch, std::size_t size, const char** line,
                            std::size_t* beforeNul) {
  if (size > 1 && HasBytes(file)) {
    std::size_t window = std::min(file->end - file->next, size - 1);
    const char* from = file->buffer.get() + file->next;
    auto* lineFeed = static_cast<const char*>(std::memchr(from, '\n', window));
    std::size_t length = lineFeed == nullptr ? window : static_cast<std::size_t>(lineFeed - from) + 1;
    std::size_t last = file->next + length;
    bool whole = lineFeed != nullptr || window == size - 1;
    bool asStored = file->mode == InputMode::Binary ||
                    (NextOf(file, '\r', file->nextCr) >= last && NextOf(file, kCtrlZ, file->nextCtrlZ) >= last);
    if (whole && asStored) {
      std::size_t nul = NextOf(file, '\0', file->nextNul);
      *beforeNul = nul >= last ? length : nul - file->next;
      *line = from;
      file->next = last;
      return length;
    }
  }
  std::size_t stored = ReadLine(file, scratch, size);
  const void* nul = std::memchr(scratch, '\0', stored);
  *beforeNul = nul == nullptr ? stored : static_cast<std::size_t>(static_cast<const char*>(nul) - scratch);
  *line = scratch;
  return stored;
}

// Raw bytes wanted by a buffer's worth or more, with none buffered, are read
// straight into the caller's buffer: a large read is not copied twice.
std::size_t ReadBytes(InputFile* file, void* buffer, std::size_t size) {
  auto* out = static_cast<char*>(buffer);
  std::size_t stored = 0;
  while (stored < size) {
    if (file->mode == InputMode::Binary && file->next == file->end && !file->ended &&
        size - stored >= kStreamBufferSize) {
      long long got = ReadSourceBytes(file, out + stored, size - stored);
      if (got > 0) {
        stored += static_cast<std::size_t>(got);
        continue;
      }
      if (got < 0) MarkInputFailed(file);
      file->ended = true;
      break;
    }
    if (!HasBytes(file)) break;
    stored += Take(file, std::min(file->end - file->next, size - stored), out + stored);
  }
  return stored;
}

void RewindInput(InputFile* file) {
  file->next = file->end = 0;
  file->nextCr = file->nextCtrlZ = file->nextNul = kNotSought;
  file->ended = false;
  if (file->memory != nullptr) {
    file->memoryTaken = 0;
    return;
  }
  file->hostRead = 0;
  if (!SeekHostFileStart(file->host)) {
    MarkInputFailed(file);
    file->ended = true;
  }
}

void MarkInputFailed(InputFile* file) {
  if (!file->failed) file->reason = SystemFailureReason();
  file->failed = true;
}

bool InputFailed(const InputFile* file) { return file->failed; }
const char* InputName(const InputFile* file) { return file->name.c_str(); }
void ReportUnreadable(const InputFile* file) { ComplainUnreadable(file->name, file->reason); }

// The stretch ReadLineInPlace would deliver as stored, line after line: up
// to the next CR (text mode), Ctrl-Z (text mode) or NUL byte.
const char* BytesInPlace(InputFile* file, std::size_t* size) {
  if (!HasBytes(file)) return nullptr;
  std::size_t stop = NextOf(file, '\0', file->nextNul);
  if (file->mode == InputMode::Text) {
    stop = std::min({stop, NextOf(file, '\r', file->nextCr), NextOf(file, kCtrlZ, file->nextCtrlZ)});
  }
  if (stop == file->next) return nullptr;
  *size = stop - file->next;
  return file->buffer.get() + file->next;
}

void PassInPlace(InputFile* file, std::size_t size) { file->next += size; }
