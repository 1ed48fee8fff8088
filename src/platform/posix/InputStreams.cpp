// Buffered input streams on a POSIX host: DOS text and binary sources read
// through a large buffer, with lines of the semantics of a fixed buffer. A
// line is found with memchr and copied in one piece, never byte by byte.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "platform/Complaints.h"
#include "platform/Platform.h"
#include "platform/posix/SystemCalls.h"

namespace {

// Large enough that a read costs little against the bytes it brings; it is
// not cleared when a file is opened, only ever filled by reads.
constexpr std::size_t kStreamBufferSize = 128 * 1024;
constexpr char kCtrlZ = 0x1A;
constexpr std::size_t kNotSought = SIZE_MAX;

}  // namespace

struct InputFile {
  int fd = -1;
  InputMode mode = InputMode::Binary;
  std::string name;
  std::unique_ptr<char[]> buffer{new char[kStreamBufferSize]};
  std::size_t next = 0;
  std::size_t end = 0;
  // Text mode: where the next CR and the next Ctrl-Z stand in the buffer
  // (end: nowhere before it), sought once and kept until passed, so that a
  // buffer without them costs one search of each, not one per line.
  std::size_t nextCr = kNotSought;
  std::size_t nextCtrlZ = kNotSought;
  bool ended = false;  // end of file, or a Ctrl-Z in text mode
  bool failed = false;
};

// ---------------------------------------------------------------------------
// Input

static void ComplainUnreadable(const std::string& name) { ReportFailure("Cannot read %s", VisibleName(name).c_str()); }

InputFile* OpenInput(const char* dosPath, InputMode mode) {
  std::string host = HostPath(dosPath);
  if (host.empty()) return nullptr;
  struct stat info;
  if (SysStat(host.c_str(), &info) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return nullptr;
    ComplainUnreadable(host);
    return nullptr;
  }
  int fd = SysOpen(host.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0 || SysFstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    if (fd >= 0) SysClose(fd);
    ComplainUnreadable(host);
    return nullptr;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  auto* file = new InputFile;
  file->fd = fd;
  file->mode = mode;
  file->name = host;
  return file;
}

// Makes bytes available in the buffer, refilling it when it is used up;
// false at the end of the file (or after a Ctrl-Z) and on a read error.
static bool HasBytes(InputFile* file) {
  if (file->next < file->end) return true;
  if (file->ended) return false;
  for (;;) {
    ssize_t got = SysRead(file->fd, file->buffer.get(), kStreamBufferSize);
    if (got > 0) {
      file->next = 0;
      file->end = static_cast<std::size_t>(got);
      file->nextCr = file->nextCtrlZ = kNotSought;
      return true;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) file->failed = true;
    file->ended = true;
    return false;
  }
}

// The position of the next byte c in the buffer at or after next (end when
// there is none), from the cache unless it has been passed.
static std::size_t NextOf(const InputFile* file, char c, std::size_t& cached) {
  if (cached != kNotSought && cached >= file->next) return cached;
  const char* from = file->buffer.get() + file->next;
  auto* found = static_cast<const char*>(std::memchr(from, c, file->end - file->next));
  cached = found == nullptr ? file->end : file->next + static_cast<std::size_t>(found - from);
  return cached;
}

// Copies length buffered bytes to out as DOS text: every CR dropped, and a
// Ctrl-Z ends the file (nothing from it on is delivered, now or later).
// Consumes the bytes; returns how many were stored.
static std::size_t TakeText(InputFile* file, std::size_t length, char* out) {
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
static std::size_t Take(InputFile* file, std::size_t length, char* out) {
  if (file->mode == InputMode::Text) return TakeText(file, length, out);
  std::memcpy(out, file->buffer.get() + file->next, length);
  file->next += length;
  return length;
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

std::size_t ReadBytes(InputFile* file, void* buffer, std::size_t size) {
  auto* out = static_cast<char*>(buffer);
  std::size_t stored = 0;
  while (stored < size && HasBytes(file)) {
    stored += Take(file, std::min(file->end - file->next, size - stored), out + stored);
  }
  return stored;
}

void RewindInput(InputFile* file) {
  file->next = file->end = 0;
  file->nextCr = file->nextCtrlZ = kNotSought;
  file->ended = false;
  if (SysSeek(file->fd, 0, SEEK_SET) != 0) {
    file->failed = true;
    file->ended = true;
  }
}

bool InputFailed(const InputFile* file) { return file->failed; }
const char* InputName(const InputFile* file) { return file->name.c_str(); }
void ReportUnreadable(const InputFile* file) { ComplainUnreadable(file->name); }

void CloseInput(InputFile* file) {
  if (file == nullptr) return;
  SysClose(file->fd);
  delete file;
}
