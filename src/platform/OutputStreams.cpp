// Atomic outputs, the same on every host: a compiled file is written to a
// new hidden temporary file beside its name, in check mode nowhere at all.
// The writing of its bytes is OutputWriting.cpp's business, committing it
// OutputCommit.cpp's.
#include <cstring>

#include "platform/HeldOutputs.h"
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
  file->host = StandardHandle(StandardStream::Output);
  file->mode = mode;
  file->finalPath = std::string(kStandardOutputPath);  // a move: GCC 12 takes the copy from a pointer for an overlap (-Wrestrict)
  file->toStandardOutput = true;
  return file;
}

// The output straight into a device, a fifo or a socket that -o named
// (in check mode one into nowhere).
OutputFile* StartStreamOutput(const std::string& hostPath, OutputMode mode) {
  if (CheckMode()) return NowhereOutput(hostPath, mode);
  HostFile stream = OpenStreamForWriting(hostPath);
  if (stream == kNoHostFile) {
    ComplainUnwritable(hostPath);
    return nullptr;
  }
  auto* file = new OutputFile;
  file->host = stream;
  file->mode = mode;
  file->finalPath = hostPath;
  file->toStandardOutput = true;
  file->closeStream = true;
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

// Makes the temporary file beside the output's name. The name is remembered
// before the file is made, so that a signal (or a console control) that
// comes the moment it exists finds it to remove; one that comes before
// finds nothing of that name to remove, and a name taken already is
// forgotten at once, before the next is tried.
bool MakeTemporaryFile(OutputFile* file) {
  HostFile made = kNoHostFile;
  std::string temp = MakeUnderFreshName(file->directory, [&](const std::string& path, bool& taken) {
    RememberTemporary(path);
    made = CreateNewHostFile(path, file->modeGiven ? NewPurpose::NewOutput : NewPurpose::Temporary, taken);
    if (made == kNoHostFile) ForgetTemporary(path);
    return made != kNoHostFile;
  });
  if (made == kNoHostFile) return false;
  file->host = made;
  file->tempPath = std::move(temp);
  return true;
}

// The old file's first size bytes copied into the temporary file.
bool CopyOldBytes(OutputFile* file, std::uint64_t size) {
  return size == 0 || CopyHostFileRange(file->old, 0, file->host, size) == RangeCopy::Copied;
}

void CloseOldFile(OutputFile* file) {
  if (file->old != kNoHostFile) CloseHostFile(file->old);
  file->old = kNoHostFile;
}

}  // namespace

OutputFile* CreateOutput(const char* dosPath, OutputMode mode) {
  if (ServingMemorySource()) return NowhereOutput(dosPath, mode);  // an editor's check: no file is looked at
  if (IsStandardOutputPath(dosPath)) return StartStandardOutput(mode);
  if (dosPath[0] == kStandardOutputPath[0]) return StartStreamOutput(dosPath + 1, mode);
  std::string host = HostPath(dosPath);
  if (host.empty()) {
    ComplainUnwritable(dosPath, "No such drive");
    return nullptr;
  }
  if (CheckMode()) return StartCheckedOutput(host, mode);
  // An output of that name held already is put in place first, so that
  // this one is compared with what the run made.
  SettleIfHeld(host);
  auto* file = new OutputFile;
  file->mode = mode;
  file->finalPath = std::move(host);
  file->directory = DirectoryPart(file->finalPath);  // the directory of dosPath, as LocateHost spells it
  if (MayComeOutUnchanged(file)) return file;
  // A name known to be free: the new file's mode is the usual one, given as
  // it is made.
  file->modeGiven = NameKnownAbsent(file->finalPath);
  if (!MakeTemporaryFile(file)) {
    ComplainUnwritable(file->finalPath);
    delete file;
    return nullptr;
  }
  return file;
}

bool MakeTemporaryNow(OutputFile* file) {
  if (!file->deferred) return !file->failed;
  file->deferred = false;
  // What was counted as written is the old file's bytes; the position is
  // put back where the output's is (a rewind may have moved it) by copying
  // the bytes before it once more from the start.
  bool made = MakeTemporaryFile(file) && CopyOldBytes(file, file->extent) &&
              (file->position == file->extent ||
               (SeekHostFileStart(file->host) && CopyOldBytes(file, file->position)));
  if (!made && !file->failed) {
    file->failed = true;
    file->reason = SystemFailureReason();
  }
  CloseOldFile(file);
  return made;
}

void DiscardOutput(OutputFile* file) {
  if (file == nullptr) return;
  if (file->nowhere || file->toStandardOutput) {
    if (file->closeStream) CloseHostFile(file->host);
    delete file;
    return;
  }
  RemoveTemporary(file);
  delete file;
}

void RemoveTemporary(OutputFile* file) {
  CloseOldFile(file);
  if (file->host != kNoHostFile) CloseHostFile(file->host);
  file->host = kNoHostFile;
  if (file->tempPath.empty()) return;
  RemoveNoted(file->tempPath);
  ForgetTemporary(file->tempPath);
}
