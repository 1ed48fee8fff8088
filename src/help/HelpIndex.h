// The help index as the one reading gathers it: the records and the
// stretches of blocks found, held in memory up to a bound and, beyond it,
// set aside in a scratch file in segments, so that memory does not grow
// with the source; then the index written out and the stretches copied
// behind it, in the order they were found.
#pragma once

#include <cstddef>
#include <cstdint>

#include "help/HelpFile.h"
#include "help/HelpScan.h"
#include "platform/Platform.h"

// How a compile's copy went: the result that decides its complaint.
enum class CopyResult { Copied, TooLarge, Changed, OutOfMemory, ScratchUnreadable };

// The records and stretches held at most before they are set aside: about
// 1.7 MB (a help source of up to 32,768 blocks never makes a scratch file).
constexpr std::size_t kHeldHelpRecords = 32 * 1024;
constexpr std::size_t kHeldHelpRuns = 32 * 1024;

struct HelpIndex {
  HelpIndexRecord* records = nullptr;  // found since the last segment set aside
  std::size_t held = 0;
  std::size_t capacity = 0;
  HelpRuns runs;                   // the scan notes the stretches here
  std::size_t total = 0;           // records found, set aside or held
  ScratchFile* scratch = nullptr;  // the segments set aside, once there is one
  std::uint64_t setAside = 0;      // bytes of the whole segments in it
  bool holdAll = false;            // no scratch file to be had: all is held
};

// Adds the record of the next block (its offset counted from the first
// block's byte), setting aside what is held first when the bound is
// reached; false when there is no memory for it.
bool AddHelpRecord(HelpIndex& index, const HelpIndexRecord& record);

// Writes the index marker, the records (their offsets moved behind the
// index), the terminator and the separator, then copies the stretches from
// the source. TooLarge when the last offset no longer fits its field (before
// anything is written); Changed when the source no longer holds a stretch;
// ScratchUnreadable when what was set aside cannot be read back (its reason:
// ScratchFailureReason of index.scratch).
CopyResult WriteHelpIndexAndBlocks(HelpIndex& index, InputFile* source, OutputFile* output);

void FreeHelpIndex(HelpIndex& index);
