// Internal to the POSIX host layer: the hidden files a run makes beside its
// outputs (temporary files, backup links; HiddenFiles.h names them, tells
// them from other files and remembers them), and their removal by the handler of a fatal signal.
#pragma once

#include <string>

#include "platform/HiddenFiles.h"

// The temporary files this process holds (RememberTemporary) are removed by
// the handler of a fatal signal (InstallSignalHandling): it unlinks every
// one remembered; async-signal-safe.
void RemoveRememberedTemporaries();

