// Internal to the host layer: an output being written. Its buffer and the
// writing of its bytes (OutputWriting.cpp) are the same on every host, and
// so is an output of check mode, which goes nowhere; each host creates the
// temporary file, writes the buffer out with WriteHostFile and commits it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/HostFile.h"
#include "platform/Platform.h"

constexpr std::size_t kOutputBufferSize = 64 * 1024;

struct OutputFile {
  HostFile host = kNoHostFile;  // the temporary file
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

// An output of check mode for the host path: no file at all.
OutputFile* NowhereOutput(const std::string& hostPath, OutputMode mode);
// The commit of such an output: its name counts as written in this run, so
// later names resolve as they would after a real commit. The handle is gone.
void CommitNowhere(OutputFile* file);

// Per host: writes all size bytes to the file at its position (a write that a
// signal interrupts or that stores only part is continued); false on a
// failure.
bool WriteHostFile(HostFile file, const char* data, std::size_t size);
