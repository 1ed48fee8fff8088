// Running programs for the benchmarks: one command at a time as a child
// process, timed from fork to exit, with its peak resident memory; medians of
// rounds; files and directories of the scratch space.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct Command {
  std::vector<std::string> argv;  // argv[0] looked up in PATH unless it holds a slash
  std::string marlix;             // the value of MARLIX; empty: unset
  std::string output = "/dev/null";  // standard output goes here
  std::string preload;            // a library for LD_PRELOAD, or empty
};

struct Timing {
  double seconds = 0;   // wall-clock time, fork to exit
  long peakRssKb = 0;   // the child's peak resident set (largest of the repeats)
};

// Runs the command repeat times one after another and gives the total time;
// beforeEach, when given, runs untimed before each run. A command that fails
// ends the benchmark with a message.
Timing RunTimed(const Command& command, int repeat = 1, const std::function<void()>& beforeEach = nullptr);

// Runs a shell command line untimed (preparation and cleaning); aborts on failure.
void Shell(const std::string& line);

double Median(std::vector<double> values);

// Flushes every file system, so that no write-back of the preparation falls
// into a measurement.
void SyncAll();

void MakeDirectory(const std::string& path);
void RemoveTree(const std::string& path);
// Removes the files of directory whose names end in one of the extensions
// (ASCII case ignored); returns how many.
int RemoveByExtension(const std::string& directory, const std::vector<std::string>& extensions);
