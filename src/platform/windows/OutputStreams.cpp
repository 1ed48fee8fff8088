// Atomic output streams on a Windows host: a compiled file is written to a
// hidden temporary file beside its name, DOS text or binary, through a
// buffer. Committing it is the business of OutputCommit.cpp.
#include <cstring>
#include <vector>

#include "platform/HostFiles.h"
#include "platform/windows/OutputFile.h"
#include "platform/windows/SystemCalls.h"
#include "platform/windows/WideNames.h"

namespace {

// Six characters that make the temporary file's name; letters of one case
// only, since names differing in case are one name here.
std::string TemporarySuffix() {
  static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  static std::uint64_t state = 0;
  if (state == 0) {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    state = static_cast<std::uint64_t>(now.QuadPart) ^ (static_cast<std::uint64_t>(GetCurrentProcessId()) << 32);
  }
  // A 64-bit linear congruential step: different names in a row and across
  // processes; CREATE_NEW below makes a clash harmless.
  state = state * 6364136223846793005ULL + 1442695040888963407ULL;
  std::string suffix;
  for (int i = 0; i < 6; ++i) suffix.push_back(kAlphabet[(state >> (16 + 6 * i)) % 36]);
  return suffix;
}

}  // namespace

// ---------------------------------------------------------------------------
// Output

void ComplainUnwritable(const std::string& name) {
  ConsolePrint("\n  Cannot write %s", name.c_str());
  MarkRunFailed();
}

OutputFile* CreateOutput(const char* dosPath, OutputMode mode) {
  std::string host = HostPath(dosPath);
  if (host.empty()) {
    ComplainUnwritable(dosPath);
    return nullptr;
  }
  HostLocation where = LocateHost(dosPath);
  HANDLE handle = INVALID_HANDLE_VALUE;
  std::string temp;
  for (int attempt = 0; attempt < 100 && handle == INVALID_HANDLE_VALUE; ++attempt) {
    temp = JoinHost(where.directory, ".velquist-" + TemporarySuffix());
    handle = SysCreateTemporary(WidePath(temp).c_str());
    if (handle == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)
      break;
  }
  if (handle == INVALID_HANDLE_VALUE) {
    ComplainUnwritable(host);
    return nullptr;
  }
  auto* file = new OutputFile;
  file->handle = handle;
  file->mode = mode;
  file->finalPath = host;
  file->tempPath = temp;
  file->buffer.reserve(kOutputBufferSize);
  return file;
}

void FlushOutput(OutputFile* file) {
  const char* data = file->buffer.data();
  std::size_t left = file->buffer.size();
  while (left > 0 && !file->failed) {
    DWORD put = 0;
    if (!SysWriteFile(file->handle, data, static_cast<DWORD>(left), &put) || put == 0) {
      file->failed = true;
      break;
    }
    data += put;
    left -= put;
  }
  file->position += file->buffer.size();
  file->buffer.clear();
}

static void PutByte(OutputFile* file, char c) {
  if (file->buffer.size() == kOutputBufferSize) FlushOutput(file);
  file->buffer.push_back(c);
}

void WriteBytes(OutputFile* file, const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
  for (std::size_t i = 0; i < size; ++i) {
    if (file->mode == OutputMode::Text && bytes[i] == '\n') PutByte(file, '\r');
    PutByte(file, bytes[i]);
  }
}

void WriteText(OutputFile* file, const char* text) { WriteBytes(file, text, std::strlen(text)); }

std::uint32_t OutputPosition(const OutputFile* file) {
  return static_cast<std::uint32_t>(file->position + file->buffer.size());
}

void RewindOutput(OutputFile* file) {
  FlushOutput(file);
  if (!SysSeekStart(file->handle)) file->failed = true;
  file->position = 0;
}

void DiscardOutput(OutputFile* file) {
  if (file == nullptr) return;
  SysCloseHandle(file->handle);
  SysDeleteFile(WidePath(file->tempPath).c_str());
  delete file;
}
