// Atomic outputs on a POSIX host: a compiled file is written to a hidden
// temporary file beside its name (mkstemp), in check mode nowhere at all.
// The writing of its bytes is the same on every host (OutputWriting.cpp);
// committing it is the business of OutputCommit.cpp.
#include <fcntl.h>
#include <stdlib.h>

#include <cerrno>
#include <vector>

#include "platform/HostFiles.h"
#include "platform/OutputFile.h"
#include "platform/posix/SystemCalls.h"
#include "platform/posix/Temporaries.h"

OutputFile* CreateOutput(const char* dosPath, OutputMode mode) {
  std::string host = HostPath(dosPath);
  if (host.empty()) {
    ComplainUnwritable(dosPath, "No such drive");
    return nullptr;
  }
  if (CheckMode()) return NowhereOutput(host, mode);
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
