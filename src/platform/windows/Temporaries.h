// Internal to the Windows host layer: the console controls (Ctrl+C, a closed
// window) that must wait while a pair of outputs is being replaced.
#pragma once

#include "platform/HiddenFiles.h"

// Taken by the console control handler before it removes the temporary
// files; never given back (the process ends).
void HoldPairsForever();
