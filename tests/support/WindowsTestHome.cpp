// Test helpers on a Windows host: temporary homes under the system's
// temporary directory (paths in the OEM code page, as the program takes
// them), runs of the built program with CreateProcessW, files held open.
#include <windows.h>
#undef DeleteFile  // the host layer's own, in Platform.h

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <thread>

#include "HostSeam.h"
#include "TestHome.h"
#include "WindowsRun.h"
#include "platform/windows/WideNames.h"

namespace fs = std::filesystem;

namespace {

fs::path FsPath(const std::string& hostPath) { return HostFsPath(hostPath); }

std::wstring RandomSuffix() {
  // The state is static, so each call goes on with the sequence and a retry gets a new name. The
  // process id sets apart test processes started within the same clock tick.
  static unsigned state = GetTickCount() ^ (GetCurrentProcessId() << 16);
  std::wstring suffix;
  for (int i = 0; i < 6; ++i) {
    state = state * 1103515245u + 12345u;
    // The upper bits are used because the low bits of such a generator repeat after few steps.
    suffix.push_back(L"abcdefghijklmnopqrstuvwxyz0123456789"[(state >> 16) % 36]);
  }
  return suffix;
}

// An inheritable copy of a handle, for a child's standard handle.
HANDLE Inheritable(HANDLE handle) {
  // The TRUE below makes the copy inheritable, whatever the original is. The caller closes the
  // copy; nullptr means that there was no usable handle or that duplicating it failed.
  HANDLE copy = nullptr;
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
      !DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS))
    return nullptr;
  return copy;
}

// Opened for both reading and writing, since LaunchProgram uses it as standard input and
// StartProgram as input and output. The security attributes let the child inherit it.
HANDLE OpenNul() {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                     nullptr);
}

// The environment of the program: the tests' own, MARLIX set or removed.
std::wstring ProgramEnvironment(const ProgramOptions& options) {
  // The block is a run of null-terminated strings closed by one more null, as in A=1\0B=2\0\0. The
  // loop therefore steps over each entry's length plus its terminator and stops at an empty entry.
  std::wstring block;
  wchar_t* strings = GetEnvironmentStringsW();
  for (const wchar_t* entry = strings; *entry != L'\0'; entry += wcslen(entry) + 1) {
    // Compared without regard to case, as Windows treats variable names; an inherited "Marlix"
    // would otherwise remain beside the value added below.
    if (_wcsnicmp(entry, L"MARLIX=", 7) != 0) block.append(entry).push_back(L'\0');
  }
  FreeEnvironmentStringsW(strings);
  if (options.setMarlix) block.append(L"MARLIX=" + WideText(options.marlix)).push_back(L'\0');
  block.push_back(L'\0');
  return block;
}

// An argument as the C runtime's command-line parser gives it back: in
// quotes, with the backslashes before a quote (and before the closing quote)
// doubled and each quote escaped.
std::wstring QuotedArgument(const std::wstring& argument) {
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are held back until the next character shows what they mean. Before a quote, one
    // backslash becomes 1 * 2 + 1 = 3, two for itself and one for the quote; before any other
    // character the count stays as it was.
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted.push_back(c);
  }
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

// Reads a pipe to its end.
void ReadToEnd(HANDLE pipe, std::string& into) {
  // ReadFile fails once every writing end is closed and the pipe is empty. The tests must have
  // closed their own writing end by then, or this would wait forever.
  char chunk[4096];
  DWORD got = 0;
  while (ReadFile(pipe, chunk, sizeof chunk, &got, nullptr) && got > 0) into.append(chunk, got);
}

// A pipe whose reading end stays with the tests; false when none is made.
bool MakePipe(HANDLE& readEnd, HANDLE& writeEnd) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return false;
  // Both ends are created inheritable. The reading end is taken back, since a copy in the child
  // would keep the pipe open after the tests have closed theirs.
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  return true;
}

}  // namespace

