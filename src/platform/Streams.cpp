// Buffered file streams on the host: DOS text and binary input, and atomic
// DOS text and binary output (a hidden temporary file renamed into place, or
// in check mode nowhere at all).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/Complaints.h"
#include "platform/HostFiles.h"
#include "platform/Platform.h"

namespace {

constexpr std::size_t kStreamBufferSize = 64 * 1024;
constexpr char kCtrlZ = 0x1A;

}  // namespace

struct InputFile {
  int fd = -1;
  InputMode mode = InputMode::Binary;
  std::string name;
  std::vector<char> buffer = std::vector<char>(kStreamBufferSize);
  std::size_t next = 0;
  std::size_t end = 0;
  bool ended = false;  // end of file, or a Ctrl-Z in text mode
  bool failed = false;
};

struct OutputFile {
  int fd = -1;
  OutputMode mode = OutputMode::Binary;
  std::string finalPath;
  std::string tempPath;
  std::vector<char> buffer;
  std::uint64_t position = 0;  // bytes stored before the buffer's first byte
  bool failed = false;
  bool nowhere = false;  // check mode: no file; position counts what would be stored
};

// ---------------------------------------------------------------------------
// Input

static void ComplainUnreadable(const std::string& name) { ReportFailure("Cannot read %s", name.c_str()); }

