// Internal to the Windows host layer: the hidden files a run makes beside
// its outputs (temporary files, backups; HiddenFiles.h names them, tells them
// from other files and remembers them), and the console
// controls (Ctrl+C, a closed window) that must wait while a pair of outputs
// is being replaced.
#pragma once

#include <string>

#include "platform/HiddenFiles.h"

// Deletes every temporary file remembered; called by the console control
// handler, on its own thread, while the run's thread goes on.
void RemoveRememberedTemporaries();


// Taken by the console control handler before it removes the temporary
// files; never given back (the process ends).
void HoldPairsForever();
