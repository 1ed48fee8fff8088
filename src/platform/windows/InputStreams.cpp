// The file primitives of inputs on a Windows host: a file opened for reading
// (a file on a disk only, never a device or a pipe), read, rewound and
// closed. A source that another program holds open for writing (or opened
// without sharing) is not read: it may be half written.
#include <algorithm>
#include <string>

#include "platform/HostContract.h"
#include "platform/windows/WideNames.h"

namespace {

// The largest single ReadFile.
constexpr std::size_t kLargestRead = 1u << 30;

// A record is shared with everyone and opened as itself, never through a
// link (a reparse point); a source is shared for reading only.
HANDLE OpenAsPurpose(const std::string& path, ReadPurpose purpose) {
  if (purpose == ReadPurpose::Record) {
    return OpenExisting(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        FILE_FLAG_OPEN_REPARSE_POINT);
  }
  return OpenExisting(path, GENERIC_READ, FILE_SHARE_READ, FILE_FLAG_SEQUENTIAL_SCAN);
}

// A file compared is opened as itself and shared for reading only: one that
// another program writes is not read; its facts are the opened file's.
HostFile OpenCompared(const std::string& hostPath, OpenedFile& opened) {
  HANDLE file = OpenExisting(hostPath, GENERIC_READ, FILE_SHARE_READ,
                             FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_OPEN_REPARSE_POINT);
  if (file == INVALID_HANDLE_VALUE) {
    opened.missing = FileIsMissing(GetLastError());
    opened.reason = SystemFailureReason();
    return kNoHostFile;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (Call<Sys::GetFileType>({}, file) != FILE_TYPE_DISK || !Call<Sys::GetFileInformationByHandle>({}, file, &info)) {
    opened.reason = SystemFailureReason();
    SystemErrorKept kept;
    CloseFile(file);
    return kNoHostFile;
  }
  opened.facts = FactsOfAttributes(info.dwFileAttributes, (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow,
                                   false);
  opened.facts.identityKnown = true;
  opened.facts.identity = IdentityOfInformation(info);
  return file;
}

}  // namespace

HostFile OpenForReading(const std::string& hostPath, ReadPurpose purpose, OpenedFile& opened) {
  if (purpose == ReadPurpose::Compared) return OpenCompared(hostPath, opened);
  std::string& reason = opened.reason;
  bool& missing = opened.missing;
  WIN32_FILE_ATTRIBUTE_DATA info;
  missing = false;
  if (!AttributesOf(hostPath, info)) {
    missing = FileIsMissing(GetLastError());
    reason = SystemFailureReason();
    return kNoHostFile;
  }
  opened.facts = FactsOfAttributes(info.dwFileAttributes, (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow,
                                   purpose == ReadPurpose::Source);
  DWORD refused = FILE_ATTRIBUTE_DIRECTORY | (purpose == ReadPurpose::Record ? FILE_ATTRIBUTE_REPARSE_POINT : 0);
  if ((info.dwFileAttributes & refused) != 0) {
    reason = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? "Is a directory" : "Not a regular file";
    return kNoHostFile;
  }
  HANDLE handle = OpenAsPurpose(hostPath, purpose);
  if (handle == INVALID_HANDLE_VALUE) {
    // Gone since it was looked at: a source that was there cannot be read.
    missing = purpose == ReadPurpose::Record && FileIsMissing(GetLastError());
    reason = SystemFailureReason();
    return kNoHostFile;
  }
  if (Call<Sys::GetFileType>({}, handle) != FILE_TYPE_DISK) {
    CloseFile(handle);
    reason = "Not a file on a disk";
    return kNoHostFile;
  }
  return handle;
}

namespace {

long long ReadAt(HostFile file, std::uint64_t offset, char* buffer, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset + got);
    at.OffsetHigh = static_cast<DWORD>((offset + got) >> 32);
    DWORD part = 0;
    if (!Call<Sys::ReadFile>({}, file, static_cast<LPVOID>(buffer + got), static_cast<DWORD>(std::min(size - got, kLargestRead)),
                             &part, &at)) {
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      return -1;
    }
    if (part == 0) break;
    got += part;
  }
  return static_cast<long long>(got);
}

}  // namespace

// A read of nothing that succeeds is the end of the file; so is a pipe
// whose writer has closed it (standard input).
long long ReadHostFile(HostFile file, char* buffer, std::size_t size, std::uint64_t offset) {
  if (offset != kAtPosition) return ReadAt(file, offset, buffer, size);
  DWORD got = 0;
  if (!Call<Sys::ReadFile>({}, file, static_cast<LPVOID>(buffer), static_cast<DWORD>(std::min(size, kLargestRead)), &got,
                           static_cast<LPOVERLAPPED>(nullptr)))
    return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
  return got;
}

bool SeekHostFileStart(HostFile file) {
  LARGE_INTEGER start{};
  return Call<Sys::SetFilePointerEx>({}, file, start, static_cast<PLARGE_INTEGER>(nullptr), static_cast<DWORD>(FILE_BEGIN)) !=
         FALSE;
}

// A close that fails still lets the file go.
bool CloseHostFile(HostFile file) { return CloseFile(file); }
