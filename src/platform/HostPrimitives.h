// Internal to the host layer: the primitives that each host gives (posix/,
// windows/), and that everything else of the layer is written once above.
// A primitive does what the host can do and says how it went; the code
// above it decides. Paths are host paths (as HostPath gives them); wide
// names and the system's own path forms stay inside each host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The handle of an open file as the host's own API knows it.
#if defined(_WIN32)
using HostFile = void*;  // a HANDLE
inline HostFile const kNoHostFile = reinterpret_cast<void*>(static_cast<long long>(-1));  // INVALID_HANDLE_VALUE
#else
using HostFile = int;  // a file descriptor
constexpr HostFile kNoHostFile = -1;
#endif

// ---------------------------------------------------------------------------
// The fault seam of the primitives, the same on both hosts: a test's hook is
// asked before each primitive below is carried out (with the host path it
// concerns, empty for one on an open file; of a rename the name replaced),
// and when it answers true the primitive fails as an input/output error of
// the host would, without being carried out. Each host also has a seam of its own system calls
// (posix/SystemCalls.h, windows/SystemCalls.h) for what only it does.
enum class Primitive {
  CreateNew, OpenForReading, Read, Write, Flush, Close, Remove, Rename, Presence,
  ListNames, ListDirectory, MakeBackup, OpenHomeLock, TryHomeLock,
};
using PrimitiveFault = bool (*)(Primitive primitive, const std::string& hostPath);
// Installs a hook; null removes it. Returns the hook installed before.
PrimitiveFault SetPrimitiveFault(PrimitiveFault fault);
// Asked by each primitive first: true when the hook makes it fail (the
// host's error is then an input/output error).
bool PrimitiveFails(Primitive primitive, const std::string& hostPath = {});
// Per host: the system's error code of an input/output error.
int InputOutputErrorCode();

// ---------------------------------------------------------------------------
// Failures. The system's reason for the failure of the call just made
// ("Permission denied"), empty when the system gives none; and the failure
// kept across the clean-up that follows it, so that the complaint names the
// failure and not the clean-up.
std::string SystemFailureReason();
int SystemErrorCode();
void RestoreSystemError(int code);
struct SystemErrorKept {
  int code = SystemErrorCode();
  ~SystemErrorKept() { RestoreSystemError(code); }
};

// ---------------------------------------------------------------------------
// Files.

// Creates a new file at hostPath, exclusively (never an existing name, nor
// through a link), for its owner alone (POSIX mode 0600; on Windows a hidden
// file): a temporary file for writing and reading back, or a record of the
// run (the pair journal) for writing. kNoHostFile on a failure, with
// nameTaken telling whether something stood at the name.
enum class NewPurpose { Temporary, Record };
HostFile CreateNewHostFile(const std::string& hostPath, NewPurpose purpose, bool& nameTaken);
// Opens a file for reading: a regular file only (on Windows a file on a
// disk), never a directory, a device or a fifo, and never waiting on one. A
// source follows links and is not read while another program writes it
// (Windows); a record of the run (the pair journal) is never a link itself.
// kNoHostFile on a failure, with missing true when nothing stands at the
// name, else reason saying why (the system's, or "Is a directory", ...).
enum class ReadPurpose { Source, Record };
HostFile OpenForReading(const std::string& hostPath, ReadPurpose purpose, bool& missing, std::string& reason);
// Reads up to size bytes (a read that a signal interrupts is made again):
// the number read, 0 at the end of the file, -1 on a failure.
long long ReadHostFile(HostFile file, char* buffer, std::size_t size);
// Writes all size bytes at the file's position (a write that stores only
// part is continued); false on a failure.
bool WriteHostFile(HostFile file, const char* data, std::size_t size);
// Flushes the file's data to disk; false on a failure.
bool FlushHostFile(HostFile file);
// Moves the file's position back to its first byte; false on a failure.
bool SeekHostFileStart(HostFile file);
// Closes the file; false when the close reports a failure.
bool CloseHostFile(HostFile file);
// Standard output's handle, for the output that writes there.
HostFile StandardOutputHandle();

// ---------------------------------------------------------------------------
// Names.

// What became of a removal or a rename: done, nothing there to remove or
// rename, or a failure.
enum class FileChange { Done, Missing, Failed };
// Removes the name at path (a link as a link; on Windows a read-only file
// stays, as on DOS). The only way the layer removes a file.
FileChange RemoveEntry(const std::string& path);
// Renames from over to, replacing what to names.
FileChange RenameReplacing(const std::string& from, const std::string& to);