// With output null, no handles are passed on or inherited. The handles given stay the caller's to
// close; only the copy of standard error made here is closed here. On success the caller owns
// process.
bool StartVelquist(const ProgramOptions& options, void* input, void* output, void* error, void*& process) {
  std::wstring binary = WideText(VELQUIST_BINARY);
  for (wchar_t& c : binary) {
    if (c == L'/') c = L'\\';
  }
  // The program's own path comes first, as the C runtime takes the first item of the command line
  // for argv[0].
  std::wstring commandLine = QuotedArgument(binary);
  for (const std::string& argument : options.arguments) commandLine += L" " + QuotedArgument(WideText(argument));
  std::wstring environment = ProgramEnvironment(options);
  std::wstring directory = WideText(options.workingDirectory);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  HANDLE ownError = nullptr;
  if (output != nullptr) {
    if (error == nullptr) error = ownError = Inheritable(GetStdHandle(STD_ERROR_HANDLE));
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = output;
    // Without a usable standard error, the program's errors go where its output goes.
    startup.hStdError = error != nullptr ? error : output;
  }
  PROCESS_INFORMATION started{};
  // CreateProcessW may change the command line it is given, so it gets the string's own writable
  // buffer.
  BOOL created = CreateProcessW(binary.c_str(), commandLine.data(), nullptr, nullptr, output != nullptr,
                                CREATE_UNICODE_ENVIRONMENT, environment.data(),
                                directory.empty() ? nullptr : directory.c_str(), &startup, &started);
  if (ownError != nullptr) CloseHandle(ownError);
  if (!created) return false;
  // The thread's handle is not needed, and an open one would keep the thread object alive after
  // the program ends.
  CloseHandle(started.hThread);
  process = started.hProcess;
  return true;
}

TempHome::TempHome() {
  wchar_t base[MAX_PATH + 1];
  DWORD length = GetTempPathW(MAX_PATH + 1, base);
  // On success the length excludes the terminator; a greater value than MAX_PATH is the size that
  // would have been needed, and base then holds no path.
  if (length == 0 || length > MAX_PATH) std::abort();
  std::wstring directory;
  // CreateDirectoryW fails on a name already there, so creating the directory is itself the test
  // for a fresh name. Only that error leads to another try, and after more than a thousand of them
  // the tests abort.
  for (int attempt = 0;; ++attempt) {
    directory = std::wstring(base, length) + L"velquist-test-" + RandomSuffix();
    if (CreateDirectoryW(directory.c_str(), nullptr)) break;
    if (GetLastError() != ERROR_ALREADY_EXISTS || attempt > 1000) std::abort();
  }
  // Tests use path in the OEM code page, so a temporary directory that cannot be spelled in it is
  // of no use.
  if (!OemText(directory, path)) std::abort();
}

TempHome::~TempHome() {
  std::error_code error;
  // A test may have made files read-only; they could not be removed so.
  SetReadOnly(path, false);
  // FILE_ATTRIBUTE_NORMAL clears the read-only attribute, among others, on each entry before
  // remove_all runs. The error_code forms keep exceptions from leaving the destructor.
  for (fs::recursive_directory_iterator it(FsPath(path), error), end; !error && it != end; it.increment(error))
    SetFileAttributesW(it->path().c_str(), FILE_ATTRIBUTE_NORMAL);
  fs::remove_all(FsPath(path), error);
}

// A name the code page cannot spell is listed as "?".
std::string FsName(const fs::path& name) {
  std::string oem;
  return OemText(name.wstring(), oem) ? oem : "?";
}

fs::path HostFsPath(const std::string& hostPath) { return fs::path(WidePath(hostPath)); }

bool MakeNamedPipe(const std::string&) { return false; }

bool RunningAsRoot() { return false; }

bool LookAtEntry(const fs::path& entry, TempHome::EntryState& state) {
  WIN32_FILE_ATTRIBUTE_DATA info;
  if (!GetFileAttributesExW(entry.c_str(), GetFileExInfoStandard, &info)) return false;
  // The high half is widened to 64 bits before the shift, as a DWORD cannot be shifted by 32. High
  // 1 and low 5 give 4294967296 + 5 = 4294967301.
  state.modified = static_cast<long long>(static_cast<unsigned long long>(info.ftLastWriteTime.dwHighDateTime) << 32 |
                                          info.ftLastWriteTime.dwLowDateTime);
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) state.bytes = "<dir>";
  return true;
}

