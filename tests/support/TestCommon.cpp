// Test helpers that are the same on every host: the files of a temporary
// home, in-process compiler runs and the bytes of expected files.
#include "TestHome.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "driver/Driver.h"
#include "report/Complaints.h"
#include "platform/RunHost.h"

namespace fs = std::filesystem;

// On Windows the path C:\T\h and the name SRC/A.TXT give C:\T\h\SRC\A.TXT; on POSIX the
// replacement changes nothing. An empty name gives the path with a trailing separator, which is
// what HeldLock asks for.
std::string TempHome::File(const std::string& name) const {
  const char separator = kWindowsHost ? '\\' : '/';
  std::string file = path + separator + name;
  std::replace(file.begin(), file.end(), '/', separator);
  return file;
}

std::string TempHome::DosFile(const std::string& name) const {
  std::string file = File(name);
  std::replace(file.begin(), file.end(), '/', '\\');
  return file;
}

// Binary mode keeps line feeds from being translated on Windows, and trunc replaces earlier
// content. Directories named in name must exist already, as none is made here.
void TempHome::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(HostFsPath(File(name)), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempHome::Read(const std::string& name) const {
  std::ifstream in(HostFsPath(File(name)), std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// symlink_status looks at a link itself, so a link whose target is gone still exists. An error
// other than a missing path gives file_type::none, which counts as existing too.
bool TempHome::Exists(const std::string& name) const {
  std::error_code error;
  return fs::symlink_status(HostFsPath(File(name)), error).type() != fs::file_type::not_found;
}

std::vector<std::string> TempHome::List() const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(HostFsPath(path))) names.push_back(FsName(entry.path().filename()));
  std::sort(names.begin(), names.end());
  return names;
}

std::map<std::string, TempHome::EntryState> TempHome::Snapshot() const {
  std::map<std::string, EntryState> entries;
  const fs::path base = HostFsPath(path);
  for (const auto& entry : fs::recursive_directory_iterator(base)) {
    EntryState state;
    if (!LookAtEntry(entry.path(), state)) continue;
    // Empty bytes mean that LookAtEntry set no marker, so the content is read here; a directory or
    // fifo has its marker and is not opened.
    if (state.bytes.empty()) {
      std::ifstream in(entry.path(), std::ios::binary);
      std::ostringstream content;
      content << in.rdbuf();
      state.bytes = content.str();
    }
    entries[FsName(entry.path().lexically_relative(base))] = state;
  }
  return entries;
}

ProgramResult RunProgram(const ProgramOptions& options) {
  StartedProgram program = LaunchProgram(options);
  return FinishProgram(program);
}

// The capture begins before SetUpRun and ends after ReleaseRun, so what these two print is in the
// result as well. With release false the run is still set up on return, and releasing it is left
// to the caller.
std::string RunInHome(const TempHome& home, void (*step)(const RunContext&), bool release) {
  ResetRunStatus();
  ConsoleCaptureBegin();
  SetUpRun(home.path.c_str());
  HoldStepOutputs();
  step(CurrentRun());
  FlushRenamedDirectories();
  if (release) ReleaseRun();
  return ConsoleCaptureEnd();
}

std::string RunInHome(const TempHome& home, void (*step)(const RunContext&), const RunOptions& options,
                      std::string* errors) {
  ResetRunStatus();
  ConsoleCaptureBegin();
  SetUpRun(home.path.c_str(), options);
  HoldStepOutputs();
  step(CurrentRun());
  FlushRenamedDirectories();
  EndReports();
  ReleaseRun();
  std::string console = ConsoleCaptureEnd();
  if (errors != nullptr) *errors = ConsoleCapturedErrors();
  // These settings outlive the run in the test process, so they are put back before the next
  // in-process run.
  SetUpReports({});
  SetCheckMode(false);
  return console;
}

std::string SettleAsTheNextRun(const TempHome& home) {
  ResetRunStatus();
  ConsoleCaptureBegin();
  SetUpRun(home.path.c_str());
  EXPECT_TRUE(BeginHomeRun(CurrentRun().homeDirectory, false));
  EndHomeRun();
  ReleaseRun();
  return ConsoleCaptureEnd();
}

std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int value : values) bytes.push_back(static_cast<char>(value));
  return bytes;
}

// The bytes 34 12 (hex) give 0x34 | 0x12 << 8 = 0x1234. The casts keep bytes from 0x80 up from
// being sign-extended, and at() throws when the field reaches past the end.
unsigned ReadU16(const std::string& bytes, std::size_t offset) {
  return static_cast<unsigned char>(bytes.at(offset)) | static_cast<unsigned char>(bytes.at(offset + 1)) << 8;
}

// The low half comes first: 78 56 34 12 (hex) gives 0x5678 | 0x1234 << 16 = 0x12345678.
unsigned long ReadU32(const std::string& bytes, std::size_t offset) {
  return ReadU16(bytes, offset) | static_cast<unsigned long>(ReadU16(bytes, offset + 2)) << 16;
}

namespace {

// The lines of a console that name a failure of a file: "Cannot ...".
template <typename Each>
std::string EachFailureLine(const std::string& console, Each each) {
  std::string result;
  std::size_t start = 0;
  // The bound includes the size, so the text after a last line feed counts as an empty line: "a\n"
  // gives "a", then "" at start 2, and the result is "a\n" again with no line feed added.
  while (start <= console.size()) {
    std::size_t end = console.find('\n', start);
    if (end == std::string::npos) end = console.size();
    std::string line = console.substr(start, end - start);
    if (line.find("Cannot ") != std::string::npos) each(line);
    result += line;
    if (end < console.size()) result += '\n';
    start = end + 1;
  }
  return result;
}

}  // namespace

std::string WithoutReasons(const std::string& console) {
  return EachFailureLine(console, [](std::string& line) {
    // Only the last ": " is cut, so an earlier one in the line stays.
    std::size_t reason = line.rfind(": ");
    if (reason != std::string::npos) line.erase(reason);
  });
}

bool HasFailureReasons(const std::string& console) {
  // Stays true for a console without failure lines. A line that ends right after its ": " has no
  // reason, hence the test for at least one more character.
  bool all = true;
  EachFailureLine(console, [&](std::string& line) {
    std::size_t reason = line.rfind(": ");
    all = all && reason != std::string::npos && reason + 2 < line.size();
  });
  return all;
}

Begun BeginIn(const TempHome& home, bool shared, int waitSeconds) {
  ResetRunStatus();
  ConsoleCaptureBegin();
  SetUpRun(home.path.c_str());
  Begun result{};
  result.begun = BeginHomeRun(CurrentRun().homeDirectory, shared, waitSeconds);
  result.failed = RunFailed();
  result.reachable = !FindFiles(HomePath(CurrentRun().homeDirectory, "*.TXT")).empty();
  EndHomeRun();
  ReleaseRun();
  result.console = ConsoleCaptureEnd();
  // Undone here, after the search for "*.TXT" files has been made, so that later tests in this
  // process find their files.
  SetFilesUnreachable(false);
  ResetRunStatus();
  return result;
}

// directory is declared before lock and so is ready when OpenHomeLock needs it; the destructor
// passes the same string to CloseHomeLock.
HeldLock::HeldLock(const TempHome& home, bool exclusive) : directory(home.File("")) {
  bool absent = false;
  lock = OpenHomeLock(directory, false, absent);
  EXPECT_NE(lock, kNoHostFile);
  EXPECT_EQ(TryHomeLock(lock, !exclusive), LockTry::Had);
}

HeldLock::~HeldLock() {
  if (lock != kNoHostFile) CloseHomeLock(lock, directory, false);
}
