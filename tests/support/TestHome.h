// Test helpers: private temporary home directories, running a compiler
// in-process on one, and running the built velquist program. TestCommon.cpp
// implements what is the same on every host; TestHome.cpp (POSIX) and
// WindowsTestHome.cpp (Windows) only what each host does its own way: making
// and removing a home, looking at an entry, starting the program and
// reading its output.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>

#include "common/RunContext.h"
#include "platform/HostContract.h"
#include <filesystem>
#include <map>
#include <string>
#include <vector>

// The host the tests run on. Paths of temporary homes are host paths: with
// slashes on POSIX, with backslashes (and a drive letter) on Windows.
#ifdef _WIN32
constexpr bool kWindowsHost = true;
#else
constexpr bool kWindowsHost = false;
#endif

// A test or a case that needs what only POSIX offers (another uid, a
// file-size limit, named pipes, symbolic links, permission bits, names that
// differ only in case) begins with POSIX_ONLY("what it needs"): on Windows it
// is skipped, with the reason in the test's output. docs/windows.md lists
// those checked on POSIX only.
#define POSIX_ONLY(reason)                                             \
  do {                                                                 \
    if (kWindowsHost) GTEST_SKIP() << "checked on POSIX only: " << reason; \
  } while (false)

// The path that std::filesystem and the file streams are given for a host
// path: the path itself on POSIX; on Windows its OEM code page bytes as the
// wide path the program would use (long paths included).
std::filesystem::path HostFsPath(const std::string& hostPath);
// The other way: a name std::filesystem gives, as a host path spells it.
std::string FsName(const std::filesystem::path& name);

// A drive letter with its colon that names no drive of this system: any
// ("C:") on POSIX, one that is not there on Windows.
std::string AbsentDrive();

// A named pipe at path (a POSIX fifo); false where the host has none.
bool MakeNamedPipe(const std::string& path);

// A directory on a file system held in memory (Linux tmpfs: /dev/shm),
// where a test of many files spends no time on a disk's flushes; empty
// where there is none (POSIX).
std::string MemoryFileSystem();

// True when the tests run with the privileges of root (who ignores
// permission bits); never on Windows.
bool RunningAsRoot();

// A fresh, empty directory under the system's temporary directory, removed
// with everything in it when the object goes.
struct TempHome {
  TempHome();
  // The same under parent (POSIX).
  explicit TempHome(const std::string& parent);
  ~TempHome();
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  std::string path;  // host path, without a trailing slash

  // path, the host's separator and name (a "/" in name becomes the separator)
  std::string File(const std::string& name) const;
  // The DOS spelling of a file in the home, as HomePath builds it: every
  // separator a backslash.
  std::string DosFile(const std::string& name) const;
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;  // whole file; "" when missing
  bool Exists(const std::string& name) const;
  std::vector<std::string> List() const;  // names of all entries, sorted

  // Every entry below the home (hidden ones included), by its path relative
  // to the home: "<dir>" for a directory, else the file's bytes, each with
  // its modification time in nanoseconds (on Windows in its 100 ns ticks). Equal snapshots: nothing was
  // created, deleted, written or touched.
  struct EntryState {
    std::string bytes;
    long long modified = 0;
    bool operator==(const EntryState&) const = default;
  };
  std::map<std::string, EntryState> Snapshot() const;
};

// Per host, for Snapshot: the entry's modification time, and "<dir>" or
// "<fifo>" as its bytes where it is a directory or a fifo (what is never
// read); false when it cannot be looked at.
bool LookAtEntry(const std::filesystem::path& entry, TempHome::EntryState& state);

// Runs one compiler step in-process with home as the home directory: the run
// is set up as the driver does it, the console is captured, the step runs and
// (unless release is false) the run is released. Returns the console bytes.
std::string RunInHome(const TempHome& home, void (*step)(const RunContext&), bool release = true);

// The same with the run's options; the warnings still held back when the
// step returns are printed, as the driver's end of a run does. The lines
// for standard error are in errors when it is given.
std::string RunInHome(const TempHome& home, void (*step)(const RunContext&), const RunOptions& options,
                      std::string* errors = nullptr);

#ifndef _WIN32
// Runs one compiler step on home in a child process with hook as the
// primitives' fault hook (a hook that raises a signal at some primitive),
// with the program's own signal handling when handleSignals is true. True
// when the child ended by signal (which should be signal), false when the
// step ran to its end first.
bool RunStepInChild(const TempHome& home, void (*step)(const RunContext&), SystemCallFault hook, int signal,
                    bool handleSignals = false);
