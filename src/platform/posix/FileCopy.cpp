// Copies from one file into another on a POSIX host: on Linux the source's
// pages are moved through a pipe of a megabyte (splice), so that its bytes
// are copied once, by the system, in large writes, and never through memory
// of the process; elsewhere, or where the file systems do not splice, they
// are read into a buffer and written. And the stamp of a file's content,
// from fstat.
#include <algorithm>
#include <cerrno>
#include <memory>

#include "platform/HostContract.h"
#include "platform/posix/SystemCalls.h"

namespace {

// The bytes a write takes at most: a larger write is stored for less a byte
// (docs/performance.md has the measurements).
constexpr std::size_t kCopyBlock = 1024 * 1024;
// The buffer of a copy that reads: what the process holds for it.
constexpr std::size_t kReadBlock = 64 * 1024;

// The size of the open file, or -1.
long long SizeOf(HostFile file) {
  struct stat info;
  return Call<Sys::fstat>({}, file, &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}

// A failure that may be the source's: cut short meanwhile (its pages gone
// from the pipe), or the write's own.
RangeCopy WriteFailure(HostFile from, std::uint64_t end) {
  if (errno != ENODATA && errno != EFAULT) return RangeCopy::WriteFailed;
  long long size = SizeOf(from);
  if (size >= 0 && static_cast<std::uint64_t>(size) < end) return RangeCopy::SourceEnded;
  errno = EIO;
  return RangeCopy::ReadFailed;
}

// The copy by reading into a buffer and writing.
RangeCopy CopyRead(HostFile from, std::uint64_t offset, HostFile to, std::uint64_t size) {
  std::unique_ptr<char[]> buffer(new char[kReadBlock]);
  while (size > 0) {
    std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size, kReadBlock));
    ssize_t got = Call<Sys::pread>({}, from, static_cast<void*>(buffer.get()), want, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return RangeCopy::ReadFailed;
    if (got == 0) return RangeCopy::SourceEnded;
    if (!WriteHostFile(to, buffer.get(), static_cast<std::size_t>(got))) return RangeCopy::WriteFailed;
    offset += static_cast<std::uint64_t>(got);
    size -= static_cast<std::uint64_t>(got);
  }
  return RangeCopy::Copied;
}

#if defined(__linux__)

// Moves what the pipe holds to the file; size is what is left in it.
bool Drain(int pipeOut, HostFile to, std::size_t& size) {
  while (size > 0) {
    ssize_t put = Call<Sys::splice>({}, pipeOut, static_cast<loff_t*>(nullptr), to, static_cast<loff_t*>(nullptr), size,
                                    static_cast<unsigned>(SPLICE_F_MOVE));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    size -= static_cast<std::size_t>(put);
  }
  return true;
}

// For an output that takes no splice: what the pipe holds read out of it
// and written.
RangeCopy WriteFromPipe(int pipeOut, HostFile to, std::size_t size) {
  std::unique_ptr<char[]> buffer(new char[kReadBlock]);
  while (size > 0) {
    ssize_t got = Call<Sys::read>({}, pipeOut, static_cast<void*>(buffer.get()), std::min(size, kReadBlock));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return RangeCopy::ReadFailed;
    if (!WriteHostFile(to, buffer.get(), static_cast<std::size_t>(got))) return RangeCopy::WriteFailed;
    size -= static_cast<std::size_t>(got);
  }
  return RangeCopy::Copied;
}

// The copy through a pipe; false when the files do not splice (the caller
// reads the rest instead, from offset on).
bool CopySpliced(HostFile from, std::uint64_t& offset, HostFile to, std::uint64_t size, RangeCopy& result) {
  int ends[2];
  if (Call<Sys::pipe2>({}, static_cast<int*>(ends), O_CLOEXEC) != 0) return false;
  Call<Sys::fcntl>({}, ends[1], F_SETPIPE_SZ, static_cast<int>(kCopyBlock));  // a smaller pipe only makes smaller writes
  const std::uint64_t end = offset + size;
  bool settled = false;  // the result is the copy's: the source splices, or a failure ended it
  bool written = false;  // bytes have gone from the pipe into the output
  result = RangeCopy::Copied;
  while (offset < end) {
    auto at = static_cast<loff_t>(offset);
    std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(end - offset, kCopyBlock));
    ssize_t got = Call<Sys::splice>({}, from, &at, ends[1], static_cast<loff_t*>(nullptr), want,
                                    static_cast<unsigned>(SPLICE_F_MOVE));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && !settled && (errno == EINVAL || errno == ENOSYS)) break;
    settled = true;
    if (got <= 0) {
      result = got == 0 ? RangeCopy::SourceEnded : RangeCopy::ReadFailed;
      break;
    }
    std::size_t left = static_cast<std::size_t>(got);
    if (!Drain(ends[0], to, left)) {
      if (!written && errno == EINVAL && left == static_cast<std::size_t>(got)) {
        result = WriteFromPipe(ends[0], to, left);
        offset += static_cast<std::uint64_t>(got);
        settled = result != RangeCopy::Copied;  // the rest is read, unless this failed
        break;
      }
      result = WriteFailure(from, offset + static_cast<std::uint64_t>(got));
      break;
    }
    written = true;
    offset += static_cast<std::uint64_t>(got);
  }
  {
    SystemErrorKept kept;
    CloseFile(ends[0]);
    CloseFile(ends[1]);
  }
  return settled;
}

#endif

}  // namespace

RangeCopy CopyHostFileRange(HostFile from, std::uint64_t offset, HostFile to, std::uint64_t size) {
#if defined(__linux__)
  const std::uint64_t end = offset + size;
  RangeCopy result = RangeCopy::Copied;
  if (CopySpliced(from, offset, to, size, result)) return result;
  size = end - offset;
#endif
  return CopyRead(from, offset, to, size);
}

bool LookAtFile(HostFile file, FileStamp& stamp) {
  struct stat info;
  if (Call<Sys::fstat>({}, file, &info) != 0) return false;
  stamp.size = static_cast<std::uint64_t>(info.st_size);
  stamp.modified = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  stamp.changed = static_cast<std::int64_t>(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
  stamp.identity = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
  stamp.rights = static_cast<std::uint32_t>(info.st_mode & 07777);
  stamp.groupId = info.st_gid;
  return true;
}
