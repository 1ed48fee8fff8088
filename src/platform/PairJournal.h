// Internal to the host layer: the intent record ("journal") under which a
// pair of outputs is replaced, and how a pair is brought to one of its two
// whole states, both old files or both new ones, after any interruption. The
// same on every host, through the file operations of JournalFiles.h.
//
// The replacement of a pair (first, second) in one directory:
//  1. both temporary files are complete and on disk;
//  2. the first name's present file, if any, gets a backup (a second link
//     to it, or where the file system has no links, a flushed copy);
//  3. the record is written and flushed to disk, with its directory;
//  4. the first temporary file is renamed over the first name;
//  5. the second temporary file is renamed over the second name;
//  6. the pair is settled: the backup removed, the directory flushed,
//     the record removed.
// Step 5 is the moment the new pair counts: as long as the second temporary
// file is there, settling undoes step 4 (the backup goes back over the
// first name, or the first name is removed when it had no file before).
#pragma once

#include <string>

struct PairIntent {
  std::string directory;  // host directory of all the files named below
  // Bare names within it.
  std::string firstTemporary, firstName;
  std::string firstBackup;  // empty when the first name had no file
  std::string secondTemporary, secondName;
};

// Where the record of a directory is: ".velquist-journal" in it.
std::string JournalPath(const std::string& directory);

// Writes the record (only when none is there), flushes it and the directory
// to disk. False, with no record left, on any failure.
bool WriteIntent(const PairIntent& intent);

enum class IntentState {
  None,        // no record
  Incomplete,  // cut short or not ours: no rename was made under it
  Complete,
  Unreadable,
};
IntentState ReadIntent(const std::string& directory, PairIntent& intent);

enum class PairOutcome {
  Replaced,    // both new files are in place
  Restored,    // both old files are in place
  Unfinished,  // a step failed; the record stays for the next run
};
// Brings the pair to a whole state and removes the record.
PairOutcome SettleIntent(const PairIntent& intent);

// "\n  Cannot finish replacing <first> and <second> together; the next run
// tries again", and the run marked as failed.
void ComplainUnsettled(const PairIntent& intent);
