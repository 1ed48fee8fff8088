// Internal to the POSIX host: the directories a run works in, each opened
// once (HoldDirectory) and named to the system by that descriptor from then
// on, so that a directory swapped for a link or renamed while the run works
// cannot turn its later steps to another place. A path in a held directory
// goes to the system as the directory's descriptor and the name in it
// (openat, fstatat, renameat, linkat, unlinkat); any other path as it is.
#pragma once

#include <string>

// A path as the system is given it: dirfd is a held directory's descriptor
// and name the last component, or AT_FDCWD and the whole path. name points
// into the path given, which must outlive it.
struct AtPath {
  int dirfd;
  const char* name;
};
AtPath Relative(const std::string& hostPath);

// Opens a directory itself with flags (O_DIRECTORY added): a held one anew
// from its descriptor (a description of its own, for a lock or a listing),
// any other by its path. -1 on a failure (errno tells why).
int OpenDirectoryItself(const std::string& directory, int flags);

// The held directory's descriptor, -1 when the directory is not held.
int HeldDescriptorOf(const std::string& directory);
