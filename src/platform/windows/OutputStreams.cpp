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

namespace {

// A new name in the user's temporary folder, shared with no one and deleted
// by the system when its last handle closes, the process's end included.
HostFile CreateScratchFile() {
  wchar_t folder[MAX_PATH + 1];
  const DWORD length = Call<Sys::GetTempPathW>({}, static_cast<DWORD>(MAX_PATH + 1), static_cast<LPWSTR>(folder));
  if (length == 0 || length > MAX_PATH) return INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 16; ++attempt) {
    wchar_t name[32];
    swprintf(name, 32, L"velquist-%016llx.tmp", static_cast<unsigned long long>(TemporaryNameSeed() + attempt));
    const std::wstring path = std::wstring(folder) + name;
    std::string narrow;  // the path as the fault seam is told it
    if (!OemText(path, narrow)) narrow.clear();
    HANDLE handle = Call<Sys::CreateFileW>(
        narrow, path.c_str(), static_cast<DWORD>(GENERIC_READ | GENERIC_WRITE), DWORD{0},
        static_cast<LPSECURITY_ATTRIBUTES>(nullptr), static_cast<DWORD>(CREATE_NEW),
        static_cast<DWORD>(FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE),
        static_cast<HANDLE>(nullptr));
    if (handle != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return handle;
  }
  return INVALID_HANDLE_VALUE;
}

}  // namespace

// CREATE_NEW never opens what stands at the name, a link included. Shared for
// deletion, so that a console's Ctrl+C handler can remove the file while it
// is being written; hidden until it is committed.
HostFile CreateNewHostFile(const std::string& hostPath, NewPurpose purpose, bool& nameTaken) {
  nameTaken = false;
  if (purpose == NewPurpose::Scratch) return CreateScratchFile();
  HANDLE handle = Call<Sys::CreateFileW>(hostPath, WidePath(hostPath).c_str(), static_cast<DWORD>(GENERIC_READ | GENERIC_WRITE),
                                         static_cast<DWORD>(FILE_SHARE_DELETE), static_cast<LPSECURITY_ATTRIBUTES>(nullptr),
                                         static_cast<DWORD>(CREATE_NEW), static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN),
                                         static_cast<HANDLE>(nullptr));
  DWORD error = GetLastError();
  nameTaken = handle == INVALID_HANDLE_VALUE && (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS);
  return handle;
}


bool WriteHostFile(HostFile file, const char* data, std::size_t size) {
  while (size > 0) {
    DWORD put = 0;
    DWORD part = static_cast<DWORD>(std::min(size, kLargestWrite));
    if (!Call<Sys::WriteFile>({}, file, static_cast<LPCVOID>(data), part, &put, static_cast<LPOVERLAPPED>(nullptr)) ||
        put == 0)
      return false;
    data += put;
    size -= put;
  }
  return true;
}


// A step holds no outputs here (each move is written through to disk on its
// own, HeldFileLimit), so a batch is one output or one pair: flushed in turn.
void FlushHostFilesTogether(const HostFile* files, int* errors, std::size_t count, bool) {
  for (std::size_t at = 0; at < count; ++at)
    errors[at] = Call<Sys::FlushFileBuffers>({}, files[at]) != FALSE ? 0 : SystemErrorCode();
}

HostFile StandardHandle(StandardStream stream) {
  return Call<Sys::GetStdHandle>({}, static_cast<DWORD>(stream == StandardStream::Input ? STD_INPUT_HANDLE : STD_OUTPUT_HANDLE));
}

HostFile OpenStreamForWriting(const std::string& hostPath) {
  return Call<Sys::CreateFileW>(hostPath, WidePath(hostPath).c_str(), static_cast<DWORD>(GENERIC_WRITE),
                                static_cast<DWORD>(FILE_SHARE_READ | FILE_SHARE_WRITE),
                                static_cast<LPSECURITY_ATTRIBUTES>(nullptr), static_cast<DWORD>(OPEN_EXISTING), DWORD{0},
                                static_cast<HANDLE>(nullptr));
}

// No directory to put the temporary file in. (What the folder's access
// rights allow is only found out by writing.)
std::string NoNewFilesIn(const std::string& directory) {
  WIN32_FILE_ATTRIBUTE_DATA info;
  return AttributesOf(directory, info) ? std::string() : SystemFailureReason();
}
