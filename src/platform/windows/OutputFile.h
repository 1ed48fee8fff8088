// Internal to the Windows host layer: an output being written, shared by the
// writing of its bytes and its commit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/windows/SystemCalls.h"

constexpr std::size_t kOutputBufferSize = 64 * 1024;

struct OutputFile {
  HANDLE handle = INVALID_HANDLE_VALUE;
  OutputMode mode = OutputMode::Binary;
  std::string finalPath;  // DOS paths (OEM code page)
  std::string tempPath;
  std::vector<char> buffer;
  std::uint64_t position = 0;  // bytes stored before the buffer's first byte
  bool failed = false;
};

// "\n  Cannot write %s" for name, and the run marked as failed.
void ComplainUnwritable(const std::string& name);

// Writes the buffered bytes to the temporary file; a failure is remembered.
void FlushOutput(OutputFile* file);
