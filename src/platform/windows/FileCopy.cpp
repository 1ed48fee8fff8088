// Copies from one file into another on a Windows host: the source read from
// the offset on through a buffer and written, block by block; and the stamp
// of a file's content (its size and time of last write). A source is opened
// for reading alone and shared for reading only, so no program writes it
// while a run holds it.
#include <algorithm>
#include <memory>

#include "platform/HostContract.h"
#include "platform/windows/SystemCalls.h"
#include "platform/windows/WideNames.h"

namespace {

constexpr std::size_t kCopyBlock = 64 * 1024;

}  // namespace

RangeCopy CopyHostFileRange(HostFile from, std::uint64_t offset, HostFile to, std::uint64_t size) {
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(offset);
  if (!Call<Sys::SetFilePointerEx>({}, from, at, static_cast<PLARGE_INTEGER>(nullptr), static_cast<DWORD>(FILE_BEGIN)))
    return RangeCopy::ReadFailed;
  std::unique_ptr<char[]> buffer(new char[kCopyBlock]);
  while (size > 0) {
    std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size, kCopyBlock));
    long long got = ReadHostFile(from, buffer.get(), want);
    if (got < 0) return RangeCopy::ReadFailed;
    if (got == 0) return RangeCopy::SourceEnded;
    if (!WriteHostFile(to, buffer.get(), static_cast<std::size_t>(got))) return RangeCopy::WriteFailed;
    size -= static_cast<std::uint64_t>(got);
  }
  return RangeCopy::Copied;
}

bool LookAtFile(HostFile file, FileStamp& stamp) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!Call<Sys::GetFileInformationByHandle>({}, file, &info)) return false;
  stamp.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  stamp.modified = static_cast<std::int64_t>((static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                                             info.ftLastWriteTime.dwLowDateTime);
  stamp.changed = stamp.modified;
  stamp.identity = IdentityOfInformation(info);
  stamp.rights = info.dwFileAttributes;
  return true;
}
