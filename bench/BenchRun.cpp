// Child processes timed with their peak memory, medians, scratch files.
#include "BenchRun.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

[[noreturn]] void Abort(const std::string& what) {
  std::fprintf(stderr, "velquist_bench: %s\n", what.c_str());
  std::exit(1);
}

std::string Describe(const Command& command) {
  std::string text;
  for (const std::string& word : command.argv) text += (text.empty() ? "" : " ") + word;
  return text;
}

// In the child: the environment and standard output of the command, then exec.
[[noreturn]] void Exec(const Command& command) {
  // Without this the child would inherit any MARLIX set in the benchmark's own environment.
  if (command.marlix.empty()) {
    unsetenv("MARLIX");
  } else {
    setenv("MARLIX", command.marlix.c_str(), 1);
  }
  if (!command.preload.empty()) setenv("LD_PRELOAD", command.preload.c_str(), 1);
  setenv("LC_ALL", "C", 1);  // the references at their fastest: no multibyte decoding
  int out = open(command.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // _exit skips the stdio cleanup of exit, which could print again any text the parent still had
  // buffered at the fork. RunTimed treats 126 and 127 as a failed command.
  if (out < 0 || dup2(out, 1) < 0) _exit(126);
  close(out);
  std::vector<char*> argv;
  for (const std::string& word : command.argv) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(127);
}

}  // namespace

Timing RunTimed(const Command& command, int repeat, const std::function<void()>& beforeEach) {
  Timing timing;
  for (int i = 0; i < repeat; ++i) {
    if (beforeEach) beforeEach();
    // The clock starts before fork, so process creation and exec are counted, while beforeEach is
    // not.
    auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child < 0) Abort("cannot fork");
    if (child == 0) Exec(command);
    int status = 0;
    rusage usage{};
    // wait4 gives the usage of this one child; getrusage with RUSAGE_CHILDREN would give the
    // largest of all children waited for so far.
    if (wait4(child, &status, 0, &usage) != child) Abort("cannot wait for " + Describe(command));
    // A sum over the repeats: 20 runs of 0.004 s give 0.08, which Compare divides by 20 again.
    timing.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    timing.peakRssKb = std::max(timing.peakRssKb, usage.ru_maxrss);
    // This also catches death by a signal. The message shows the raw wait status, so exit code 1
    // appears as 256.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      Abort(Describe(command) + " failed (status " + std::to_string(status) + ")");
    }
  }
  return timing;
}

void Shell(const std::string& line) {
  if (std::system(line.c_str()) != 0) Abort("failed: " + line);
}

// Sorts its own copy. The values 4, 1, 3, 2 have middle 2 and give (2 + 3) / 2 = 2.5; no values
// give 0.
double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void SyncAll() { sync(); }

void MakeDirectory(const std::string& path) { std::filesystem::create_directories(path); }

void RemoveTree(const std::string& path) {
  std::error_code error;
  std::filesystem::remove_all(path, error);
}

int RemoveByExtension(const std::string& directory, const std::vector<std::string>& extensions) {
  std::vector<std::string> doomed;  // collected first: no unlink while the directory is read
  DIR* handle = opendir(directory.c_str());
  if (handle == nullptr) return 0;
  while (dirent* entry = readdir(handle)) {
    std::size_t length = std::strlen(entry->d_name);
    for (const std::string& extension : extensions) {
      // The length test keeps the offset inside the name and wants a character before the
      // extension: A.RLN has 5, so .RLN is compared from offset 1.
      if (length > extension.size() && strcasecmp(entry->d_name + length - extension.size(), extension.c_str()) == 0) {
        doomed.push_back(directory + "/" + entry->d_name);
        // A name matching two extensions must be listed once, or it would be unlinked twice.
        break;
      }
    }
  }
  closedir(handle);
  int removed = 0;
  for (const std::string& path : doomed) removed += unlink(path.c_str()) == 0 ? 1 : 0;
  return removed;
}
