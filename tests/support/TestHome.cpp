// Test helpers on a POSIX host: temporary homes and runs of the built program.
#include "TestHome.h"
#include "platform/RunHost.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#if defined(__linux__)
#include <linux/magic.h>
#include <sys/vfs.h>
#endif
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

TempHome::TempHome() : TempHome(fs::temp_directory_path().string()) {}

TempHome::TempHome(const std::string& parent) {
  // mkdtemp replaces the six X characters in place, so it needs a writable, null-terminated copy
  // of the pattern.
  std::string pattern = (fs::path(parent) / "velquist-test-XXXXXX").string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) std::abort();
  path = buffer.data();
  // Other users (the unprivileged runs of some tests) must reach it.
  fs::permissions(path, fs::perms::all);
}

// The calls take an error_code because an exception leaving a destructor would end the test
// process; a home that cannot be removed is left behind silently.
TempHome::~TempHome() {
  std::error_code error;
  // A test may have made the home read-only; make it writable again first.
  fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, error);
  fs::remove_all(path, error);
}

std::string FsName(const fs::path& name) { return name.string(); }

std::string MemoryFileSystem() {
#if defined(__linux__)
  struct statfs facts {};
  // The directory alone proves nothing, as /dev/shm may lie on an ordinary disk, so the file
  // system's type is checked, and then that this user may write there.
  if (statfs("/dev/shm", &facts) == 0 && facts.f_type == TMPFS_MAGIC && access("/dev/shm", W_OK) == 0)
    return "/dev/shm";
#endif
  return {};
}

// lstat describes a symbolic link itself, not its target. The time becomes a single number of
// nanoseconds: 2 s and 5 ns give 2000000005.
bool LookAtEntry(const fs::path& entry, TempHome::EntryState& state) {
  struct stat info;
  if (lstat(entry.c_str(), &info) != 0) return false;
  state.modified = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
  if (S_ISDIR(info.st_mode)) state.bytes = "<dir>";
  if (S_ISFIFO(info.st_mode)) state.bytes = "<fifo>";  // never opened: that would wait for a writer
  return true;
}

std::filesystem::path HostFsPath(const std::string& hostPath) { return hostPath; }

std::string AbsentDrive() { return "C:"; }

bool MakeNamedPipe(const std::string& path) { return mkfifo(path.c_str(), 0666) == 0; }

bool RunningAsRoot() { return geteuid() == 0; }

// Reads both pipes to their ends (either may fill up while the other waits).
static void ReadBoth(int outputFd, int errorFd, ProgramResult& result) {
  pollfd ends[2] = {{outputFd, POLLIN, 0}, {errorFd, POLLIN, 0}};
  std::string* into[2] = {&result.output, &result.errors};
  // Counts the pipes not yet at their end. Without a captured standard error, errorFd is -1 and
  // only the first entry is polled.
  int open = errorFd >= 0 ? 2 : 1;
  char chunk[4096];
  while (open > 0 && poll(ends, errorFd >= 0 ? 2 : 1, -1) > 0) {
    for (int i = 0; i < 2; ++i) {
      // Any event leads to a read, not just POLLIN: a closed pipe may report POLLHUP alone, and
      // the read that returns 0 is what ends it.
      if (ends[i].fd < 0 || ends[i].revents == 0) continue;
      ssize_t got = read(ends[i].fd, chunk, sizeof chunk);
      if (got > 0) {
        into[i]->append(chunk, static_cast<std::size_t>(got));
      } else {
        close(ends[i].fd);
        // poll ignores a negative descriptor, so the finished pipe no longer wakes the loop while
        // the other is still read.
        ends[i].fd = -1;
        --open;
      }
    }
  }
}

