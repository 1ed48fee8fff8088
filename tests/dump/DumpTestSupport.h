// Helpers of the velquist-dump tests: compiling a source in-process in a
// fresh home, reading a random index and its text file back as content (the
// groups with the texts of their lists, independently of the dump's own
// reader), and running the built velquist-dump.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "TestHome.h"
#include "common/RunContext.h"

// Writes source as sourceName in a fresh home, runs step on it and returns
// the file compiledName it left ("" when there is none).
std::string CompileIn(void (*step)(const RunContext&), const std::string& sourceName, const std::string& source,
                      const std::string& compiledName);

// A random source compiled as X.RAN: its index and its text file.
struct RandomFiles {
  std::string index, texts;
};
RandomFiles CompileRandomSource(const std::string& source);

// The content of a random index: each group's name and, for each of its six
// lists, the texts its entries point at (up to the line end), in index order.
struct GroupContent {
  std::string name;
  std::array<std::vector<std::string>, 6> lists;
  bool operator==(const GroupContent&) const = default;
};
std::vector<GroupContent> RandomContent(const RandomFiles& files);

// One run of the built velquist-dump with args, in directory (the current
// one when empty); standard output and error apart.
struct DumpRun {
  int exitCode = -1;
  int signal = 0;  // the signal that ended the run, if one did
  std::string out, err;
};
DumpRun RunDump(const std::vector<std::string>& args, const std::string& directory = "");

// The same with a limit on a resource (setrlimit: RLIMIT_FSIZE, RLIMIT_AS,
// ...) of limit bytes; resource -1 sets none. With uid, run as that user
// (and group): POSIX only, and only root can.
DumpRun RunDumpLimited(const std::vector<std::string>& args, const std::string& directory, int resource,
                       unsigned long long limit, int uid = -1);

// The same with standard output (and with errorsToo standard error as well)
// on a pseudo-terminal in raw mode and the locale LANG = locale; out holds
// what the terminal received.
DumpRun RunDumpOnTerminal(const std::vector<std::string>& args, const std::string& directory, const std::string& locale,
                          bool errorsToo = false);
