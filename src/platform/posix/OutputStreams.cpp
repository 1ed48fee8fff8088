// Atomic outputs on a POSIX host: a compiled file is written to a hidden
// temporary file beside its name (created exclusively, mode 0600), in check
// mode nowhere at all.
// The writing of its bytes is the same on every host (OutputWriting.cpp);
// committing it is the business of OutputCommit.cpp.
#include <fcntl.h>
#include <stdlib.h>

#include <cerrno>

#include "platform/HostFiles.h"
#include "platform/OutputFile.h"
#include "platform/posix/SystemCalls.h"
#include "platform/posix/Temporaries.h"

namespace {

constexpr int kTemporaryNameAttempts = 100;

}  // namespace

OutputFile* CreateOutput(const char* dosPath, OutputMode mode) {
  std::string host = HostPath(dosPath);
  if (host.empty()) {
    ComplainUnwritable(dosPath);
    return nullptr;
  }
  if (CheckMode()) return NowhereOutput(host, mode);
  HostLocation where = LocateHost(dosPath);
  // The name is remembered before the file is made, so that a signal that
  // comes the moment it exists finds it to remove; one that comes before
  // finds nothing of that name to remove, and a name taken already is
  // forgotten at once, before the next is tried.
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < kTemporaryNameAttempts && fd < 0; ++attempt) {
    temp = NewTemporaryPath(where.directory);
    RememberTemporary(temp);
    fd = SysMakeTemporary(temp.c_str());
    if (fd >= 0) break;
    int error = errno;
    ForgetTemporary(temp);
    if (error != EEXIST) break;
  }
  if (fd < 0) {
    ComplainUnwritable(host);
    return nullptr;
  }
  auto* file = new OutputFile;
  file->host = fd;
  file->mode = mode;
  file->finalPath = host;
  file->tempPath = temp;
  return file;
}

bool WriteHostFile(HostFile file, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t put = SysWrite(file, data, size);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    data += put;
    size -= static_cast<std::size_t>(put);
  }
  return true;
}

void DiscardOutput(OutputFile* file) {
  if (file == nullptr) return;
  if (file->nowhere) {
    delete file;
    return;
  }
  SysClose(file->host);
  SysUnlink(file->tempPath.c_str());
  ForgetTemporary(file->tempPath);
  delete file;
}