#endif

// What the next run in home does first, in-process: it takes the lock, and
// with it settles what a run that died left behind. Returns what it printed.
std::string SettleAsTheNextRun(const TempHome& home);

// What BeginHomeRun did in home, in-process: whether the run began, what it
// printed, whether it failed, and whether files could still be found
// afterwards (a home with "*.TXT" files in it). The run is ended again.
struct Begun {
  bool begun;
  std::string console;
  bool failed;
  bool reachable;
};
Begun BeginIn(const TempHome& home, bool shared, int waitSeconds);

// A lock on home as another run holds it, exclusive or shared (a check's),
// until the object goes: taken through the host layer's own primitives,
// whose lock conflicts with a run's as another process's would. On Windows
// the lock file it makes stays when it goes, as a killed run's does.
struct HeldLock {
  HeldLock(const TempHome& home, bool exclusive);
  ~HeldLock();
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
  std::string directory;
  HostFile lock;
};

// Result of running the built velquist program.
struct ProgramResult {
  int exitCode = -1;  // -1 when it did not exit normally
  int signal = 0;     // the signal that ended it, if any
  std::string output; // standard output (not a terminal)
  std::string errors; // standard error, when captured
};

// The program starts with every signal at its default action and none
// blocked, whatever the test process does with them: what the program does
// about a signal (SIGXFSZ above all) is its own doing.
struct ProgramOptions {
  std::string workingDirectory;  // empty: the current directory
  bool setMarlix = true;         // false: "MARLIX" unset
  std::string marlix;            // the value when set
  long fileSizeLimit = -1;       // RLIMIT_FSIZE in bytes; -1: none (POSIX only)
  long openFileLimit = -1;       // RLIMIT_NOFILE (ulimit -n); -1: as inherited (POSIX only)
  long addressSpaceLimit = -1;   // RLIMIT_AS (ulimit -v) in bytes; -1: none (POSIX only)
  int uid = -1;                  // run as this user (and group) when not -1 (POSIX only)
  std::vector<std::string> arguments;  // the command line after the program's name
  bool captureErrors = false;    // standard error into ProgramResult::errors (else inherited)
  bool errorsToOutput = false;   // standard error into the same pipe as standard output
  // The locale: LANG (LC_ALL and LC_CTYPE unset; empty: LANG unset too). The
  // console's bytes are those of the C locale unless a test asks otherwise.
  std::string locale = "C";
  // RunProgramOnTerminal: the terminal is standard error, and standard output
  // goes to /dev/null (velquist ... >/dev/null on a terminal).
  bool errorsOnTerminal = false;
  // RunProgramOnTerminal: the terminal's TERM (empty: unset), and whether
  // INSIDE_EMACS is set, as in an Emacs shell or compilation buffer.
  std::string term = "xterm";
  bool insideEmacs = false;
};
ProgramResult RunProgram(const ProgramOptions& options);

// The program started and still running: its process and the reading end of
// the pipe that is its standard output. It blocks once the pipe is full and
// nobody reads.
struct StartedProgram {
#ifdef _WIN32
  void* process = nullptr;  // HANDLEs
  void* output = nullptr;
  void* errors = nullptr;  // standard error's pipe, when captured
#else
  int pid = -1;
  int output = -1;
  int errors = -1;  // standard error's pipe, when captured
#endif
};
StartedProgram LaunchProgram(const ProgramOptions& options);
// Reads the rest of its output (appended to result.output) and waits for it.
ProgramResult FinishProgram(StartedProgram& program);
// Reads what the started program has written to standard output so far,
// appending it to output, until text appears; false when 20 s pass first or
// the pipe ends.
bool ReadUntil(StartedProgram& program, std::string& output, const std::string& text);

// The console with the system's reason cut from each failure line ("Cannot
// write X: Access is denied" becomes "Cannot write X"): where the reason's
// words are the system's own (Windows, Wine), a test compares the rest and
// checks with HasFailureReasons that every failure gives one.
std::string WithoutReasons(const std::string& console);
bool HasFailureReasons(const std::string& console);

// The bytes given as numbers, for expected file contents.
std::string Bytes(std::initializer_list<int> values);

// Little-endian fields of a byte string.
unsigned ReadU16(const std::string& bytes, std::size_t offset);
unsigned long ReadU32(const std::string& bytes, std::size_t offset);
