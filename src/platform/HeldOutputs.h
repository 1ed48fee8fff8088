// Internal to the host layer: the finished outputs a compiler step holds
// until it ends (HeldOutputs.cpp), so that their flushes are made together
// and the disk's waits overlap: all written, then all flushed, then all
// renamed into place (a pair under one intent record for the batch), then
// each directory flushed once. Nothing is replaced before its new content
// is on disk, and a kill at any moment leaves the old files (the temporary
// files are removed by the signal handler or by the next run).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/OutputFile.h"

// The most outputs held at once (the pairs of a batch fit one record); the
// limit of open files may allow fewer (HeldFileLimit).
constexpr std::size_t kHeldOutputLimit = 1024;

// Takes a finished output (second null) or pair into the step's batch. What
// is known to have failed by now (a write, a name that cannot be replaced)
// is said at once, as a commit says it, and gives false. While the step
// holds nothing (HoldStepOutputs not called), or once the batch is full,
// the batch is settled at once: the result is then the output's own.
bool HoldOutput(OutputFile* first, OutputFile* second);
// An output of that name is held already: the batch is settled first, so
// that a later output of the same name replaces the earlier one, and is
// compared with it.
void SettleIfHeld(const std::string& finalPath);

// True right after HoldOutput took an output that is still held: its
// --verbose line waits until it is in place (DeferVerboseLine). Each commit
// begins with BeginCommit, which makes it false.
bool LastCommitHeld();
void BeginCommit();
// The --verbose line of the output held last, shown when the batch has put
// it in place; never when its replacement fails.
void DeferVerboseLine(const std::string& line);
// Shows a --verbose line (Complaints.cpp).
void ShowVerbose(const std::string& message);

// ---------------------------------------------------------------------------
// The steps of a commit that a batch takes (OutputCommit.cpp).

// An output or a pair as the batch holds it, and what became of it.
struct HeldPair {
  OutputFile* first = nullptr;
  OutputFile* second = nullptr;  // null for an output alone
  bool firstPlaced = false;
  bool placed = false;  // the output, or both files of the pair, in place
  std::string reason;   // of a failed rename
};

// The output written out and its name looked at (it can be replaced); on a
// failure its reason kept with it. The file stays open.
bool ReadyToHold(OutputFile* file);
// Everything of a commit but the flush and the move: the rest written out,
// its mode set (OutputFile.h's ReadyToFlush); on a failure its reason kept
// with it, and the file stays open.
bool ReadyToFlush(OutputFile* file);
// After the flush (flushed false when it failed, or the file was not ready
// to flush): the file closed and, where the host sets them then, its
// attributes given (FinishAfterFlush); on a failure its reason kept with it.
bool ReadyToMove(OutputFile* file, bool flushed);
// The temporary file of an output that failed removed, with its complaint.
void Abandon(OutputFile* file);
// A flushed output alone moved into place, or abandoned.
bool PlaceSingle(OutputFile* file);
// The flushed pairs of one directory replaced under one intent record.
void ReplacePairs(const std::string& directory, std::vector<HeldPair*>& pairs);
