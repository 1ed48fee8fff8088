// Write-back started early on a Windows host: the system has no call that
// starts it without waiting, so nothing is done; the commit's flush does it
// all.
#include "platform/HostPrimitives.h"

void StartHostWriteBack(HostFile) {}

bool HostWritesBack(HostFile) { return false; }
