// Internal to the host layer: the few file operations that the pair journal
// and the recovery at the start of a run (PairJournal.cpp, HomeRecovery.cpp,
// the same on every host) ask of each host, and the read of a file in whole
// that the comparison of unchanged outputs uses too. Paths are host paths.
#pragma once

#include <cstddef>
#include <string>

#include "platform/HostPrimitives.h"

// Flushes the directory's entries to disk, so that a power failure cannot
// bring back what was renamed or removed. A file system that cannot flush a
// directory keeps nothing back: true.
bool FlushDirectoryToDisk(const std::string& directory);

// Creates a file that must not be there yet (never through a link), readable
// and writable by its owner alone, writes bytes into it, flushes it to disk
// and closes it. Taken when something stands at the name already, Failed on
// any other failure (a file made may remain).
enum class NewFile { Written, Taken, Failed };
NewFile WriteNewFlushedFile(const std::string& path, const std::string& bytes);

// Reads a regular file of at most limit bytes (limit + 1 are read at most, so
// a longer file shows as longer). Never opens anything but a regular file.
enum class SmallFileRead { Read, Missing, Unreadable };
SmallFileRead ReadSmallFile(const std::string& path, std::size_t limit, std::string& bytes);
// Reads into buffer until size bytes are read or the file ends: how many
// were read, or -1 when a read fails. The layer's one such loop.
long long ReadUpTo(HostFile file, char* buffer, std::size_t size);

// Whether the record or a hidden file that it names is one this user's runs
// made, by what stands at path (a link itself, never what it points to): a
// regular file of the running user with the given number of links (0: any
// number). For the record, writable by its owner alone as well
// (ownerAloneWrites). When root runs, a hidden file may also be owned by the
// owner of the file at companion (a root run gives a replaced file's owner
// to its new file); an empty companion has none. Where the file system has
// no owners or links, those rules are not checked.
enum class Trust { Ours, Missing, Unknown, Link, NotRegular, OtherOwner, OthersMayWrite, OtherLinks };
Trust TrustOf(const std::string& path, unsigned links, bool ownerAloneWrites, const std::string& companion = {});

// Removes every temporary file and backup (IsTemporaryName) in directory
// that is a regular file of the running user; any other stays (it is no
// file of this user's runs, and never taken for a source).
void RemoveDeadTemporaries(const std::string& directory);
