// Internal to the Windows host layer: the hidden files a run makes beside
// its outputs (temporary files, backups; HiddenFiles.h tells them from other
// files and remembers them), how they are named here, and the console
// controls (Ctrl+C, a closed window) that must wait while a pair of outputs
// is being replaced.
#pragma once

#include <string>

#include "platform/HiddenFiles.h"

// A fresh name of the temporary form in directory (no file of that name is
// made): ".velquist-" and six letters or digits of one case, since names
// that differ in case are one name here.
std::string NewTemporaryPath(const std::string& directory);

// The directory part of a host path, as LocateHost spells it: up to and with
// its last separator, "C:" for "C:NAME", "." for a bare name.
std::string DirectoryOf(const std::string& hostPath);

// The last component of a host path.
std::string BaseName(const std::string& hostPath);

// Deletes every temporary file remembered; called by the console control
// handler, on its own thread, while the run's thread goes on.
void RemoveRememberedTemporaries();


// Taken by the console control handler before it removes the temporary
// files; never given back (the process ends).
void HoldPairsForever();
