// Atomic output streams on a POSIX host: a compiled file is written to a
// hidden temporary file beside its name, DOS text or binary, in large
// blocks: copied into a buffer with memcpy, or straight to the file when a
// block is larger than the buffer; in check mode nowhere at all. Committing
// it is the business of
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
  return file;
}

// Writes size bytes to the temporary file at its position; a failure is
// remembered (and nothing more written), the position counts them anyway.
static void WriteThrough(OutputFile* file, const char* data, std::size_t size) {
  file->position += size;
  while (size > 0 && !file->failed) {
    ssize_t put = SysWrite(file->fd, data, size);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      file->failed = true;
      break;
    }
    data += put;
    size -= static_cast<std::size_t>(put);
  }
}

void FlushOutput(OutputFile* file) {
  WriteThrough(file, file->buffer.get(), file->buffered);
  file->buffered = 0;
}

// Appends raw bytes: into the buffer while they fit, a block of a buffer's
// size or more straight to the file.
static void Append(OutputFile* file, const char* data, std::size_t size) {
  while (size > 0) {
    if (file->buffered == 0 && size >= kOutputBufferSize) {
      WriteThrough(file, data, size);
      return;
    }
    std::size_t part = std::min(size, kOutputBufferSize - file->buffered);
    std::memcpy(file->buffer.get() + file->buffered, data, part);
    file->buffered += part;
    data += part;
    size -= part;
    if (file->buffered == kOutputBufferSize) FlushOutput(file);
  }
}

void WriteBytes(OutputFile* file, const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
  if (file->nowhere) {
    file->position += size;
    if (file->mode == OutputMode::Text) file->position += std::count(bytes, bytes + size, '\n');
    return;
  }
  if (file->mode == OutputMode::Binary) {
    Append(file, bytes, size);
    return;
  }
  // DOS text: the runs between line feeds as they are, each line feed as CR LF.
  while (size > 0) {
    auto* lineFeed = static_cast<const char*>(std::memchr(bytes, '\n', size));
    std::size_t run = lineFeed == nullptr ? size : static_cast<std::size_t>(lineFeed - bytes);
    Append(file, bytes, run);
    if (lineFeed == nullptr) return;
    Append(file, "\r\n", 2);
    bytes += run + 1;
    size -= run + 1;
  }
}

void WriteText(OutputFile* file, const char* text) { WriteBytes(file, text, std::strlen(text)); }

std::uint64_t OutputPosition(const OutputFile* file) { return file->position + file->buffered; }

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
