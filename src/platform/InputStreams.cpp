// Input streams, the same on every host: a source opened (OpenForReading),
// read through the line reader (InputLines.cpp) and closed. A source that is
// not there is skipped quietly; one that is there but cannot be read is
// named; another user's link to a file not theirs is passed over.
#include <string>

#include "platform/Complaints.h"
#include "platform/InputFile.h"
#include "platform/Platform.h"

InputFile* OpenInput(const char* dosPath, InputMode mode) {
  std::string host = HostPath(dosPath);
  if (host.empty()) return nullptr;
  bool missing = false;
  std::string reason;
  HostFile opened = OpenForReading(host, ReadPurpose::Source, missing, reason);
  if (opened == kNoHostFile) {
    // Another user's link is passed over: its compiled files stay, and the
    // run goes on unfailed (--strict fails on it, as on any report).
    if (reason == kForeignLinkReason) {
      ReportCaution("Passed over %s, %s", VisibleName(host).c_str(), kForeignLinkReason);
    } else if (!missing) {
      ComplainUnreadable(host, reason);
    }
    return nullptr;
  }
  auto* file = new InputFile;
  file->host = opened;
  file->mode = mode;
  file->name = host;
  return file;
}

void CloseInput(InputFile* file) {
  if (file == nullptr) return;
  CloseHostFile(file->host);
  delete file;
}
