// Atomic outputs on a POSIX host: a compiled file is written to a hidden
// temporary file beside its name (mkstemp), in check mode nowhere at all.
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

OutputFile* CreateOutput(const char* dosPath, OutputMode mode) {
  if (IsStandardOutputPath(dosPath)) return StartStandardOutput(mode);
  std::string host = HostPath(dosPath);
  if (host.empty()) {
    ComplainUnwritable(dosPath, "No such drive");
    return nullptr;
  }
  if (CheckMode()) return StartCheckedOutput(host, mode);
  HostLocation where = LocateHost(dosPath);
  std::string pattern = TemporaryPattern(where.directory);
  std::vector<char> temp(pattern.begin(), pattern.end());
  temp.push_back('\0');
  int fd = SysMakeTemporary(temp.data());
  if (fd < 0) {
    ComplainUnwritable(host);
    return nullptr;
  }
  RememberTemporary(temp.data());
  auto* file = new OutputFile;
  file->host = fd;
  file->mode = mode;
  file->finalPath = host;
  file->tempPath = temp.data();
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
