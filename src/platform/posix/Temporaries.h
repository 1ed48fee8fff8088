// Internal to the POSIX host layer: the hidden files a run makes beside its
// outputs (temporary files, backup links; HiddenFiles.h tells them from
// other files and remembers them), how they are named here, and their
// removal by the handler of a fatal signal.
#pragma once

#include <string>

#include "platform/HiddenFiles.h"

// A fresh name for a temporary file or backup in directory (no file of that
// name is made).
std::string NewTemporaryPath(const std::string& directory);

// The directory part of a host path ("." for a bare name).
std::string DirectoryOf(const std::string& hostPath);

// The temporary files this process holds (RememberTemporary) are removed by
// the handler of a fatal signal (InstallSignalHandling): it unlinks every
// one remembered; async-signal-safe.
void RemoveRememberedTemporaries();

