// The file primitives of outputs on a Windows host: a new hidden file
// (CREATE_NEW), a scratch file deleted when closed, writes to them,
// standard output, and whether a directory takes new files (for check
// mode).
#include <algorithm>
#include <cwchar>

#include "platform/HostFiles.h"
#include "platform/OutputFile.h"
#include "platform/windows/WideNames.h"

namespace {

// The largest single WriteFile; a larger block is written in parts.
constexpr std::size_t kLargestWrite = 1u << 30;

}  // namespace

// CREATE_NEW never opens what stands at the name, a link included. Shared for
// deletion, so that a console's Ctrl+C handler can remove the file while it
// is being written; hidden until it is committed.
HostFile CreateNewHostFile(const std::string& hostPath, NewPurpose, bool& nameTaken) {
  HANDLE handle = PrimitiveFails(Primitive::CreateNew, hostPath)
                      ? INVALID_HANDLE_VALUE
                      : CreateFileW(WidePath(hostPath).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE,
                                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
  DWORD error = GetLastError();
  nameTaken = handle == INVALID_HANDLE_VALUE && (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS);
  return handle;
}

// A new name in the user's temporary folder, shared with no one and deleted
// by the system when its last handle closes, the process's end included.
HostFile CreateScratchHostFile() {
  wchar_t folder[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  if (length == 0 || length > MAX_PATH) return INVALID_HANDLE_VALUE;
  std::string narrow;
  if (PrimitiveFails(Primitive::CreateNew, OemText(folder, narrow) ? narrow : std::string())) return INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 16; ++attempt) {
    wchar_t name[32];
    swprintf(name, 32, L"velquist-%016llx.tmp", static_cast<unsigned long long>(TemporaryNameSeed() + attempt));
    const std::wstring path = std::wstring(folder) + name;
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return handle;
  }
  return INVALID_HANDLE_VALUE;
}

bool WriteHostFile(HostFile file, const char* data, std::size_t size) {
  if (PrimitiveFails(Primitive::Write)) return false;
  while (size > 0) {
    DWORD put = 0;
    DWORD part = static_cast<DWORD>(std::min(size, kLargestWrite));
    if (!WriteFile(file, data, part, &put, nullptr) || put == 0) return false;
    data += put;
    size -= put;
  }
  return true;
}

bool FlushHostFile(HostFile file) { return !PrimitiveFails(Primitive::Flush) && FlushFileBuffers(file) != FALSE; }

// A step holds no outputs here (each move is written through to disk on its
// own, HeldFileLimit), so a batch is one output or one pair: flushed in turn.
void FlushHostFilesTogether(const HostFile* files, int* errors, std::size_t count, bool) {
  for (std::size_t at = 0; at < count; ++at) errors[at] = FlushHostFile(files[at]) ? 0 : SystemErrorCode();
}

HostFile StandardOutputHandle() { return GetStdHandle(STD_OUTPUT_HANDLE); }
HostFile StandardInputHandle() { return GetStdHandle(STD_INPUT_HANDLE); }

HostFile OpenStreamForWriting(const std::string& hostPath) {
  if (PrimitiveFails(Primitive::CreateNew, hostPath)) return INVALID_HANDLE_VALUE;
  return CreateFileW(WidePath(hostPath).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     OPEN_EXISTING, 0, nullptr);
}

// No directory to put the temporary file in. (What the folder's access
// rights allow is only found out by writing.)
std::string NoNewFilesIn(const std::string& directory) {
  WIN32_FILE_ATTRIBUTE_DATA info;
  return AttributesOf(directory, info) ? std::string() : SystemFailureReason();
}
