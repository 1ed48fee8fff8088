// Bytes appended exactly as they are to be stored, the same on every host:
// written as a binary output writes them, whatever the output's mode.
#include "platform/OutputFile.h"

void WriteStoredBytes(OutputFile* file, const void* data, std::size_t size) {
  const OutputMode mode = file->mode;
  file->mode = OutputMode::Binary;
  WriteBytes(file, data, size);
  file->mode = mode;
}
