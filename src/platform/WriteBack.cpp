// Write-back of a large output started while it is still being written,
// the same on every host (StartHostWriteBack does what the host can).
#include "platform/HostContract.h"
#include "platform/OutputFile.h"

void StartWriteBack(OutputFile* file) {
  if (file->nowhere || file->toStandardOutput || file->deferred || file->failed) return;
  StartHostWriteBack(file->host);
}
