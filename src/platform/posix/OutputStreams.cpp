// Atomic output streams on a POSIX host: a compiled file is written to a
// hidden temporary file beside its name, DOS text or binary, through a
// buffer; in check mode nowhere at all. Committing it is the business of
// OutputCommit.cpp.
#include <fcntl.h>
#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/Complaints.h"
#include "platform/HostFiles.h"
#include "platform/posix/SystemCalls.h"
#include "platform/posix/OutputFile.h"
#include "platform/posix/Temporaries.h"

// ---------------------------------------------------------------------------
// Output

void ComplainUnwritable(const std::string& name) { ReportFailure("Cannot write %s", VisibleName(name).c_str()); }

OutputFile* CreateOutput(const char* dosPath, OutputMode mode) {
  std::string host = HostPath(dosPath);
  if (host.empty()) {
    ComplainUnwritable(dosPath);
    return nullptr;
  }
  if (CheckMode()) {
    auto* nowhere = new OutputFile;
    nowhere->mode = mode;
    nowhere->finalPath = host;
    nowhere->nowhere = true;
    return nowhere;
  }
  HostLocation where = LocateHost(dosPath);
  std::string pattern = TemporaryPattern(where.directory);
  std::vector<char> temp(pattern.begin(), pattern.end());
  temp.push_back('\0');
  int fd = SysMakeTemporary(temp.data());
  if (fd < 0) {
    ComplainUnwritable(host);
    return nullptr;
  }
  RememberTemporary(temp.data());
  auto* file = new OutputFile;
  file->fd = fd;
  file->mode = mode;
  file->finalPath = host;
  file->tempPath = temp.data();
  file->buffer.reserve(kOutputBufferSize);
  return file;
}

void FlushOutput(OutputFile* file) {
  const char* data = file->buffer.data();
  std::size_t left = file->buffer.size();
  while (left > 0 && !file->failed) {
    ssize_t put = SysWrite(file->fd, data, left);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      file->failed = true;
      break;
    }
    data += put;
    left -= static_cast<std::size_t>(put);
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
  if (file->nowhere) {
    file->position += size;
    if (file->mode == OutputMode::Text) file->position += std::count(bytes, bytes + size, '\n');
    return;
  }
  for (std::size_t i = 0; i < size; ++i) {
    if (file->mode == OutputMode::Text && bytes[i] == '\n') PutByte(file, '\r');
    PutByte(file, bytes[i]);
  }
}

void WriteText(OutputFile* file, const char* text) { WriteBytes(file, text, std::strlen(text)); }

std::uint64_t OutputPosition(const OutputFile* file) { return file->position + file->buffer.size(); }

void RewindOutput(OutputFile* file) {
  if (file->nowhere) {
    file->position = 0;
    return;
  }
  FlushOutput(file);
  if (SysSeek(file->fd, 0, SEEK_SET) != 0) file->failed = true;
  file->position = 0;
}

void DiscardOutput(OutputFile* file) {
  if (file == nullptr) return;
  if (file->nowhere) {
    delete file;
    return;
  }
  SysClose(file->fd);
  SysUnlink(file->tempPath.c_str());
  ForgetTemporary(file->tempPath);
  delete file;
}
