// Test helpers: temporary homes, in-process compiler runs, program runs.
#include "TestHome.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "driver/Driver.h"
#include "platform/Platform.h"

namespace fs = std::filesystem;

TempHome::TempHome() {
  std::string pattern = (fs::temp_directory_path() / "velquist-test-XXXXXX").string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) std::abort();
  path = buffer.data();
  // Other users (the unprivileged runs of some tests) must reach it.
  fs::permissions(path, fs::perms::all);
}

TempHome::~TempHome() {
  std::error_code error;
  // A test may have made the home read-only; make it writable again first.
  fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, error);
  fs::remove_all(path, error);
}

std::string TempHome::File(const std::string& name) const { return path + "/" + name; }

void TempHome::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(File(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempHome::Read(const std::string& name) const {
  std::ifstream in(File(name), std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

bool TempHome::Exists(const std::string& name) const {
  std::error_code error;
  return fs::symlink_status(File(name), error).type() != fs::file_type::not_found;
}

std::vector<std::string> TempHome::List() const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(path)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string RunInHome(const TempHome& home, void (*step)(const RunContext&), bool release) {
  ResetRunStatus();
  ConsoleCaptureBegin();
  SetUpRun(home.path.c_str());
  step(CurrentRun());
  if (release) ReleaseRun();
  return ConsoleCaptureEnd();
}

StartedProgram LaunchProgram(const ProgramOptions& options) {
  StartedProgram started;
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return started;
  pid_t child = fork();
  if (child == 0) {
    dup2(pipeEnds[1], 1);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ}) std::signal(signal, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (!options.workingDirectory.empty() && chdir(options.workingDirectory.c_str()) != 0) _exit(126);
    if (options.setMarlix)
      setenv("MARLIX", options.marlix.c_str(), 1);
    else
      unsetenv("MARLIX");
    if (options.fileSizeLimit >= 0) {
      rlimit limit{static_cast<rlim_t>(options.fileSizeLimit), static_cast<rlim_t>(options.fileSizeLimit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (options.uid != -1) {
      // Supplementary groups go too: root's group would still grant access.
      if (setgroups(0, nullptr) != 0 || setgid(options.uid) != 0 || setuid(options.uid) != 0) _exit(125);
    }
    execl(VELQUIST_BINARY, VELQUIST_BINARY, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipeEnds[1]);
  if (child < 0) {
    close(pipeEnds[0]);
    return started;
  }
  started.pid = child;
  started.output = pipeEnds[0];
  return started;
}

ProgramResult FinishProgram(StartedProgram& program) {
  ProgramResult result;
  if (program.pid < 0) return result;
  char chunk[4096];
  ssize_t got;
  while (program.output >= 0 && (got = read(program.output, chunk, sizeof chunk)) > 0)
    result.output.append(chunk, static_cast<std::size_t>(got));
  if (program.output >= 0) close(program.output);
  program.output = -1;
  int status = 0;
  waitpid(program.pid, &status, 0);
  program.pid = -1;
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

ProgramResult RunProgram(const ProgramOptions& options) {
  StartedProgram program = LaunchProgram(options);
  return FinishProgram(program);
}

std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int value : values) bytes.push_back(static_cast<char>(value));
  return bytes;
}

unsigned ReadU16(const std::string& bytes, std::size_t offset) {
  return static_cast<unsigned char>(bytes.at(offset)) | static_cast<unsigned char>(bytes.at(offset + 1)) << 8;
}

unsigned long ReadU32(const std::string& bytes, std::size_t offset) {
  return ReadU16(bytes, offset) | static_cast<unsigned long>(ReadU16(bytes, offset + 2)) << 16;
}
