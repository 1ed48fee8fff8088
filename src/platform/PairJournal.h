// Internal to the host layer: the intent record ("journal") under which a
// pair of outputs is replaced, and how a pair is brought to one of its two
// whole states, both old files or both new ones, after any interruption. The
// same on every host, above the host's primitives (PairJournal.cpp).
//
// The replacement of pairs (first, second) in one directory, one pair or a
// batch of them under one record:
//  1. all temporary files are complete and on disk;
//  2. each first name's present file, if any, gets a backup (a second link
//     to it, or where the file system has no links, a flushed copy);
//  3. the record of every pair is written and flushed to disk, with its
//     directory;
//  4. of each pair in turn, the first temporary file is renamed over the
//     first name,
//  5. then the second temporary file over the second name;
//  6. the pairs are settled: the backups removed, the directory flushed,
//     the record removed.
// Step 5 is the moment a new pair counts: as long as its second temporary
// file is there, settling undoes its step 4 (the backup goes back over the
// first name, or the first name is removed when it had no file before).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The bare names of one pair's files, in the record's directory.
struct PairNames {
  std::string firstTemporary, firstName;
  std::string firstBackup;  // empty when the first name had no file
  std::string secondTemporary, secondName;
  // Not in the record: set by the commit that has just moved both files
  // into place, so that settling does not look for the second temporary
  // file, known to be gone.
  bool knownPlaced = false;
};

// The most pairs one record names: a step's batch of held outputs.
constexpr std::size_t kPairsPerRecord = 512;

struct PairIntent {
  std::string directory;  // host directory of all the files named below
  std::vector<PairNames> pairs;
  // False when the pairs are replaced without a record: the record's name is
  // taken by a file this run passed over, which it never removes.
  bool recorded = true;
};

// Writes the record (only when none is there), flushes it and the directory
// to disk. Failed, with no record left, on any failure; Unrecorded when the
// name is taken by a file that is no record of this user's runs, or by one
// that the recovery passed over: the pair is then replaced without one (the
// fatal signals wait meanwhile, but a SIGKILL or a power failure between its
// renames parts it).
enum class IntentWrite { Written, Unrecorded, Failed };
IntentWrite WriteIntent(PairIntent& intent);

enum class PairOutcome {
  Settled,     // each pair has both its new files or both its old ones
  Unfinished,  // a step failed; the record stays for the next run
};
// Brings every pair of the record to a whole state and removes the record;
// Unfinished when any step failed (the pairs settled so far stay settled: a
// later settling finds nothing more to do for them).
PairOutcome SettleIntent(const PairIntent& intent);

// "\n  Cannot finish replacing <first> and <second> together; the next run
// tries again" (without its last part for pairs replaced without a
// record) for each pair of the record, and the run marked as failed.
void ComplainUnsettled(const PairIntent& intent);

// What a run that holds its home directory's exclusive lock does before it
// compiles: settles a pair replacement that a run left half done, then
// removes every temporary file and backup in directory: with the lock held,
// each belongs to a run that died. When the pair cannot be settled, says
// so, marks the run as failed and leaves the temporary files, which the
// record still counts on. A record is read only when it is a regular file
// of the running user with one link and writable by that user alone; one
// that is not, or that names other files than a random text file and the
// index of the same base in its own directory and hidden files of this
// user's runs, is passed over ("\n  Passed over <record>, which <why>:
// nothing was settled", a line that fails nothing): the record stays as it
// is, and the pairs of this run in that directory are replaced without a
// record. A complete record of another version of Velquist is passed over
// so too, and no temporary file goes, since its names cannot be told.
void RecoverHome(const std::string& directory);

// What a check (a run that writes nothing) foresees of that recovery: each
// pair that a record of this user's names and that is half replaced is
// named ("\n  <first> and <second> are half replaced: the next run that
// writes here makes them whole"), a line that a check counts as something
// it foresees. Nothing is changed.
void ForeseeRecovery(const std::string& directory);
