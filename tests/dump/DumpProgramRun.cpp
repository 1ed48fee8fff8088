// Helpers of the velquist-dump tests on a POSIX host: runs of the built
// program, on pipes and on a pseudo-terminal.
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>

#include "DumpTestSupport.h"

namespace {

// Runs the built program in a forked child and collects what it writes and how it ends. RunDump
// hands over to RunDumpLimited, which reads the child's output from two pipes, while
// RunDumpOnTerminal gives the child the slave side of a pseudo-terminal and reads the master side.
// Both children end in ExecDump, which leaves by _exit when chdir (126) or exec (127) fails, so a
// child never runs on into the test program's own code.
[[noreturn]] void ExecDump(const std::vector<std::string>& args, const std::string& directory) {
  if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(126);
  std::vector<char*> argv{const_cast<char*>(VELQUIST_DUMP_BINARY)};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  execv(VELQUIST_DUMP_BINARY, argv.data());
  _exit(127);
}

// Reads what fd holds until it stays quiet for timeoutMs.
void Drain(int fd, std::string& output, int timeoutMs) {
  pollfd ready{fd, POLLIN, 0};
  char chunk[4096];
  // The wait starts afresh after each chunk, so timeoutMs bounds the silence and not the whole
  // time spent here.
  while (poll(&ready, 1, timeoutMs) > 0 && (ready.revents & POLLIN)) {
    ssize_t got = read(fd, chunk, sizeof chunk);
    if (got <= 0) break;
    output.append(chunk, static_cast<std::size_t>(got));
  }
}

}  // namespace

DumpRun RunDumpOnTerminal(const std::vector<std::string>& args, const std::string& directory, const std::string& locale,
                          bool errorsToo) {
  DumpRun run;
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return run;
  int slave = open(ptsname(master), O_RDWR | O_NOCTTY);  // kept open here too, so nothing written is lost
  pid_t child = slave < 0 ? -1 : fork();
  if (child == 0) {
    close(master);
    termios mode{};
    if (tcgetattr(slave, &mode) == 0) {
      // Raw mode stops the terminal from turning each line feed into CR LF, so the output can be
      // compared with a piped run.
      cfmakeraw(&mode);
      tcsetattr(slave, TCSANOW, &mode);
    }
    dup2(slave, 1);
    if (errorsToo) dup2(slave, 2);
    close(slave);
    // LC_ALL and LC_CTYPE take precedence over LANG, so both must go for locale to take effect.
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    setenv("LANG", locale.c_str(), 1);
    ExecDump(args, directory);
  }
  // Reading goes on between the checks for the child's end: a child that fills the terminal's
  // buffer would block and never exit.
  int status = 0;
  while (child > 0 && waitpid(child, &status, WNOHANG) == 0) Drain(master, run.out, 50);
  // Picks up what the child wrote between the last read and its end.
  Drain(master, run.out, 200);
  if (slave >= 0) close(slave);
  close(master);
  if (child > 0 && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  return run;
}

DumpRun RunDump(const std::vector<std::string>& args, const std::string& directory) {
  return RunDumpLimited(args, directory, -1, 0);
}

DumpRun RunDumpLimited(const std::vector<std::string>& args, const std::string& directory, int resource,
                       unsigned long long limit, int uid) {
  DumpRun run;
  int outPipe[2], errPipe[2];
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0) return run;
  pid_t child = fork();
  if (child == 0) {
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) close(fd);
    if (resource >= 0) {
      rlimit bound{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
      if (setrlimit(resource, &bound) != 0) _exit(125);
    }
    // The groups go first, because after setuid the process no longer has the right to change
    // them.
    if (uid >= 0 && (setgroups(0, nullptr) != 0 || setgid(uid) != 0 || setuid(uid) != 0)) _exit(125);
    ExecDump(args, directory);
  }
  // With a write end still open here, the reads below would never see the end of the output.
  close(outPipe[1]);
  close(errPipe[1]);
  // Standard error stays small; read it after standard output.
  char chunk[4096];
  ssize_t got;
  while ((got = read(outPipe[0], chunk, sizeof chunk)) > 0) run.out.append(chunk, static_cast<std::size_t>(got));
  while ((got = read(errPipe[0], chunk, sizeof chunk)) > 0) run.err.append(chunk, static_cast<std::size_t>(got));
  close(outPipe[0]);
  close(errPipe[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // A run ended by a signal keeps exitCode -1 and has its signal set instead.
  if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  return run;
}