// Returns a StartedProgram with pid -1 when a pipe or the fork fails, which FinishProgram accepts.
// A failure after the fork shows only as the child's exit code: 125 for the user change, 126 for
// the working directory, 127 for execv.
StartedProgram LaunchProgram(const ProgramOptions& options) {
  StartedProgram started;
  int pipeEnds[2];
  int errorEnds[2] = {-1, -1};
  if (pipe(pipeEnds) != 0) return started;
  if (options.captureErrors && pipe(errorEnds) != 0) {
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    return started;
  }
  std::vector<char*> argv{const_cast<char*>(VELQUIST_BINARY)};
  for (const std::string& argument : options.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = fork();
  if (child == 0) {
    dup2(pipeEnds[1], 1);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    // Descriptor 1 is the pipe by now, so standard error joins it. If captureErrors is set too,
    // the dup2 below comes later and wins.
    if (options.errorsToOutput) dup2(1, 2);
    if (options.captureErrors) {
      dup2(errorEnds[1], 2);
      close(errorEnds[0]);
      close(errorEnds[1]);
    }
    // Ignored signals and the blocked mask survive execv, so both are reset here; handlers would
    // be reset by execv itself.
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ}) std::signal(signal, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (!options.workingDirectory.empty() && chdir(options.workingDirectory.c_str()) != 0) _exit(126);
    if (options.setMarlix)
      setenv("MARLIX", options.marlix.c_str(), 1);
    else
      unsetenv("MARLIX");
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    if (options.locale.empty())
      unsetenv("LANG");
    else
      setenv("LANG", options.locale.c_str(), 1);
    if (options.fileSizeLimit >= 0) {
      rlimit limit{static_cast<rlim_t>(options.fileSizeLimit), static_cast<rlim_t>(options.fileSizeLimit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (options.openFileLimit >= 0) {
      rlimit limit{static_cast<rlim_t>(options.openFileLimit), static_cast<rlim_t>(options.openFileLimit)};
      setrlimit(RLIMIT_NOFILE, &limit);
    }
    if (options.addressSpaceLimit >= 0) {
      rlimit limit{static_cast<rlim_t>(options.addressSpaceLimit), static_cast<rlim_t>(options.addressSpaceLimit)};
      setrlimit(RLIMIT_AS, &limit);
    }
    // The user goes last: once setuid has given up root, setgroups and setgid would be refused.
    // The limits and the working directory above are therefore set with the tests' own privileges.
    if (options.uid != -1) {
      // Supplementary groups go too: root's group would still grant access.
      if (setgroups(0, nullptr) != 0 || setgid(options.uid) != 0 || setuid(options.uid) != 0) _exit(125);
    }
    execv(VELQUIST_BINARY, argv.data());
    _exit(127);
  }
  // The parent must give up its writing ends, or the reads would not see the end of the pipe after
  // the program has exited.
  close(pipeEnds[1]);
  if (options.captureErrors) close(errorEnds[1]);
  if (child < 0) {
    close(pipeEnds[0]);
    if (options.captureErrors) close(errorEnds[0]);
    return started;
  }
  started.pid = child;
  started.output = pipeEnds[0];
  started.errors = errorEnds[0];
  return started;
}

// Reads before it waits, because a program blocked on a full pipe would not exit. The pid is set
// to -1 afterwards, so a second call returns an empty result instead of waiting for a process
// already reaped.
ProgramResult FinishProgram(StartedProgram& program) {
  ProgramResult result;
  if (program.pid < 0) return result;
  if (program.output >= 0) ReadBoth(program.output, program.errors, result);
  program.output = program.errors = -1;
  int status = 0;
  waitpid(program.pid, &status, 0);
  program.pid = -1;
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

// Text already in output counts, and output may hold more than text on return. The poll of 100 ms
// lets the deadline be checked even when the program writes nothing.
bool ReadUntil(StartedProgram& program, std::string& output, const std::string& text) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (output.find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    pollfd ready{program.output, POLLIN, 0};
    if (poll(&ready, 1, 100) <= 0) continue;
    char chunk[4096];
    ssize_t got = read(program.output, chunk, sizeof chunk);
    if (got <= 0) return false;
    output.append(chunk, static_cast<std::size_t>(got));
  }
  return true;
}

bool RunStepInChild(const TempHome& home, void (*step)(const RunContext&), SystemCallFault hook, int signal,
                    bool handleSignals) {
  pid_t child = fork();
  if (child == 0) {
    if (handleSignals) InstallSignalHandling();
    SetSystemCallFault(hook);
    RunInHome(home, step);
    // _exit skips the exit handlers and stdio buffers copied from the test process, which would
    // otherwise run or be written twice.
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A normal exit means that the step ended before hook raised its signal; the code must then be
  // 0, as any other value comes from something that ended the child early.
  if (WIFEXITED(status)) {
    EXPECT_EQ(WEXITSTATUS(status), 0);
    return false;
  }
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal);
  return true;
}
