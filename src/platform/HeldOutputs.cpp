// The outputs a compiler step holds until it ends, the same on every host
// (HeldOutputs.h): taken when committed, with their write-back started, and
// settled together: all flushed, then all renamed into place (the pairs of
// a directory under one intent record), the fatal signals waiting meanwhile.
#include "platform/HeldOutputs.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "platform/HostFiles.h"
#include "platform/PairJournal.h"

namespace {

struct Held {
  HeldPair outputs;  // second null for an output alone
  std::vector<std::string> verboseLines;
  bool ready = false;  // flushed to disk, and so its pair's other file
};

bool holding = false;
std::size_t heldLimit = 0;  // of files held at once
std::size_t heldFiles = 0;
std::vector<std::unique_ptr<Held>> held;
std::set<std::string> heldNames;
bool lastCommitHeld = false;
// Whether the held files' write-back is started as each is held: asked of
// the step's first held file (a step writes into its home), as a file
// system in memory has no disk to start writing to.
enum class EarlyWriteBack { Unasked, Started, Skipped } earlyWriteBack = EarlyWriteBack::Unasked;

// An output that is not put in place (it failed, or its pair's other file
// did): its temporary file closed and removed, and named when it failed
// itself.
void Drop(OutputFile* file, bool failed) {
  if (failed) {
    Abandon(file);
  } else {
    RemoveTemporary(file);
  }
}

// Whether the files held go to a disk (EarlyWriteBack::Started): only then
// are their flushes made together; a file system in memory flushes at once.
bool FlushedTogether();

// The flush of every file held: each made ready (the rest written, its mode
// set), then all flushed at once, then each closed. An output alone that
// fails is named; of a pair whose file fails, neither replaces its old
// file: each that failed is named, a good one goes quietly.
void FlushAll(std::vector<std::unique_ptr<Held>>& batch) {
  std::vector<OutputFile*> files;
  for (auto& entry : batch) {
    files.push_back(entry->outputs.first);
    if (entry->outputs.second != nullptr) files.push_back(entry->outputs.second);
  }
  std::vector<HostFile> handles(files.size(), kNoHostFile);
  std::vector<int> errors(files.size(), 0);
  std::vector<std::size_t> flushed;
  for (std::size_t at = 0; at < files.size(); ++at) {
    if (ReadyToFlush(files[at])) {
      handles[flushed.size()] = files[at]->host;
      flushed.push_back(at);
    }
  }
  FlushHostFilesTogether(handles.data(), errors.data(), flushed.size(), FlushedTogether());
  std::vector<bool> ready(files.size(), false);
  for (std::size_t which = 0; which < flushed.size(); ++which) {
    ready[flushed[which]] = errors[which] == 0;
    if (errors[which] != 0) {
      RestoreSystemError(errors[which]);
      files[flushed[which]]->reason = SystemFailureReason();
    }
  }
  std::size_t at = 0;
  for (auto& entry : batch) {
    HeldPair& pair = entry->outputs;
    const bool firstReady = ReadyToMove(pair.first, ready[at++]);
    const bool secondReady = pair.second == nullptr || ReadyToMove(pair.second, ready[at++]);
    entry->ready = firstReady && secondReady;
    if (entry->ready) continue;
    Drop(pair.first, !firstReady);
    if (pair.second != nullptr) Drop(pair.second, !secondReady);
  }
}

// The old files that the renames of the batch replace, held (on a file
// system with a disk, where freeing a file may wait for it) so that each is
// freed when they are let go together, not by its rename one after another.
// A name the index knows to be free has none.
std::vector<HostFile> KeepReplacedFiles(const std::vector<std::unique_ptr<Held>>& batch) {
  std::vector<HostFile> kept;
  if (!FlushedTogether()) return kept;
  for (const auto& entry : batch) {
    if (!entry->ready) continue;
    for (const OutputFile* file : {entry->outputs.first, entry->outputs.second}) {
      if (file == nullptr || NameKnownAbsent(file->finalPath)) continue;
      const HostFile old = KeepReplacedFile(file->finalPath);
      if (old != kNoHostFile) kept.push_back(old);
    }
  }
  return kept;
}

// Every output flushed renamed into place; the pairs by directory, each
// directory's under one record (at most kPairsPerRecord, which the batch's
// bound keeps). The old files are let go after the fatal signals are
// released: their freeing is no step of the replacement.
void RenameAll(std::vector<std::unique_ptr<Held>>& batch) {
  const std::vector<HostFile> kept = KeepReplacedFiles(batch);
  HoldFatalSignals(true);
  std::map<std::string, std::vector<HeldPair*>> pairsByDirectory;
  for (auto& entry : batch) {
    if (!entry->ready) continue;
    HeldPair& pair = entry->outputs;
    if (pair.second == nullptr) {
      pair.placed = PlaceSingle(pair.first);
    } else {
      pairsByDirectory[DirectoryOf(pair.first->finalPath)].push_back(&pair);
    }
  }
  for (auto& [directory, pairs] : pairsByDirectory) ReplacePairs(directory, pairs);
  HoldFatalSignals(false);
  LetGoKeptFiles(kept.data(), kept.size());
}

// Settles every output held: flushed, renamed, the --verbose lines of those
// put in place shown in the order they were held. True when the last one
// held is in place.
bool SettleBatch() {
  lastCommitHeld = false;
  if (held.empty()) return true;
  std::vector<std::unique_ptr<Held>> batch = std::move(held);
  held.clear();
  heldNames.clear();
  heldFiles = 0;
  FlushAll(batch);
  RenameAll(batch);
  for (auto& done : batch) {
    if (!done->outputs.placed) continue;
    for (const std::string& line : done->verboseLines) ShowVerbose(line);
  }
  const bool lastPlaced = batch.back()->outputs.placed;
  for (auto& done : batch) {
    delete done->outputs.first;
    delete done->outputs.second;
  }
  return lastPlaced;
}

bool FlushedTogether() { return earlyWriteBack == EarlyWriteBack::Started; }

}  // namespace