// Whether something stands at path (a link itself, never what it points to).
enum class Presence { Present, Absent, Unknown };
Presence PresenceOf(const std::string& path);

// The names in a directory, as the run spells them (on Windows only those
// the code page can spell, and no directory or link among them; elsewhere
// every name, "." and ".." included); false when it cannot be read. For the
// clean-up of hidden files; searches go through the directory index.
bool ListDirectoryNames(const std::string& directory, std::vector<std::string>& names);

// Where the last component of a host path begins: after its last separator
// (and after the drive of "C:NAME" on Windows), 0 for a bare name.
std::size_t LastComponentStart(const std::string& hostPath);

// A number that differs between processes and between runs, to seed the
// names of temporary files.
std::uint64_t TemporaryNameSeed();

// ---------------------------------------------------------------------------
// The home's lock (HomeLock.cpp decides what a run does with it): on POSIX an
// advisory lock on the home directory itself, on Windows, which locks no
// directory, a lock on the hidden file HiddenFileName("lock") in the home.

// Opens what is locked in the home's host directory; a run that writes
// (shared false) makes the lock file where the host needs one. kNoHostFile
// when there is nothing to lock, with absent true when that is no failure (no
// home, or on Windows no lock file a run could wait for), false when the
// host's reason (SystemFailureReason) tells of one.
HostFile OpenHomeLock(const std::string& directory, bool shared, bool& absent);
// One try of the lock, exclusive or shared, without waiting.
enum class LockTry { Had, Taken, Unsupported, Failed };
LockTry TryHomeLock(HostFile lock, bool shared);
// Closes the lock (which releases it); with made, also removes the lock
// file that this run made when no other run has it open.
void CloseHomeLock(HostFile lock, const std::string& directory, bool made);

// A clock that only goes forward, in seconds, and a pause of the run.
double MonotonicSeconds();
void PauseMilliseconds(int milliseconds);

// ---------------------------------------------------------------------------
// Removal from a handler. A fatal signal (POSIX) or a console control
// (Windows, on a thread of its own) removes the temporary files the run
// holds; the handler may not allocate, so each path is put beforehand into
// the host's own form in a fixed buffer.
#if defined(_WIN32)
using RemovalChar = wchar_t;
constexpr std::size_t kRemovalNameSize = 4400;  // a long home, its "\\?\" prefix and a file name
#else
using RemovalChar = char;
constexpr std::size_t kRemovalNameSize = 4352;  // a home of 4,095 characters and a file name
#endif
// Puts hostPath's form into name; false when it does not fit.
bool PrepareRemovalName(const std::string& hostPath, RemovalChar (&name)[kRemovalNameSize]);
// Removes the file of that name; safe in a signal handler.
void RemoveInHandler(const RemovalChar* name);

// ---------------------------------------------------------------------------
// Copies from one file into another, and the stamp of a file's content.

// What became of a copy of a range: all of it copied; the source ended
// before the range did (what came before its end is copied); or a read or a
// write failed (the system's reason then tells why).
enum class RangeCopy { Copied, SourceEnded, ReadFailed, WriteFailed };
// Copies size bytes of from, from offset on, to to at its position (which
// moves past them). The bytes need not pass through a buffer of the caller:
// on Linux the source's pages move through a pipe (splice), so they are
// copied once, by the system, in writes of a megabyte; elsewhere they go
// through a buffer. The position of from is the host's business afterwards.
// The fault hook is asked as by a read (of from) and a write (to to).
RangeCopy CopyHostFileRange(HostFile from, std::uint64_t offset, HostFile to, std::uint64_t size);

// The size of an open file and the times of its last change, as the host
// keeps them: two stamps of one file that differ mean it was written in
// between. False when the host cannot say.
bool StampHostFile(HostFile file, std::uint64_t& size, std::int64_t& modified, std::int64_t& changed);

// ---------------------------------------------------------------------------
// Write-back started early.

// Starts putting the file's written bytes on disk without waiting for them
// (POSIX: sync_file_range); the flush that follows has less left to wait
// for. Nothing where the host has no such call. Promises nothing by itself.
void StartHostWriteBack(HostFile file);
