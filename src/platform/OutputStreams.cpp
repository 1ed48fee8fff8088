// Atomic outputs, the same on every host: a compiled file is written to a
// new hidden temporary file beside its name, in check mode nowhere at all.
// The writing of its bytes is OutputWriting.cpp's business, committing it
// OutputCommit.cpp's.
#include <cstring>

#include "platform/HiddenFiles.h"
#include "platform/HostFiles.h"
#include "platform/InputFile.h"
#include "platform/OutputFile.h"

namespace {

// An output of check mode for the host path: no file at all.
OutputFile* NowhereOutput(const std::string& hostPath, OutputMode mode) {
  auto* nowhere = new OutputFile;
  nowhere->mode = mode;
  nowhere->finalPath = hostPath;
  nowhere->nowhere = true;
  return nowhere;
}

bool IsStandardOutputPath(const char* dosPath) { return std::strcmp(dosPath, kStandardOutputPath) == 0; }

// The output to standard output (in check mode one into nowhere).
OutputFile* StartStandardOutput(OutputMode mode) {
  if (CheckMode()) return NowhereOutput(kStandardOutputPath, mode);
  auto* file = new OutputFile;
  file->host = StandardOutputHandle();
  file->mode = mode;
  file->finalPath = std::string(kStandardOutputPath);  // a move: GCC 12 takes the copy from a pointer for an overlap (-Wrestrict)
  file->toStandardOutput = true;
  return file;
}

// In check mode, one into nowhere once ForeseenWriteFailure finds nothing
// in the way; else the complaint, and null.
OutputFile* StartCheckedOutput(const std::string& hostPath, OutputMode mode) {
  const std::string failure = ForeseenWriteFailure(hostPath);
  if (failure.empty()) return NowhereOutput(hostPath, mode);
  ComplainUnwritable(hostPath, failure);
  return nullptr;
}

}  // namespace

OutputFile* CreateOutput(const char* dosPath, OutputMode mode) {
  if (ServingMemorySource()) return NowhereOutput(dosPath, mode);  // an editor's check: no file is looked at
  if (IsStandardOutputPath(dosPath)) return StartStandardOutput(mode);
  std::string host = HostPath(dosPath);
  if (host.empty()) {
    ComplainUnwritable(dosPath, "No such drive");
    return nullptr;
  }
  if (CheckMode()) return StartCheckedOutput(host, mode);
  HostLocation where = LocateHost(dosPath);
  // The name is remembered before the file is made, so that a signal (or a
  // console control) that comes the moment it exists finds it to remove; one
  // that comes before finds nothing of that name to remove, and a name taken
  // already is forgotten at once, before the next is tried.
  HostFile made = kNoHostFile;
  const std::string temp = MakeUnderFreshName(where.directory, [&](const std::string& path, bool& taken) {
    RememberTemporary(path);
    made = CreateNewHostFile(path, NewPurpose::Temporary, taken);
    if (made == kNoHostFile) ForgetTemporary(path);
    return made != kNoHostFile;
  });
  if (made == kNoHostFile) {
    ComplainUnwritable(host);
    return nullptr;
  }
  auto* file = new OutputFile;
  file->host = made;
  file->mode = mode;
  file->finalPath = host;
  file->tempPath = temp;
  return file;
}

void DiscardOutput(OutputFile* file) {
  if (file == nullptr) return;
  if (file->nowhere || file->toStandardOutput) {
    delete file;
    return;
  }
  RemoveTemporary(file);
  delete file;
}

void RemoveTemporary(OutputFile* file) {
  if (file->host != kNoHostFile) CloseHostFile(file->host);
  file->host = kNoHostFile;
  RemoveNoted(file->tempPath);
  ForgetTemporary(file->tempPath);
}
