// Internal to the host layer: what a run that holds its home directory's
// exclusive lock does before it compiles, the same on every host.
#pragma once

#include <string>

// Settles a pair replacement that a run left half done (PairJournal.h), then
// removes every temporary file and backup in directory: with the lock held,
// each belongs to a run that died. When the pair cannot be settled, says so,
// marks the run as failed and leaves the temporary files, which the record
// still counts on.
void RecoverHome(const std::string& directory);
