// Buffered input streams on a Windows host: DOS text and binary sources read
// through a buffer, with lines of the semantics of a fixed buffer. A source
// that another program holds open for writing (or opened without sharing) is
// not read: it may be half written.
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/windows/SystemCalls.h"
#include "platform/windows/WideNames.h"

namespace {

constexpr std::size_t kStreamBufferSize = 64 * 1024;
constexpr char kCtrlZ = 0x1A;

}  // namespace

struct InputFile {
  HANDLE handle = INVALID_HANDLE_VALUE;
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

static void ComplainUnreadable(const std::string& name) {
  ConsolePrint("\n  Cannot read %s", name.c_str());
  MarkRunFailed();
}

InputFile* OpenInput(const char* dosPath, InputMode mode) {
  std::string host = HostPath(dosPath);
  if (host.empty()) return nullptr;
  std::wstring wide = WidePath(host);
  WIN32_FILE_ATTRIBUTE_DATA info;
  if (!SysGetAttributes(wide.c_str(), &info)) {
    if (FileIsMissing(GetLastError())) return nullptr;
    ComplainUnreadable(host);
    return nullptr;
  }
  HANDLE handle = INVALID_HANDLE_VALUE;
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    handle = SysOpenFile(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, FILE_FLAG_SEQUENTIAL_SCAN);
  }
  if (handle == INVALID_HANDLE_VALUE || SysGetFileType(handle) != FILE_TYPE_DISK) {
    if (handle != INVALID_HANDLE_VALUE) SysCloseHandle(handle);
    ComplainUnreadable(host);
    return nullptr;
  }
  auto* file = new InputFile;
  file->handle = handle;
  file->mode = mode;
  file->name = host;
  return file;
}

// Refills the buffer; false at the end of the file or on a read error.
static bool Refill(InputFile* file) {
  if (file->ended) return false;
  DWORD got = 0;
  bool read = SysReadFile(file->handle, file->buffer.data(), static_cast<DWORD>(file->buffer.size()), &got);
  if (read && got > 0) {
    file->next = 0;
    file->end = got;
    return true;
  }
  if (!read) file->failed = true;  // a read of nothing that succeeds is the end of the file
  file->ended = true;
  return false;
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
  if (!SysSeekStart(file->handle)) {
    file->failed = true;
    file->ended = true;
  }
}

bool InputFailed(const InputFile* file) { return file->failed; }
const char* InputName(const InputFile* file) { return file->name.c_str(); }
void ReportUnreadable(const InputFile* file) { ComplainUnreadable(file->name); }

void CloseInput(InputFile* file) {
  if (file == nullptr) return;
  SysCloseHandle(file->handle);
  delete file;
}
