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
  std::uint64_t extent = 0;    // bytes in the temporary file (a rewind keeps them)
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

// ---------------------------------------------------------------------------
// What each host gives the commit of outputs (OutputCommit.cpp), which is the
// same on every host.

// Everything of a commit but the move: the rest written, the data on disk,
// the host's attributes or mode set and the file closed. False on a failure.
bool FinishWriting(OutputFile* file);
// False when the output's name cannot be replaced at all (a directory; on
// Windows also a read-only file or one another program holds): asked of both
// outputs of a pair before either is moved.
bool NameCanBeReplaced(const OutputFile* file);
// Moves the temporary file over the output's name and notes the name as
// written in this run; false when it cannot.
bool MoveIntoPlace(OutputFile* file);
// After a single output is in place: whatever makes its name durable later
// (its directory flushed by FlushRenamedDirectories).
void MakeDurableLater(const OutputFile* file);
// Removes the temporary file, quietly.
void RemoveTemporary(OutputFile* file);
// A second name (backup) for the file at path, so that a pair's first output
// can be given back: true, with backup empty, when no file is there; false
// when there is one and no backup can be made.
bool BackUpOldFile(const std::string& path, const std::string& directory, std::string& backup);
// Removes a backup that no record counts on.
void RemoveBackup(const std::string& backup);
// The directory part and the last component of a host path.
std::string DirectoryOf(const std::string& hostPath);
std::string BaseName(const std::string& hostPath);
// While fatal signals (POSIX) or console controls (Windows) are held, their
// handler waits: a pair's replacement runs held, so that no handler removes
// a temporary file that the pair's record still counts on.
void HoldFatalSignals();
void ReleaseFatalSignals();

// Per host: writes all size bytes to the file at its position (a write that a
// signal interrupts or that stores only part is continued); false on a
// failure.
bool WriteHostFile(HostFile file, const char* data, std::size_t size);
