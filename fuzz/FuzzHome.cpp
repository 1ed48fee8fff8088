// The private home of a fuzzing process and the running of one compiler step
// on it, with the checks every target makes afterwards.
#include "FuzzHome.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <vector>

#include "FormatChecks.h"
#include "driver/Driver.h"
#include "report/Complaints.h"
#include "platform/RunHost.h"

namespace {

// Path of the private home, shared by the whole file. Empty means not made yet: Home() fills it
// once, and nothing changes it afterwards.
std::string home;

// Files are written and renamed for every input: a memory file system (when
// there is one and TMPDIR names no other place) keeps that fast.
std::string TemporaryRoot() {
  if (const char* tmp = std::getenv("TMPDIR"); tmp != nullptr && *tmp != '\0') return tmp;
  if (access("/dev/shm", W_OK) == 0) return "/dev/shm";
  return "/tmp";
}

// Runs at normal exit only: std::abort skips atexit handlers, so after a fault the home stays on
// disk with the input that caused it. It reads home directly because Home() could create a
// directory.
void RemoveHome() {
  if (DIR* handle = opendir(home.c_str())) {
    while (dirent* entry = readdir(handle)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") unlink((home + "/" + name).c_str());
    }
    closedir(handle);
  }
  rmdir(home.c_str());
}

const std::string& Home() {
  if (home.empty()) {
    std::string pattern = TemporaryRoot() + "/velquist-fuzz-XXXXXX";
    // mkdtemp writes the chosen name over the six X in place, so it needs a writable buffer with
    // its own terminator.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) {
      std::perror("velquist fuzz: cannot make the private home");
      std::abort();
    }
    home = buffer.data();
    std::atexit(RemoveHome);
  }
  return home;
}

// Sorted because readdir gives no fixed order and RequireHomeHolds compares the list by position.
std::vector<std::string> HomeEntries() {
  std::vector<std::string> names;
  if (DIR* handle = opendir(Home().c_str())) {
    while (dirent* entry = readdir(handle)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(handle);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

void PrepareFuzzHome(const char* sourceName, const std::uint8_t* data, std::size_t size) {
  // An output left from the previous input would otherwise pass for one of this run. The names are
  // collected first, so the directory is not changed while it is being read.
  for (const std::string& name : HomeEntries()) unlink((Home() + "/" + name).c_str());
  std::ofstream out(FuzzFile(sourceName), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  // The flush brings out write errors still held in the buffer; a failed open shows here too,
  // since the stream is then already in a failed state.
  if (!out.flush()) {
    std::perror("velquist fuzz: cannot write the source");
    std::abort();
  }
}

std::string FuzzFile(const char* name) { return Home() + "/" + name; }

bool FuzzFileExists(const char* name) { return access(FuzzFile(name).c_str(), F_OK) == 0; }

// A missing file and an empty one both give an empty string; ask FuzzFileExists where the
// difference matters.
std::string ReadFuzzFile(const char* name) {
  std::ifstream in(FuzzFile(name), std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::string RunFuzzStep(void (*step)(const RunContext&), void (*check)()) {
  ResetRunStatus();
  ConsoleCaptureBegin();
  // Warnings on: they read every line once more, and must never change a
  // compiled byte or fail the run.
  RunOptions options;
  options.warnings = true;
  SetUpRun(Home().c_str(), options);
  step(CurrentRun());
  FlushRenamedDirectories();
  EndReports();
  if (check != nullptr) check();
  ReleaseRun();
  std::string console = ConsoleCaptureEnd();
  // Tested after the capture has ended so that the message can carry the console text. The fixed
  // words in front keep the fault non-empty even when the console is, and RequireNoFault aborts
  // only on a non-empty fault.
  if (RunFailed()) RequireNoFault("run status", "the run failed:" + console);
  return console;
}

void RequireNoFault(const char* what, const std::string& fault) {
  if (fault.empty()) return;
  std::fprintf(stderr, "\nvelquist fuzz: %s: %s\n", what, fault.c_str());
  std::abort();
}

void RequireHomeHolds(std::initializer_list<const char*> names) {
  RequireNoFault("home", CheckHomeFiles(Home()));
  std::vector<std::string> expected(names.begin(), names.end());
  std::sort(expected.begin(), expected.end());
  std::vector<std::string> found = HomeEntries();
  if (found != expected) {
    std::string listing;
    for (const std::string& name : found) listing += " " + name;
    RequireNoFault("home", "holds" + listing);
  }
}
