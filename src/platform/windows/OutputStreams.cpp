// Atomic outputs on a Windows host: a compiled file is written to a new
// hidden temporary file beside its name (CREATE_NEW), in check mode nowhere
// at all. The writing of its bytes is the same on every host
// (OutputWriting.cpp); committing it is the business of OutputCommit.cpp.
#include <algorithm>

#include "platform/HostFiles.h"
#include "platform/OutputFile.h"
#include "platform/windows/SystemCalls.h"
#include "platform/windows/Temporaries.h"
#include "platform/windows/WideNames.h"

namespace {

constexpr int kTemporaryNameAttempts = 100;

// The largest single WriteFile; a larger block is written in parts.
constexpr std::size_t kLargestWrite = 1u << 30;

}  // namespace

OutputFile* CreateOutput(const char* dosPath, OutputMode mode) {
  if (IsStandardOutputPath(dosPath)) return StartStandardOutput(mode);
  std::string host = HostPath(dosPath);
  if (host.empty()) {
    ComplainUnwritable(dosPath, "No such drive");
    return nullptr;
  }
  if (CheckMode()) return StartCheckedOutput(host, mode);
  HostLocation where = LocateHost(dosPath);
  HANDLE handle = INVALID_HANDLE_VALUE;
  std::string temp;
  for (int attempt = 0; attempt < kTemporaryNameAttempts && handle == INVALID_HANDLE_VALUE; ++attempt) {
    temp = NewTemporaryPath(where.directory);
    // Remembered before it is made, so that a Ctrl+C the moment it exists
    // finds it to remove; a name taken already is forgotten at once.
    RememberTemporary(temp);
    handle = SysCreateTemporary(WidePath(temp).c_str());
    if (handle != INVALID_HANDLE_VALUE) break;
    DWORD error = GetLastError();
    ForgetTemporary(temp);
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
  }
  if (handle == INVALID_HANDLE_VALUE) {
    ComplainUnwritable(host);
    return nullptr;
  }
  auto* file = new OutputFile;
  file->host = handle;
  file->mode = mode;
  file->finalPath = host;
  file->tempPath = temp;
  return file;
}

bool WriteHostFile(HostFile file, const char* data, std::size_t size) {
  while (size > 0) {
    DWORD put = 0;
    DWORD part = static_cast<DWORD>(std::min(size, kLargestWrite));
    if (!SysWriteFile(file, data, part, &put) || put == 0) return false;
    data += put;
    size -= put;
  }
  return true;
}

HostFile StandardOutputHandle() { return GetStdHandle(STD_OUTPUT_HANDLE); }

// What the commit would meet: a directory or a read-only file of the name,
// or no directory to put the temporary file in. (What the folder's access
// rights allow is only found out by writing.)
std::string ForeseenWriteFailure(const std::string& hostPath) {
  WIN32_FILE_ATTRIBUTE_DATA info;
  if (SysGetAttributes(WidePath(hostPath).c_str(), &info)) {
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return "Is a directory";
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) return "Read-only file";
  }
  if (!SysGetAttributes(WidePath(DirectoryOf(hostPath)).c_str(), &info)) return SystemFailureReason();
  return {};
}

void DiscardOutput(OutputFile* file) {
  if (file == nullptr) return;
  if (file->nowhere || file->toStandardOutput) {
    delete file;
    return;
  }
  SysCloseHandle(file->host);
  SysDeleteFile(WidePath(file->tempPath).c_str());
  ForgetTemporary(file->tempPath);
  delete file;
}
