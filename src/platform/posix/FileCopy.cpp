// Copies from one file into another on a POSIX host: the source mapped a
// window at a time and written from the mapping, so that its bytes are
// copied once, by the system, and never through a buffer of ours (a read
// into a buffer, where no mapping can be had); and the stamp of a file's
// content from fstat. Nothing here touches the mapped bytes itself: a
// source cut short meanwhile makes the write fail, never the process.
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "platform/HostPrimitives.h"

namespace {

// The bytes of the source mapped at a time, and so written at a time: they
// count as the process's memory while they are mapped, and a larger write
// is stored for less a byte (docs/performance.md has the measurements).
constexpr std::uint64_t kCopyWindow = 768 * 1024;

// The size of the open file, or -1.
long long SizeOf(HostFile file) {
  struct stat info;
  return fstat(file, &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}

// The write of a window failed: because the source no longer holds its
// bytes (cut short since it was mapped), or for a reason of the output.
RangeCopy WriteFailure(HostFile from, std::uint64_t end) {
  if (errno != EFAULT) return RangeCopy::WriteFailed;
  long long size = SizeOf(from);
  if (size < 0) return RangeCopy::ReadFailed;
  if (static_cast<std::uint64_t>(size) < end) return RangeCopy::SourceEnded;
  errno = EIO;
  return RangeCopy::ReadFailed;
}

// One window, [offset, offset + size), written from a mapping; false when
// none can be had (the caller reads instead).
bool CopyMapped(HostFile from, std::uint64_t offset, HostFile to, std::uint64_t size, RangeCopy& result) {
  static const std::uint64_t page = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
  std::uint64_t start = offset - offset % page;
  std::size_t length = static_cast<std::size_t>(offset + size - start);
  void* mapped = mmap(nullptr, length, PROT_READ, MAP_SHARED | MAP_POPULATE, from, static_cast<off_t>(start));
  if (mapped == MAP_FAILED) return false;
  bool written = WriteHostFile(to, static_cast<const char*>(mapped) + (offset - start), static_cast<std::size_t>(size));
  result = written ? RangeCopy::Copied : WriteFailure(from, offset + size);
  munmap(mapped, length);
  return true;
}

// One window read into a buffer and written.
RangeCopy CopyRead(HostFile from, std::uint64_t offset, HostFile to, std::uint64_t size) {
  std::unique_ptr<char[]> buffer(new char[static_cast<std::size_t>(size)]);
  std::size_t got = 0;
  while (got < size) {
    ssize_t part = pread(from, buffer.get() + got, static_cast<std::size_t>(size) - got,
                         static_cast<off_t>(offset + got));
    if (part < 0 && errno == EINTR) continue;
    if (part < 0) return RangeCopy::ReadFailed;
    if (part == 0) break;
    got += static_cast<std::size_t>(part);
  }
  if (!WriteHostFile(to, buffer.get(), got)) return RangeCopy::WriteFailed;
  return got == size ? RangeCopy::Copied : RangeCopy::SourceEnded;
}

}  // namespace

RangeCopy CopyHostFileRange(HostFile from, std::uint64_t offset, HostFile to, std::uint64_t size) {
  long long fileSize = SizeOf(from);
  if (fileSize < 0) return RangeCopy::ReadFailed;
  std::uint64_t end = offset + size;
  std::uint64_t available = std::min(end, static_cast<std::uint64_t>(fileSize));
  for (std::uint64_t at = offset; at < available;) {
    if (PrimitiveFails(Primitive::Read)) return RangeCopy::ReadFailed;
    std::uint64_t part = std::min(kCopyWindow - at % kCopyWindow, available - at);
    RangeCopy result = RangeCopy::Copied;
    if (!CopyMapped(from, at, to, part, result)) result = CopyRead(from, at, to, part);
    if (result != RangeCopy::Copied) return result;
    at += part;
  }
  return available == end ? RangeCopy::Copied : RangeCopy::SourceEnded;
}

bool StampHostFile(HostFile file, std::uint64_t& size, std::int64_t& modified, std::int64_t& changed) {
  struct stat info;
  if (fstat(file, &info) != 0) return false;
  size = static_cast<std::uint64_t>(info.st_size);
  modified = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  changed = static_cast<std::int64_t>(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
  return true;
}
