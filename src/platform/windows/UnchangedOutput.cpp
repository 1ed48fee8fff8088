// The old file of an output, opened to be compared with its new bytes, on a
// Windows host.
#include "platform/UnchangedOutput.h"
#include "platform/windows/WideNames.h"

namespace {

// What a replacement would not treat as a plain file it may replace: a
// directory, a link (reparse point), a read-only file (which is never
// replaced and stays "Cannot write").
constexpr DWORD kNeverKept = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_READONLY;

}  // namespace

// Shared for reading only: a file that another program writes is no
// unchanged file.
HostFile OpenOldFileOfSize(const OutputFile* file, std::uint64_t size) {
  WIN32_FILE_ATTRIBUTE_DATA info;
  if (!AttributesOf(file->finalPath, info) || (info.dwFileAttributes & kNeverKept) != 0) return kNoHostFile;
  if (((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow) != size) return kNoHostFile;
  if (PrimitiveFails(Primitive::OpenForReading, file->finalPath)) return kNoHostFile;
  HANDLE old = OpenExisting(WidePath(file->finalPath), GENERIC_READ, FILE_SHARE_READ,
                            FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_OPEN_REPARSE_POINT);
  if (old == INVALID_HANDLE_VALUE) return kNoHostFile;
  if (GetFileType(old) != FILE_TYPE_DISK) {
    CloseHandle(old);
    return kNoHostFile;
  }
  return old;
}
