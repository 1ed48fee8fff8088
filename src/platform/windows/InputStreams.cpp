// Input streams on a Windows host: a source opened (a file on a disk only,
// never a device or a pipe), read into the line reader's buffer
// (InputLines.cpp) and closed. A source that another program holds open for
// writing (or opened without sharing) is not read: it may be half written.
#include <algorithm>
#include <string>

#include "platform/InputFile.h"
#include "platform/Platform.h"
#include "platform/windows/SystemCalls.h"
#include "platform/windows/WideNames.h"

namespace {

// The largest single ReadFile.
constexpr std::size_t kLargestRead = 1u << 30;

}  // namespace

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
    std::string reason = handle == INVALID_HANDLE_VALUE ? SystemFailureReason() : "Not a file on a disk";
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) reason = "Is a directory";
    if (handle != INVALID_HANDLE_VALUE) SysCloseHandle(handle);
    ComplainUnreadable(host, reason);
    return nullptr;
  }
  auto* file = new InputFile;
  file->host = handle;
  file->mode = mode;
  file->name = host;
  return file;
}

// A read of nothing that succeeds is the end of the file.
long long ReadHostFile(HostFile file, char* buffer, std::size_t size) {
  DWORD got = 0;
  if (!SysReadFile(file, buffer, static_cast<DWORD>(std::min(size, kLargestRead)), &got)) return -1;
  return got;
}

bool SeekHostFileStart(HostFile file) { return SysSeekStart(file) != FALSE; }

bool CloseHostFile(HostFile file) { return SysCloseHandle(file) != FALSE; }