StartedProgram LaunchProgram(const ProgramOptions& options) {
  StartedProgram started;
  if (options.fileSizeLimit >= 0 || options.openFileLimit >= 0 || options.uid != -1) {
    ADD_FAILURE() << "a file-size limit, a limit of open files and another user are POSIX only";
    return started;
  }
  HANDLE outputRead, outputWrite, errorRead = nullptr, errorWrite = nullptr;
  if (!MakePipe(outputRead, outputWrite)) return started;
  if (options.captureErrors && !MakePipe(errorRead, errorWrite)) {
    CloseHandle(outputRead);
    CloseHandle(outputWrite);
    return started;
  }
  HANDLE input = OpenNul();
  // nullptr makes StartVelquist pass on a copy of the tests' own standard error. captureErrors
  // wins over errorsToOutput, as on POSIX.
  HANDLE error = options.captureErrors ? errorWrite : options.errorsToOutput ? outputWrite : nullptr;
  void* process = nullptr;
  bool ok = StartVelquist(options, input, outputWrite, error, process);
  // The child has inherited its own copies. Were the tests' writing ends kept open, ReadToEnd
  // would not see the end of the output.
  CloseHandle(outputWrite);
  if (errorWrite != nullptr) CloseHandle(errorWrite);
  CloseHandle(input);
  if (!ok) {
    CloseHandle(outputRead);
    if (errorRead != nullptr) CloseHandle(errorRead);
    ADD_FAILURE() << "cannot start " << VELQUIST_BINARY << ": error " << GetLastError();
    return started;
  }
  started.process = process;
  started.output = outputRead;
  started.errors = errorRead;
  return started;
}

ProgramResult FinishProgram(StartedProgram& program) {
  ProgramResult result;
  if (program.process == nullptr) return result;
  // Standard error on a thread of its own: either pipe may fill up while the
  // other is read.
  std::thread errors;
  if (program.errors != nullptr) errors = std::thread(ReadToEnd, program.errors, std::ref(result.errors));
  ReadToEnd(program.output, result.output);
  // The thread writes into result.errors and reads program.errors, so it must end before that
  // handle is closed and the result returned.
  if (errors.joinable()) errors.join();
  CloseHandle(program.output);
  if (program.errors != nullptr) CloseHandle(program.errors);
  // Waited for only after both pipes are read to their ends, because a program blocked on a full
  // pipe would not finish.
  WaitForSingleObject(program.process, INFINITE);
  DWORD code = 0;
  if (GetExitCodeProcess(program.process, &code)) result.exitCode = static_cast<int>(code);
  CloseHandle(program.process);
  // Clears the closed handles, so a second call returns an empty result at the check above.
  program = StartedProgram{};
  return result;
}


bool ReadUntil(StartedProgram& program, std::string& output, const std::string& text) {
  ULONGLONG deadline = GetTickCount64() + 20000;
  while (output.find(text) == std::string::npos) {
    if (GetTickCount64() > deadline) return false;
    DWORD available = 0;
    // ReadFile on an empty pipe would block past the deadline, so the pipe is asked first how much
    // it holds. The call fails once the program's end is closed and nothing is left, which ends
    // the wait.
    if (!PeekNamedPipe(program.output, nullptr, 0, nullptr, &available, nullptr)) return false;
    if (available == 0) {
      Sleep(20);
      continue;
    }
    std::string chunk(available, '\0');
    DWORD got = 0;
    if (!ReadFile(program.output, chunk.data(), available, &got, nullptr) || got == 0) return false;
    output.append(chunk, 0, got);
  }
  return true;
}

// ---------------------------------------------------------------------------
// Windows only

