// Internal to the POSIX host layer: an output being written, shared by the
// writing of its bytes and its commit.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Platform.h"

constexpr std::size_t kOutputBufferSize = 64 * 1024;

struct OutputFile {
  int fd = -1;
  OutputMode mode = OutputMode::Binary;
  std::string finalPath;
  std::string tempPath;
  // Not cleared when the output is created: only ever filled by writes.
  std::unique_ptr<char[]> buffer{new char[kOutputBufferSize]};
  std::size_t buffered = 0;    // bytes in the buffer
  std::uint64_t position = 0;  // bytes stored before the buffer's first byte
  bool failed = false;
  bool nowhere = false;  // check mode: no file; position counts what would be stored
};

// "\n  Cannot write %s" for name, and the run marked as failed.
void ComplainUnwritable(const std::string& name);

// Writes the buffered bytes to the temporary file; a failure is remembered.
void FlushOutput(OutputFile* file);
