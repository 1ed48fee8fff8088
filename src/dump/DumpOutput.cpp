// Where the sources of -o go: through the host layer's outputs, as velquist's
// -o: a regular file (or the one a link leads to) replaced atomically (a
// temporary file beside it, flushed to disk and renamed over it), so that a
// failure leaves the old file as it was and the file replaced keeps its
// mode; a device, a fifo or a socket written straight; the name taken as it
// is spelt; and never onto a file that the run reads.
#include <cerrno>
#include <filesystem>

#include "common/Utils.h"
#include "dump/Dump.h"
#include "platform/RunHost.h"

namespace {

std::filesystem::path DirectoryPart(const std::string& path) {
  std::filesystem::path parent = std::filesystem::path(path).parent_path();
  return parent.empty() ? std::filesystem::path(".") : parent;
}

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  std::string nameA = std::filesystem::path(a).filename().string(), nameB = std::filesystem::path(b).filename().string();
  return nameA.size() == nameB.size() && CompareFoldedNames(nameA.c_str(), nameB.c_str(), nameA.size()) == 0;
}

}  // namespace

bool NamesTheSameFile(const std::string& output, const std::string& input) {
  std::error_code error;
  if (std::filesystem::equivalent(output, input, error)) return true;
  return SameNameIgnoringCase(output, input) && std::filesystem::equivalent(DirectoryPart(output), DirectoryPart(input), error);
}

int WriteDumpOutput(const std::string& path, const std::string& text) {
  std::error_code unseen;
  if (std::filesystem::is_directory(path, unseen)) return EISDIR;  // said so before anything is made
  // The host layer tells its failures on the console in velquist's words;
  // velquist-dump says its own, so they are caught here and left unsaid.
  ConsoleCaptureBegin();
  const GivenOutput given = ResolveGivenOutput(path);
  errno = 0;
  OutputFile* file = CreateOutput(given.dosPath.c_str(), OutputMode::Binary);
  int error = errno;
  bool written = false;
  if (file != nullptr) {
    errno = 0;  // from here on, what the failing call said
    WriteBytes(file, text.data(), text.size());
    written = CommitOutput(file);
    error = errno;
    if (written) FlushRenamedDirectories();
  }
  ConsoleCaptureEnd();
  if (written) return 0;
  return error != 0 ? error : EIO;
}
