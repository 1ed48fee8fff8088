// Internal to the host layer: a source being read. The line reader
// (InputLines.cpp) is the same on every host; each host reads through the
// primitives of HostContract.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/AlignedBuffers.h"
#include "platform/HostFiles.h"
#include "platform/Platform.h"

// Large enough that a read costs little against the bytes it brings; it is
// not cleared when a file is opened, only ever filled by reads.
constexpr std::size_t kStreamBufferSize = 128 * 1024;
constexpr std::size_t kNotSought = SIZE_MAX;

struct InputFile {
  HostFile host = kNoHostFile;
  InputMode mode = InputMode::Binary;
  std::string name;
  AlignedBuffer buffer{NewAlignedBuffer(kStreamBufferSize)};
  std::size_t next = 0;
  std::size_t end = 0;
  // Text mode: where the next CR and the next Ctrl-Z stand in the buffer
  // (end: nowhere before it), sought once and kept until passed, so that a
  // buffer without them costs one search of each, not one per line.
  std::size_t nextCr = kNotSought;
  std::size_t nextCtrlZ = kNotSought;
  std::size_t nextNul = kNotSought;  // the same for NUL bytes, for ReadLineInPlace
  // A source served from memory (BeginMemorySource): its bytes, how many,
  // and how many have gone into the buffer; no host file then.
  const char* memory = nullptr;
  std::size_t memorySize = 0;
  std::size_t memoryTaken = 0;
  // The size the open found (sizeKnown) and the bytes read since the start:
  // once they are all read, the end is taken without a read that returns
  // nothing. A file another program writes meanwhile is no source a run
  // can read consistently anyway.
  bool sizeKnown = false;
  std::uint64_t size = 0;
  std::uint64_t hostRead = 0;
  bool ended = false;  // end of file, or a Ctrl-Z in text mode
  bool failed = false;
  std::string reason;  // the system's, of the first failure
};

// The source marked as failed by the system call just made; the reason
// kept is that of its first failure.
void MarkInputFailed(InputFile* file);

// Reads up to size bytes of the source (its host file, or its bytes in
// memory) into out: how many, 0 at the end, below 0 when a read failed.
long long ReadSourceBytes(InputFile* file, char* out, std::size_t size);

// True while a memory source is served whose outputs go nowhere (an
// editor's check; not standard input, whose compiled file is written).
bool ServingMemorySource();

// "\n  Cannot read %s: <reason>" for name (without ": " when the reason is
// empty), and the run marked as failed. The reason is by default the
// system's for the call just made.
void ComplainUnreadable(const std::string& name, const std::string& reason = SystemFailureReason());
