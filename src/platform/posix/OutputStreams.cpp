// The file primitives of outputs on a POSIX host: a new file created
// exclusively (mode 0600), a scratch file without a name, writes to them,
// standard output, and whether a directory takes new files (for check mode).
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/HostFiles.h"
#include "platform/OutputFile.h"
#include "platform/posix/HeldDirectories.h"
#include "platform/posix/SystemCalls.h"

namespace {

// O_TMPFILE makes the file without a name; where the system or the file
// system has none, mkostemp's new name is removed as soon as it is made.
HostFile CreateScratchFile() {
  const char* given = std::getenv("TMPDIR");
  const std::string directory = given != nullptr && given[0] != '\0' ? given : "/tmp";
  int fd = -1;
#if defined(O_TMPFILE)
  fd = Call<Sys::open>(directory, directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode_t{0600});
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
#endif
  std::string name = directory + "/.velquist-scratch-XXXXXX";
  fd = Call<Sys::mkostemp>(directory, name.data(), O_CLOEXEC);
  if (fd >= 0) Call<Sys::unlinkat>(name, AT_FDCWD, static_cast<const char*>(name.c_str()), 0);
  return fd;
}

}  // namespace

// Never an existing name, nor through a link; mode 0600 whatever the umask
// (O_CREAT's mode can only be narrowed by it): mkstemp's creation for a name
// chosen beforehand; a new output's 0666 less the umask. A record is opened
// for writing alone.
HostFile CreateNewHostFile(const std::string& hostPath, NewPurpose purpose, bool& nameTaken) {
  nameTaken = false;
  if (purpose == NewPurpose::Scratch) return CreateScratchFile();
  int access = purpose == NewPurpose::Record ? O_WRONLY : O_RDWR;
  mode_t mode = purpose == NewPurpose::NewOutput ? 0666 : 0600;
  const AtPath at = Relative(hostPath);
  int fd = Call<Sys::openat>(hostPath, at.dirfd, at.name, access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  nameTaken = fd < 0 && errno == EEXIST;
  return fd;
}

bool WriteHostFile(HostFile file, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t put = Call<Sys::write>({}, file, static_cast<const void*>(data), size);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    data += put;
    size -= static_cast<std::size_t>(put);
  }
  return true;
}

HostFile StandardHandle(StandardStream stream) {
  return stream == StandardStream::Input ? STDIN_FILENO : STDOUT_FILENO;
}

// A fifo without a reader is waited for, as any writer of one waits.
HostFile OpenStreamForWriting(const std::string& hostPath) {
  int fd;
  do {
    fd = Call<Sys::open>(hostPath, hostPath.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC, mode_t{0});
  } while (fd < 0 && errno == EINTR);
  return fd;
}


// Nothing holds a file here that a rename could not replace.
// No temporary file can be made in a directory the user cannot write.
std::string NoNewFilesIn(const std::string& directory) {
  const int held = HeldDescriptorOf(directory);
  const int result = held >= 0 ? Call<Sys::faccessat>(directory, held, ".", W_OK | X_OK, 0)
                               : Call<Sys::faccessat>(directory, AT_FDCWD, directory.c_str(), W_OK | X_OK, 0);
  return result == 0 ? std::string() : std::strerror(errno);
}
