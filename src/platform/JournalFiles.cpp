// The file operations of the pair journal (HostFiles.h) that are the same
// on every host, above the host's primitives.

#include <vector>

#include "platform/HiddenFiles.h"
#include "platform/HostFiles.h"
#include "platform/NameTable.h"

NewFile WriteNewFlushedFile(const std::string& path, const std::string& bytes) {
  bool taken = false;
  HostFile file = CreateNewHostFile(path, NewPurpose::Record, taken);
  if (file == kNoHostFile) return taken ? NewFile::Taken : NewFile::Failed;
  bool written = WriteHostFile(file, bytes.data(), bytes.size()) && FlushHostFile(file);
  return CloseHostFile(file) && written ? NewFile::Written : NewFile::Failed;
}

SmallFileRead ReadSmallFile(const std::string& path, std::size_t limit, std::string& bytes) {
  bool missing = false;
  std::string reason;
  HostFile file = OpenForReading(path, ReadPurpose::Record, missing, reason);
  if (file == kNoHostFile) return missing ? SmallFileRead::Missing : SmallFileRead::Unreadable;
  bytes.assign(limit + 1, '\0');
  const long long got = ReadUpTo(file, bytes.data(), bytes.size());
  if (got < 0) {
    SystemErrorKept kept;  // the read's failure is the one to name
    CloseHostFile(file);
    return SmallFileRead::Unreadable;
  }
  CloseHostFile(file);
  bytes.resize(static_cast<std::size_t>(got));
  return SmallFileRead::Read;
}

long long ReadUpTo(HostFile file, char* buffer, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    long long part = ReadHostFile(file, buffer + got, size - got);
    if (part < 0) return -1;
    if (part == 0) break;
    got += static_cast<std::size_t>(part);
  }
  return static_cast<long long>(got);
}

// Temporary files and backups are regular files of the run's user; a
// directory, a link, a fifo or another user's file of such a name is not
// ours and stays.
void RemoveDeadTemporaries(const std::string& directory) {
  NameTable names;
  if (ListHostDirectory(directory, names) != Listing::Listed) return;
  for (NameId id = 0; id < names.records.size(); ++id) {
    const std::string name(NameAt(names, id));
    if (!IsTemporaryName(name)) continue;
    const std::string path = JoinHost(directory, name);
    if (TrustOf(path, 0, false) == Trust::Ours) RemoveNoted(path);
  }
}