void HoldStepOutputs() {
  holding = true;
  earlyWriteBack = EarlyWriteBack::Unasked;
  heldLimit = HeldFileLimit(kHeldOutputLimit);
  KeepProcessIdentity(true);
}

bool HoldOutput(OutputFile* first, OutputFile* second) {
  lastCommitHeld = false;
  const bool firstReady = ReadyToHold(first);
  const bool secondReady = second == nullptr || ReadyToHold(second);
  if (!firstReady || !secondReady) {
    Drop(first, !firstReady);
    if (second != nullptr) Drop(second, !secondReady);
    delete first;
    delete second;
    return false;
  }
  auto entry = std::make_unique<Held>();
  entry->outputs.first = first;
  entry->outputs.second = second;
  for (OutputFile* file : {first, second}) {
    if (file == nullptr) continue;
    if (earlyWriteBack == EarlyWriteBack::Unasked)
      earlyWriteBack = HostWritesBack(file->host) ? EarlyWriteBack::Started : EarlyWriteBack::Skipped;
    if (earlyWriteBack == EarlyWriteBack::Started) StartHostWriteBack(file->host);
    file->buffer.reset();  // nothing more is written: its memory goes
    heldNames.insert(file->finalPath);
    ++heldFiles;
  }
  held.push_back(std::move(entry));
  // Room is kept for a pair more; a full batch (or one while nothing is
  // held) is settled now, this output last.
  if (holding && heldFiles + 2 <= heldLimit) {
    lastCommitHeld = true;
    return true;
  }
  return SettleBatch();
}

void SettleIfHeld(const std::string& finalPath) {
  if (heldNames.count(finalPath) != 0) SettleBatch();
}

void SettleHeldOutputs() {
  SettleBatch();
  holding = false;
  earlyWriteBack = EarlyWriteBack::Unasked;
  KeepProcessIdentity(false);
}

bool LastCommitHeld() { return lastCommitHeld; }
void BeginCommit() { lastCommitHeld = false; }

void DeferVerboseLine(const std::string& line) {
  if (lastCommitHeld && !held.empty()) held.back()->verboseLines.push_back(line);
}