HeldFile::HeldFile(const std::string& path, unsigned long share, bool writing) {
  DWORD access = writing ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
  // OPEN_EXISTING does not create a missing file; ok is then false and the destructor leaves the
  // handle alone.
  handle = CreateFileW(WidePath(path).c_str(), access, share, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  ok = handle != INVALID_HANDLE_VALUE;
}

HeldFile::~HeldFile() {
  if (ok) CloseHandle(handle);
}

bool SetReadOnly(const std::string& path, bool readOnly) {
  std::wstring wide = WidePath(path);
  DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  // Only the read-only bit changes; the other attributes are written back as they were read.
  attributes = readOnly ? attributes | FILE_ATTRIBUTE_READONLY : attributes & ~FILE_ATTRIBUTE_READONLY;
  return SetFileAttributesW(wide.c_str(), attributes) != FALSE;
}

std::string AbsentDrive() {
  DWORD drives = GetLogicalDrives();
  // Bit 0 of the mask stands for A, so Q is bit 16. The search runs from Q to Z, then from A to O:
  // with C, D and Q in use (0x1000C) the answer is "R:". An empty string means that no free letter
  // was found.
  for (char letter = 'Q'; letter != 'P'; letter = letter == 'Z' ? 'A' : letter + 1) {
    if ((drives & (1u << (letter - 'A'))) == 0) return std::string(1, letter) + ":";
  }
  return "";
}

// The caller owns the object returned, and deleting it ends the program if it still runs. The
// tests' handle to NUL can be closed at once, since the child has its own. Returns nullptr when
// the program cannot be started.
BackgroundProgram* StartProgram(const ProgramOptions& options) {
  HANDLE nul = OpenNul();
  HANDLE process = nullptr;
  bool ok = StartVelquist(options, nul, nul, nullptr, process);
  CloseHandle(nul);
  if (!ok) return nullptr;
  auto* program = new BackgroundProgram;
  program->process = process;
  return program;
}

// A wait of 0 ms returns at once, with WAIT_TIMEOUT as long as the process has not ended.
bool BackgroundProgram::Running() const { return WaitForSingleObject(process, 0) == WAIT_TIMEOUT; }

bool BackgroundProgram::Finished(int& exitCode) const {
  DWORD code = 0;
  // Running is asked first, because GetExitCodeProcess also succeeds for a live process and gives
  // STILL_ACTIVE. exitCode is left untouched when the result is false.
  if (Running() || !GetExitCodeProcess(process, &code)) return false;
  exitCode = static_cast<int>(code);
  return true;
}

void BackgroundProgram::Kill() {
  TerminateProcess(process, 137);
  // TerminateProcess only starts the ending, so this waits until the process has gone and its
  // files are closed.
  WaitForSingleObject(process, INFINITE);
}

BackgroundProgram::~BackgroundProgram() {
  if (Running()) Kill();
  CloseHandle(process);
}

// The stand-in of CreateFileW for SetCreationFault (HostSeam.h): a creation
// (CREATE_NEW) asks the test's function first, with the name as the system
// is given it (its ASCII characters; '?' for any other).
namespace {

HANDLE WINAPI CreateFileAsking(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                               DWORD disposition, DWORD flags, HANDLE model) {
  // Opening an existing file, or creating one with another disposition, goes straight to
  // CreateFileW without asking the test.
  if (creationFault != nullptr && disposition == CREATE_NEW) {
    std::string narrow;
    for (const wchar_t* c = name; *c != 0; ++c) narrow += *c < 0x80 ? static_cast<char>(*c) : '?';
    const int error = creationFault(narrow);
    if (error != 0) {
      // The test's number becomes the last error, so the caller sees what a real failed creation
      // would give it. A 0 from the test lets the creation go ahead.
      SetLastError(static_cast<DWORD>(error));
      return INVALID_HANDLE_VALUE;
    }
  }
  return CreateFileW(name, access, share, security, disposition, flags, model);
}

}  // namespace

void SetCreationFault(CreationFault fault) {
  creationFault = fault;
  SetSystemCall("CreateFileW", fault != nullptr ? reinterpret_cast<AnySystemCall>(&CreateFileAsking) : nullptr);
}
