// Internal to the host layer: how DOS paths become host paths (PathForms.cpp,
// HostPaths.cpp), and the run state that its parts share.
#pragma once

#include <string>

#include "platform/HostContract.h"
#include "platform/RunHost.h"

// The host directory and the host name of the last component of a DOS path
// (on POSIX backslashes turned into slashes; directory "." for a bare name).
struct HostLocation {
  std::string directory;
  std::string name;
};
HostLocation LocateHost(const char* dosPath);
// The DOS path with the host's separator: the host path that LocateHost
// splits (its directory joined with its name give it back).
std::string HostSpelling(const char* dosPath);
// True for a host path that the user named and HostPath takes as it is
// spelt (GivenOutputs.cpp).
bool NameTakenLiterally(const std::string& hostPath);

// A name with the ASCII letters a-z folded onto A-Z; no other byte changes.
std::string FoldedName(const std::string& name);
bool EqualIgnoringCase(std::string_view a, std::string_view b);

// The search order of a directory search: names with a-z folded to A-Z, and
// names equal in that sense by their raw bytes (compared as unsigned values).
bool SearchOrderLess(const std::string& a, const std::string& b);
// The same order as negative, zero or positive, made without a copy of
// either name; with foldedOnly, names equal with a-z folded compare equal.
int CompareSearchOrder(std::string_view a, std::string_view b, bool foldedOnly);

// A host directory as messages name it: its path (as LocateHost spells it,
// with its last separator), or "the current directory" for ".".
std::string ShownDirectory(const std::string& directory);

// The directory part of a host path, up to and with its last separator
// ("C:" for "C:NAME" on Windows, "." for a bare name), as LocateHost spells
// a directory; and its last component.
std::string DirectoryOf(const std::string& hostPath);
std::string BaseName(const std::string& hostPath);
// The same as views into hostPath (the directory "." a view of its own):
// what a look-up in the index takes, so that it copies nothing.
std::string_view DirectoryPart(std::string_view hostPath);
std::string_view NamePart(std::string_view hostPath);

// A table of the layer that cannot grow further (past what its records
// can tell): as a failed allocation of operator new, the new handler (the
// run's end with "Not enough memory", MemoryFailure.cpp), else
// std::bad_alloc.
[[noreturn]] void FailAllocation();

// Joins a host directory and a name.
std::string JoinHost(const std::string& directory, const std::string& name);

// True when nothing may be found or created (an unusable home directory).
bool FilesUnreachable();

// True in check mode: nothing is written, replaced or deleted.
bool CheckMode();

// Remembers an output committed in this run, so that no later name of another
// letter case resolves to it: a name that differs from one of them only in
// case is a file of its own, not that output again (sources "X.RAN" and
// "x.ran" give "X.RLN" and "x.RLN", and neither replaces the other).
// Every rename onto an output name goes through NoteWrittenThisRun, every
// removal of a file through NoteRemoved, so what the run knows of its
// directories stays true.
void NoteWrittenThisRun(const std::string& hostPath);
void NoteRemoved(const std::string& hostPath);

bool WrittenThisRun(const std::string& hostPath);
// Removes the name (RemoveEntry) and, unless that fails, notes it removed:
// the layer's one removal of a file. A name already gone is no fault: true.
bool RemoveNoted(const std::string& hostPath);

// The index of the directories a run reads (NameTable.h), so that no
// directory is read twice in a run; the two notes above keep it true, and a
// new run (ResetRunStatus) drops it, since files may change between runs.
void IndexNameAdded(const std::string& hostPath);
// True when the index of the name's directory, read already in this run,
// holds no entry of exactly that name: the run knows without looking that
// nothing stands there (a name made since by another program is then taken
// as absent, which only the move into place meets). False when the
// directory has not been read, or where the host resolves names itself.
bool NameKnownAbsent(const std::string& hostPath);
// What the index tells of that name: Present when it holds exactly that
// name (on POSIX), Absent as NameKnownAbsent, else Unknown.
Presence IndexedPresence(const std::string& hostPath);
void IndexNameRemoved(const std::string& hostPath);
// The outputs written in this run, kept with their entries in the index
// (so that a name is held once, not again by its full path), or by
// directory and name where the directory has not been read yet.
void IndexNameWritten(const std::string& hostPath);
bool IndexedAsWritten(const std::string& hostPath);
void DropDirectoryIndex();

// ---------------------------------------------------------------------------
// What the pair journal (PairJournal.cpp) asks of the names it finds.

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
