// The file primitives of inputs on a POSIX host: a file opened for reading
// (a regular file only, never a device or a fifo that could block the run),
// read, rewound and closed.
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/HostContract.h"
#include "platform/posix/HeldDirectories.h"
#include "platform/posix/ProcessIdentity.h"
#include "platform/posix/SystemCalls.h"

namespace {

// A source that is a symbolic link is followed only when the link is the
// running user's, or the link and the file it reaches have one owner (the
// rule of Linux's protected_symlinks, for every home): another user's link
// to a file not theirs could make this user's run read, and write into a
// compiled file, what only this user may read. The link is looked at before
// and after the file is opened through it, so that one swapped meanwhile is
// never taken for it. -1 on a failure, with foreign set when it was refused.
int OpenThroughLink(const std::string& path, const AtPath& at, int flags, bool& foreign) {
  struct stat before, after, reached;
  if (Call<Sys::fstatat>(path, at.dirfd, at.name, &before, AT_SYMLINK_NOFOLLOW) != 0) return -1;
  if (!S_ISLNK(before.st_mode)) {  // a loop met further on, or the name changed
    errno = ELOOP;
    return -1;
  }
  int fd = Call<Sys::openat>(path, at.dirfd, at.name, flags, mode_t{0});
  if (fd < 0) return -1;
  const bool same = Call<Sys::fstat>({}, fd, &reached) == 0 &&
                    Call<Sys::fstatat>(path, at.dirfd, at.name, &after, AT_SYMLINK_NOFOLLOW) == 0 &&
                    S_ISLNK(after.st_mode) && before.st_dev == after.st_dev &&
                    before.st_ino == after.st_ino && before.st_uid == after.st_uid;
  foreign = !same || (before.st_uid != Call<Sys::geteuid>({}) && before.st_uid != reached.st_uid);
  if (!foreign) return fd;
  CloseFile(fd);
  return -1;
}

}  // namespace

// The file is opened and looked at once: a name that is not there fails
// the open itself; O_NONBLOCK keeps a fifo from blocking the open, and stays
// set on the regular file that alone is read (where it changes nothing). A
// record, and a file compared, is never opened through a link (O_NOFOLLOW);
// a source is opened through one only as OpenThroughLink allows.
HostFile OpenForReading(const std::string& hostPath, ReadPurpose purpose, OpenedFile& opened) {
  const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
  const AtPath at = Relative(hostPath);
  bool foreign = false;
  int fd = Call<Sys::openat>(hostPath, at.dirfd, at.name, flags | O_NOFOLLOW, mode_t{0});
  if (fd < 0 && errno == ELOOP && purpose == ReadPurpose::Source) fd = OpenThroughLink(hostPath, at, flags, foreign);
  opened.missing = fd < 0 && !foreign && IsMissingNameError(errno);
  if (foreign) {
    opened.reason = kForeignLinkReason;
    return kNoHostFile;
  }
  struct stat info;
  if (fd < 0 || Call<Sys::fstat>({}, fd, &info) != 0) {
    opened.reason = SystemFailureReason();
    if (fd >= 0) {
      SystemErrorKept kept;
      CloseFile(fd);
    }
    return kNoHostFile;
  }
  FactsOfStatus(info, opened.facts);
  opened.sizeKnown = true;
  if (purpose != ReadPurpose::Compared && !S_ISREG(info.st_mode)) {
    CloseFile(fd);
    opened.reason = S_ISDIR(info.st_mode) ? std::strerror(EISDIR) : "Not a regular file";
    return kNoHostFile;
  }
  return fd;
}

namespace {

long long ReadAt(HostFile file, std::uint64_t offset, char* buffer, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    ssize_t part = Call<Sys::pread>({}, file, static_cast<void*>(buffer + got), size - got, static_cast<off_t>(offset + got));
    if (part < 0 && errno == EINTR) continue;
    if (part < 0) return -1;
    if (part == 0) break;
    got += static_cast<std::size_t>(part);
  }
  return static_cast<long long>(got);
}

}  // namespace

long long ReadHostFile(HostFile file, char* buffer, std::size_t size, std::uint64_t offset) {
  if (offset != kAtPosition) return ReadAt(file, offset, buffer, size);
  for (;;) {
    ssize_t got = Call<Sys::read>({}, file, static_cast<void*>(buffer), size);
    if (got >= 0) return got;
    if (errno != EINTR) return -1;
  }
}

bool SeekHostFileStart(HostFile file) { return Call<Sys::lseek>({}, file, off_t{0}, SEEK_SET) == 0; }

// A close that fails still lets the file go.
bool CloseHostFile(HostFile file) { return CloseFile(file) == 0; }
