// Atomic outputs on a POSIX host: a compiled file is written to a hidden
// temporary file beside its name (created exclusively, mode 0600), in check
// mode nowhere at all.
// The writing of its bytes is the same on every host (OutputWriting.cpp);
// committing it is the business of OutputCommit.cpp.
#include <fcntl.h>
#include <stdlib.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/HostFiles.h"
#include "platform/OutputFile.h"
#include "platform/posix/SystemCalls.h"
#include "platform/posix/Temporaries.h"

namespace {

constexpr int kTemporaryNameAttempts = 100;

}  // namespace

OutputFile* CreateOutput(const char* dosPath, OutputMode mode) {
  if (IsStandardOutputPath(dosPath)) return StartStandardOutput(mode);
  std::string host = HostPath(dosPath);
  if (host.empty()) {
    ComplainUnwritable(dosPath, "No such drive");
    return nullptr;
  }
  if (CheckMode()) return StartCheckedOutput(host, mode);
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

HostFile StandardOutputHandle() { return STDOUT_FILENO; }

// What the commit would meet: the rename fails onto a directory, the name is
// refused when it is held by a file that is neither regular nor a link, and
// no temporary file can be made in a directory the user cannot write.
std::string ForeseenWriteFailure(const std::string& hostPath) {
  struct stat info;
  if (SysLstat(hostPath.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return std::strerror(EISDIR);
    if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) return "Not a regular file";
  }
  const std::string directory = DirectoryOf(hostPath);
  if (access(directory.c_str(), W_OK | X_OK) != 0) return std::strerror(errno);
  return {};
}

void DiscardOutput(OutputFile* file) {
  if (file == nullptr) return;
  if (file->nowhere || file->toStandardOutput) {
    delete file;
    return;
  }
  SysClose(file->host);
  SysUnlink(file->tempPath.c_str());
  ForgetTemporary(file->tempPath);
  delete file;
}
