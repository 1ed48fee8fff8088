// Test helper: the built program on a pseudo-terminal (posix_openpt, so no
// extra library is needed).
#include "TerminalRun.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <vector>

namespace {

// Reads what the master side holds until it stays quiet for timeoutMs.
void Drain(int master, std::string& output, int timeoutMs) {
  // The timeout starts anew for each chunk, so a program that keeps writing keeps this loop going.
  // A hangup with no data left gives POLLHUP without POLLIN and ends it as well.
  pollfd ready{master, POLLIN, 0};
  char chunk[4096];
  while (poll(&ready, 1, timeoutMs) > 0 && (ready.revents & POLLIN)) {
    ssize_t got = read(master, chunk, sizeof chunk);
    if (got <= 0) break;
    output.append(chunk, static_cast<std::size_t>(got));
  }
}

// Runs in the forked child and does not return: it either becomes the program or leaves with
// _exit, 126 when the working directory cannot be entered and 127 when execv fails.
[[noreturn]] void ExecOnTerminal(int slave, const ProgramOptions& options, const std::string& locale) {
  termios mode{};
  if (tcgetattr(slave, &mode) == 0) {
    cfmakeraw(&mode);
    tcsetattr(slave, TCSANOW, &mode);
  }
  dup2(slave, 0);
  if (options.errorsOnTerminal) {
    dup2(slave, 2);
    int nowhere = open("/dev/null", O_WRONLY);
    dup2(nowhere, 1);
    if (nowhere > 2) close(nowhere);
  } else {
    dup2(slave, 1);
  }
  // Descriptors 0 to 2 must stay open for the program, so the slave is closed only when its number
  // is a spare one above them.
  if (slave > 2) close(slave);
  if (!options.workingDirectory.empty() && chdir(options.workingDirectory.c_str()) != 0) _exit(126);
  if (options.setMarlix)
    setenv("MARLIX", options.marlix.c_str(), 1);
  else
    unsetenv("MARLIX");
  unsetenv("LC_ALL");
  unsetenv("LC_CTYPE");
  setenv("LANG", locale.c_str(), 1);
  if (options.term.empty()) {
    unsetenv("TERM");
  } else {
    setenv("TERM", options.term.c_str(), 1);
  }
  if (options.insideEmacs) {
    setenv("INSIDE_EMACS", "29.1,compile", 1);
  } else {
    unsetenv("INSIDE_EMACS");
  }
  std::vector<char*> argv{const_cast<char*>(VELQUIST_BINARY)};
  for (const std::string& argument : options.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  execv(VELQUIST_BINARY, argv.data());
  _exit(127);
}

}  // namespace

ProgramResult RunProgramOnTerminal(const ProgramOptions& options, const std::string& locale) {
  ProgramResult result;
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return result;
  // The parent keeps the slave open too, so that nothing the program wrote is
  // lost when it exits before everything has been read.
  int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  if (slave < 0) {
    close(master);
    return result;
  }
  pid_t child = fork();
  if (child < 0) {
    close(slave);
    close(master);
    return result;
  }
  if (child == 0) {
    close(master);
    ExecOnTerminal(slave, options, locale);
  }
  // waitpid with WNOHANG gives 0 while the child runs, and Drain then waits up to 50 ms for
  // output. That paces the loop and keeps the terminal's buffer from filling up, which would block
  // the program before it could exit.
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) Drain(master, result.output, 50);
  // Picks up what the program wrote between the last Drain and its exit.
  Drain(master, result.output, 200);
  close(slave);
  close(master);
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}