InputFile* OpenInput(const char* dosPath, InputMode mode) {
  std::string host = HostPath(dosPath);
  if (host.empty()) return nullptr;
  struct stat info;
  if (stat(host.c_str(), &info) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return nullptr;
    ComplainUnreadable(host);
    return nullptr;
  }
  int fd = open(host.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    if (fd >= 0) close(fd);
    ComplainUnreadable(host);
    return nullptr;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  auto* file = new InputFile;
  file->fd = fd;
  file->mode = mode;
  file->name = host;
  return file;
}

// Refills the buffer; false at the end of the file or on a read error.
static bool Refill(InputFile* file) {
  if (file->ended) return false;
  for (;;) {
    ssize_t got = read(file->fd, file->buffer.data(), file->buffer.size());
    if (got > 0) {
      file->next = 0;
      file->end = static_cast<std::size_t>(got);
      return true;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) file->failed = true;
    file->ended = true;
    return false;
  }
}

// Next byte of the stream as the mode delivers it, or -1 at the end.
static int NextByte(InputFile* file) {
  for (;;) {
    if (file->next == file->end && !Refill(file)) return -1;
    char c = file->buffer[file->next++];
    if (file->mode == InputMode::Text) {
      if (c == '\r') continue;
      if (c == kCtrlZ) {
        file->ended = true;
        file->next = file->end;
        return -1;
      }
    }
    return static_cast<unsigned char>(c);
  }
}

std::size_t ReadLine(InputFile* file, char* buffer, std::size_t size) {
  if (size == 0) return 0;
  std::size_t stored = 0;
  while (stored + 1 < size) {
    int c = NextByte(file);
    if (c < 0) break;
    buffer[stored++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  buffer[stored] = '\0';
  return stored;
}

std::size_t ReadBytes(InputFile* file, void* buffer, std::size_t size) {
  auto* out = static_cast<char*>(buffer);
  std::size_t stored = 0;
  while (stored < size) {
    int c = NextByte(file);
    if (c < 0) break;
    out[stored++] = static_cast<char>(c);
  }
  return stored;
}

void RewindInput(InputFile* file) {
  file->next = file->end = 0;
  file->ended = false;
  if (lseek(file->fd, 0, SEEK_SET) != 0) {
    file->failed = true;
    file->ended = true;
  }
}

bool InputFailed(const InputFile* file) { return file->failed; }
const char* InputName(const InputFile* file) { return file->name.c_str(); }
void ReportUnreadable(const InputFile* file) { ComplainUnreadable(file->name); }

void CloseInput(InputFile* file) {
  if (file == nullptr) return;
  close(file->fd);
  delete file;
}

// ---------------------------------------------------------------------------
// Output

static void ComplainUnwritable(const std::string& name) { ReportFailure("Cannot write %s", name.c_str()); }

OutputFile* CreateOutput(const char* dosPath, OutputMode mode) {
  std::string host = HostPath(dosPath);
  if (host.empty()) {
    ComplainUnwritable(dosPath);
    return nullptr;
  }
  if (CheckMode()) {
    auto* nowhere = new OutputFile;
    nowhere->mode = mode;
    nowhere->finalPath = host;
    nowhere->nowhere = true;
    return nowhere;
  }
  HostLocation where = LocateHost(dosPath);
  std::string pattern = JoinHost(where.directory, ".velquist-XXXXXX");
  std::vector<char> temp(pattern.begin(), pattern.end());
  temp.push_back('\0');
  int fd = mkstemp(temp.data());
  if (fd < 0) {
    ComplainUnwritable(host);
    return nullptr;
  }
  auto* file = new OutputFile;
  file->fd = fd;
  file->mode = mode;
  file->finalPath = host;
  file->tempPath = temp.data();
  file->buffer.reserve(kStreamBufferSize);
  return file;
}

static void Flush(OutputFile* file) {
  const char* data = file->buffer.data();
  std::size_t left = file->buffer.size();
  while (left > 0 && !file->failed) {
    ssize_t put = write(file->fd, data, left);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      file->failed = true;
      break;
    }
    data += put;
    left -= static_cast<std::size_t>(put);
  }
  file->position += file->buffer.size();
  file->buffer.clear();
}

static void PutByte(OutputFile* file, char c) {
  if (file->buffer.size() == kStreamBufferSize) Flush(file);
  file->buffer.push_back(c);
}

void WriteBytes(OutputFile* file, const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
  if (file->nowhere) {
    file->position += size;
    if (file->mode == OutputMode::Text) file->position += std::count(bytes, bytes + size, '\n');
    return;
  }
  for (std::size_t i = 0; i < size; ++i) {
    if (file->mode == OutputMode::Text && bytes[i] == '\n') PutByte(file, '\r');
    PutByte(file, bytes[i]);
  }
}

void WriteText(OutputFile* file, const char* text) { WriteBytes(file, text, std::strlen(text)); }

std::uint32_t OutputPosition(const OutputFile* file) {
  return static_cast<std::uint32_t>(file->position + file->buffer.size());
}

void RewindOutput(OutputFile* file) {
  if (file->nowhere) {
    file->position = 0;
    return;
  }
  Flush(file);
  if (lseek(file->fd, 0, SEEK_SET) != 0) file->failed = true;
  file->position = 0;
}

static mode_t ModeForNewFile(const std::string& finalPath) {
  struct stat info;
  if (stat(finalPath.c_str(), &info) == 0) return info.st_mode & 07777;
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// Everything of a commit but the rename: the rest written, the permission
// bits set, the data on disk and the file closed. False on any failure.
static bool FinishWriting(OutputFile* file) {
  Flush(file);
  bool ok = !file->failed && fchmod(file->fd, ModeForNewFile(file->finalPath)) == 0 && fsync(file->fd) == 0;
  return (close(file->fd) == 0) && ok;
}

static bool RenameIntoPlace(OutputFile* file) {
  if (rename(file->tempPath.c_str(), file->finalPath.c_str()) != 0) return false;
  NoteWrittenThisRun(file->finalPath);
  return true;
}

// Removes the temporary file of an output that failed, with its complaint.
static void Abandon(OutputFile* file) {
  unlink(file->tempPath.c_str());
  ComplainUnwritable(file->finalPath);
}

// A directory of the output's name: the rename could only fail.
static bool NameIsDirectory(const OutputFile* file) {
  struct stat info;
  return stat(file->finalPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// An output compiled into nowhere: its name counts as written in this run,
// so later names resolve as they would after a real commit.
static void CommitNowhere(OutputFile* file) {
  NoteWrittenThisRun(file->finalPath);
  delete file;
}

bool CommitOutput(OutputFile* file) {
  if (file->nowhere) {
    CommitNowhere(file);
    return true;
  }
  bool ok = FinishWriting(file) && RenameIntoPlace(file);
  if (!ok) Abandon(file);
  delete file;
  return ok;
}

bool CommitOutputPair(OutputFile* first, OutputFile* second) {
  if (first->nowhere && second->nowhere) {
    CommitNowhere(first);
    CommitNowhere(second);
    return true;
  }
  bool firstReady = FinishWriting(first) && !NameIsDirectory(first);
  bool secondReady = FinishWriting(second) && !NameIsDirectory(second);
  bool firstPlaced = firstReady && secondReady && RenameIntoPlace(first);
  bool secondPlaced = firstPlaced && RenameIntoPlace(second);
  if (!firstPlaced) {
    // Neither replaced its old file. Each that failed is named (the first
    // also when both were ready and its rename failed); a good one goes quietly.
    bool firstFailed = !firstReady || secondReady;
    if (firstFailed) {
      Abandon(first);
    } else {
      unlink(first->tempPath.c_str());
    }
    if (secondReady) {
      unlink(second->tempPath.c_str());
    } else {
      Abandon(second);
    }
  } else if (!secondPlaced) {
    Abandon(second);
  }
  delete first;
  delete second;
  return secondPlaced;
}

void DiscardOutput(OutputFile* file) {
  if (file == nullptr) return;
  if (file->nowhere) {
    delete file;
    return;
  }
  close(file->fd);
  unlink(file->tempPath.c_str());
  delete file;
}
