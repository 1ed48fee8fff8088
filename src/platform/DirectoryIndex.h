// Internal to the host layer: the names of each directory a run touches,
// read from the disk once and then kept true by the run's own renames and
// removals, so that resolving a name or searching a directory never reads
// the directory again. The index is the same on every host; what it keeps of
// a directory (DirectoryEntries) is the host's.
#pragma once

#include <string>

#include "platform/HostPrimitives.h"

#if defined(_WIN32)
#include "platform/windows/DirectoryEntries.h"
#else
#include "platform/posix/DirectoryEntries.h"
#endif

// The entries of a host directory (as LocateHost spells it), "." and ".."
// left out; read on first use in the run. Null when the directory is not
// there (nothing is kept then, so a later call tries again) or cannot be
// listed: "\n  Cannot read <directory>: <reason>", the run marked as failed,
// and null for it for the rest of the run.
const DirectoryEntries* IndexedDirectory(const std::string& directory);

// A name that turned out to be gone although the index held it (another
// program removed it during the run): the index forgets it.
void ForgetIndexedName(const std::string& directory, const std::string& name);

// Per host: lists the directory into entries; Missing when it is not there,
// Failed (with the system's reason) when it cannot be listed.
enum class Listing { Listed, Missing, Failed };
Listing ListHostDirectory(const std::string& directory, DirectoryEntries& entries);
// Per host: the entries with the name at hostPath added (replacing any the
// host takes for the same name), or without name.
void AddIndexedName(DirectoryEntries& entries, const std::string& hostPath, const std::string& name);
void RemoveIndexedName(DirectoryEntries& entries, const std::string& name);
// Per host: whether entries hold an entry of exactly that name; Unknown
// where the host matches names itself.
Presence IndexHoldsName(const DirectoryEntries& entries, const std::string& name);
