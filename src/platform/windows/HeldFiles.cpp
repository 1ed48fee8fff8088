// Held outputs on a Windows host: none. Every move into place is written
// through to disk by itself, so a step gains nothing by holding its
// temporary files, and each output is committed as it is finished.
#include "platform/HostPrimitives.h"

std::size_t HeldFileLimit(std::size_t) { return 0; }

// Nothing of the process is read for each output.
void KeepProcessIdentity(bool) {}
