// The writing of outputs, the same on every host: DOS text or binary bytes
// (or bytes exactly as they are to be stored) collected in large blocks,
// copied into a buffer with memcpy, or straight to the file when a block is
// larger than the buffer; in check mode into memory alone, for the
// comparison with the compiled file, and nowhere at all; and the write-back
// of a large output started while it is still being written.
// OutputStreams.cpp creates the output, OutputCommit.cpp commits it.
#include <algorithm>
#include <cstring>

#include "report/Complaints.h"
#include "platform/HostFiles.h"
#include "platform/OutputFile.h"

namespace {

// Writes size bytes to the temporary file at its position; a failure is
// remembered (and nothing more written), the position counts them anyway.
void WriteThrough(OutputFile* file, const char* data, std::size_t size) {
  if (file->nowhere) {
    const std::size_t at = static_cast<std::size_t>(file->position);
    if (!file->memoryGaveUp && (at > kCheckedBytesKept || size > kCheckedBytesKept - at)) {
      file->memoryGaveUp = true;
      std::string().swap(file->memory);
    }
    if (!file->memoryGaveUp) {
      if (file->memory.size() < at + size) file->memory.resize(at + size);
      file->memory.replace(at, size, data, size);
    }
    file->position += size;
    return;
  }
  if (file->toStandardOutput && !file->streaming) {
    const std::size_t at = static_cast<std::size_t>(file->position);
    if (file->memory.size() < at + size) file->memory.resize(at + size);
    file->memory.replace(at, size, data, size);
    file->position += size;
    return;
  }
  // A deferred output writes nothing while its bytes are the old file's.
  if (file->deferred && size > 0 && !StillTheOldBytes(file, data, size)) MakeTemporaryNow(file);
  const bool written = !file->deferred;
  file->position += size;
  file->extent = std::max(file->extent, file->position);
  if (written && !file->failed && size > 0 && !WriteHostFile(file->host, data, size)) {
    file->failed = true;
    file->reason = SystemFailureReason();
  }
}

// Appends raw bytes: into the buffer while they fit, a block of a buffer's
// size or more straight to the file.
void Append(OutputFile* file, const char* data, std::size_t size) {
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

}  // namespace

void ComplainUnwritable(const std::string& name, const std::string& reason) {
  const std::string shown = name == kStandardOutputPath ? "standard output" : VisibleName(name);
  ReportFailure("Cannot write %s%s%s", shown.c_str(), reason.empty() ? "" : ": ", reason.c_str());
}

std::string FailureReasonOf(const OutputFile* file) {
  return file->reason.empty() ? SystemFailureReason() : file->reason;
}

void FlushOutput(OutputFile* file) {
  WriteThrough(file, file->buffer.get(), file->buffered);
  file->buffered = 0;
}

void StartStreaming(OutputFile* file) {
  if (!file->toStandardOutput || file->streaming) return;
  FlushOutput(file);
  ConsoleFlush();
  if (!file->failed && !WriteHostFile(file->host, file->memory.data(), file->memory.size())) {
    file->failed = true;
    file->reason = SystemFailureReason();
  }
  std::string().swap(file->memory);
  file->streaming = true;
}

void SendOutputAsWritten(OutputFile* file) { StartStreaming(file); }

void CommitNowhere(OutputFile* file) {
  NoteWrittenThisRun(file->finalPath);
  delete file;
}

void WriteBytes(OutputFile* file, const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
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

// As a binary output's bytes are written, whatever the output's mode.
void WriteStoredBytes(OutputFile* file, const void* data, std::size_t size) {
  Append(file, static_cast<const char*>(data), size);
}

// The host does what it can (StartHostWriteBack).
void StartWriteBack(OutputFile* file) {
  if (file->nowhere || file->toStandardOutput || file->deferred || file->failed) return;
  StartHostWriteBack(file->host);
}

std::uint64_t OutputPosition(const OutputFile* file) { return file->position + file->buffered; }

void RewindOutput(OutputFile* file) {
  FlushOutput(file);
  if (file->nowhere || file->toStandardOutput) {
    if (file->streaming && !file->failed) {  // what is out cannot be taken back
      file->failed = true;
      file->reason = "Illegal seek";
    }
    file->position = 0;
    return;
  }
  if (!file->deferred && !SeekHostFileStart(file->host) && !file->failed) {
    file->failed = true;
    file->reason = SystemFailureReason();
  }
  file->position = 0;
}
