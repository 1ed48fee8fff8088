// Buffered input streams on a POSIX host: DOS text and binary sources read
// through a buffer, with lines of the semantics of a fixed buffer.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Complaints.h"
#include "platform/Platform.h"
#include "platform/posix/SystemCalls.h"

namespace {

constexpr std::size_t kStreamBufferSize = 64 * 1024;
constexpr char kCtrlZ = 0x1A;

}  // namespace

struct InputFile {
  int fd = -1;
  InputMode mode = InputMode::Binary;
  std::string name;
  std::vector<char> buffer = std::vector<char>(kStreamBufferSize);
  std::size_t next = 0;
  std::size_t end = 0;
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

// Refills the buffer; false at the end of the file or on a read error.
static bool Refill(InputFile* file) {
  if (file->ended) return false;
  for (;;) {
    ssize_t got = SysRead(file->fd, file->buffer.data(), file->buffer.size());
    if (got > 0) {
      file->next = 0;
      file->end = static_cast<std::size_t>(got);
      return true;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) file->failed = true;
    file->ended = true;
    return false;
  }
}

// Next byte of the stream as the mode delivers it, or -1 at the end.
static int NextByte(InputFile* file) {
  for (;;) {
    if (file->next == file->end && !Refill(file)) return -1;
    char c = file->buffer[file->next++];
    if (file->mode == InputMode::Text) {
      if (c == '\r') continue;
      if (c == kCtrlZ) {
        file->ended = true;
        file->next = file->end;
        return -1;
      }
    }
    return static_cast<unsigned char>(c);
  }
}

std::size_t ReadLine(InputFile* file, char* buffer, std::size_t size) {
  if (size == 0) return 0;
  std::size_t stored = 0;
  while (stored + 1 < size) {
    int c = NextByte(file);
    if (c < 0) break;
    buffer[stored++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  buffer[stored] = '\0';
  return stored;
}

std::size_t ReadBytes(InputFile* file, void* buffer, std::size_t size) {
  auto* out = static_cast<char*>(buffer);
  std::size_t stored = 0;
  while (stored < size) {
    int c = NextByte(file);
    if (c < 0) break;
    out[stored++] = static_cast<char>(c);
  }
  return stored;
}

void RewindInput(InputFile* file) {
  file->next = file->end = 0;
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
