// Scratch files, the same on every host: bytes a compiler sets aside in a
// file without a name (CreateNewHostFile, Scratch) and reads back, with the
// reason of the last failure kept for its complaint.
#include <string>

#include "platform/HostContract.h"
#include "platform/Platform.h"

struct ScratchFile {
  HostFile host = kNoHostFile;
  std::string reason;
};

ScratchFile* OpenScratchFile() {
  bool taken = false;
  const HostFile host = CreateNewHostFile({}, NewPurpose::Scratch, taken);
  if (host == kNoHostFile) return nullptr;
  auto* file = new ScratchFile;
  file->host = host;
  return file;
}

bool WriteScratch(ScratchFile* file, const void* data, std::size_t size) {
  if (WriteHostFile(file->host, static_cast<const char*>(data), size)) return true;
  file->reason = SystemFailureReason();
  return false;
}

bool ReadScratch(ScratchFile* file, std::uint64_t offset, void* data, std::size_t size) {
  const long long got = ReadHostFile(file->host, static_cast<char*>(data), size, offset);
  if (got == static_cast<long long>(size)) return true;
  file->reason = got < 0 ? SystemFailureReason() : "the file was cut short";
  return false;
}

std::string ScratchFailureReason(const ScratchFile* file) { return file->reason; }

void CloseScratchFile(ScratchFile* file) {
  if (file == nullptr) return;
  CloseHostFile(file->host);
  delete file;
}
