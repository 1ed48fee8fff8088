// Internal to the host layer: the contract of a host, everything that each
// host (posix/, windows/) gives and that the rest of the layer is written
// once above, in one place. A primitive does what the host can do and says
// how it went; the code above it decides. Paths are host paths (as HostPath
// gives them); wide names and the system's own path forms stay inside each
// host. What differs between hosts as a fact, or as a facility one of them
// lacks, is the host's capabilities record (HostCapabilities, at the end);
// the shared functions (those that answer from it, and the fault seam) are
// defined in HostContract.cpp, the rest by each host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <set>
#include <span>
#include <vector>

#include "platform/RunHost.h"

struct OutputFile;

// The handle of an open file as the host's own API knows it.
#if defined(_WIN32)
using HostFile = void*;  // a HANDLE
inline HostFile const kNoHostFile = reinterpret_cast<void*>(static_cast<long long>(-1));  // INVALID_HANDLE_VALUE
#else
using HostFile = int;  // a file descriptor
constexpr HostFile kNoHostFile = -1;
#endif

// ---------------------------------------------------------------------------
// The fault seam, the same on both hosts and the only one. Each host lists
// the system calls it makes once, in a table (SystemCalls.h and .cpp in its
// folder), and makes every one of them through it. An entry is the call's
// name as the system spells it ("renameat", "MoveFileExW"), the function
// called (the system's own, or a test's stand-in of the same type) and the
// system's own. Before each call a test's hook is asked, with the call's
// name and the host path it concerns (empty for a call on an open file; of
// a rename the name replaced): 0 lets the call be made; the host's error
// code (an errno value, a Win32 error) makes it fail, without being made,
// as it would had the system answered so. A call the system never fails
// (getpid, umask) asks the hook too, so that a test can stop a run there,
// and is made whatever it answers. The calls of a signal handler and of the
// threads that flush a batch ask no hook (theirs is asked before, on the
// run's own thread).
struct SystemCall {
  const char* name;
  void (*current)();
  void (*original)();
};
// The host's table, every entry of it.
std::span<SystemCall> SystemCalls();
using SystemCallFault = int (*)(std::string_view call, const std::string& hostPath);
// Installs a hook; null removes it. Returns the hook installed before.
SystemCallFault SetSystemCallFault(SystemCallFault fault);
// Puts standIn, which must have the type of the system's own, in place of
// the named call; null puts the system's own back. Returns what stood there
// (null for a name not in the table).
using AnySystemCall = void (*)();
AnySystemCall SetSystemCall(std::string_view name, AnySystemCall standIn);
// Asked by the table's accessors (each host's SystemCalls.h) before a call:
// true when the hook makes it fail (the host's error is then the one the
// hook gave).
bool SystemCallFails(const SystemCall& call, const std::string& hostPath);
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

// True when the host's error code says that nothing stands at a name: no
// such name or, on POSIX, a path through something that is no directory.
// Shared, from the host's codes (HostCapabilities).
bool IsMissingNameError(int code);

// ---------------------------------------------------------------------------
// Files.

// Creates a new file at hostPath, exclusively (never an existing name, nor
// through a link), for its owner alone (POSIX mode 0600; on Windows a hidden
// file): a temporary file for writing and reading back, or a record of the
// run (the pair journal) for writing. kNoHostFile on a failure, with
// nameTaken telling whether something stood at the name.
// A new output (NewOutput) is a temporary file for a name known to be free:
// on POSIX it is made with the mode a new file gets anyway (0666 less the
// umask), so that no call is spent to give it that mode once complete.
// A scratch file (Scratch; hostPath is not used) has no name, for bytes a
// compiler sets aside and reads back within one compile: in the system's
// directory of temporary files (POSIX: $TMPDIR when it is set, else /tmp;
// Windows: the user's temporary folder), for its owner alone, and gone when
// it is closed or the process ends, however it ends. Where no file can be
// made without a name (POSIX without O_TMPFILE), a new name is made and
// removed at once.
enum class NewPurpose { Temporary, NewOutput, Record, Scratch };
HostFile CreateNewHostFile(const std::string& hostPath, NewPurpose purpose, bool& nameTaken);
// What stands at a name, as the host sees it: a regular file, a directory,
// a link (a symbolic link or, on Windows, a reparse point), anything else (a
// fifo, a device, a socket); Missing when nothing is there, Unknown when it
// cannot be looked at (the system's error then tells why).
enum class EntryKind { Missing, Regular, Directory, Link, Other, Unknown };
// Who owns a file: the running user (or the owner this process gives its
// new files), another user, or unknown where the file system keeps no
// owners.
enum class Owner { Ours, Other, Unknown };
// The identity of a file (device and inode, or volume and file index).
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  bool operator==(const FileIdentity&) const = default;
};
// The facts of a file, as a look at its name or the opening of it found
// them. Which of them are known depends on what was asked (NameDetail): on
// POSIX one look tells all of them.
struct EntryFacts {
  EntryKind kind = EntryKind::Unknown;
  std::uint64_t size = 0;
  bool readOnly = false;  // Windows: the read-only attribute (DOS never replaces such a file)
  // A replacement would give the new file the same owner and permission
  // bits: on POSIX the permission bits alone pass on (no setuid, setgid or
  // sticky bit) and only root passes on the owner; always on Windows.
  bool rightsPassOn = true;
  Owner owner = Owner::Unknown;
  std::uint64_t ownerId = 0;    // the same number for files of one owner (0 where the host has none)
  bool othersMayWrite = false;  // the host's permission bits let others than the owner write
  unsigned links = 0;           // its names (hard links); 0 where not asked
  std::uint64_t groupId = 0;    // POSIX: its group
  std::uint32_t rights = 0;     // the host's own: POSIX permission bits, Windows attributes
  bool identityKnown = false;
  FileIdentity identity;
};

// Opens a file for reading, with the facts of what was opened: for a
// source or a record a regular file only (on Windows a file on a disk),
// never a directory, a device or a fifo, and never waiting on one. A source
// follows links and is not read while another program writes it (Windows);
// a record of the run (the pair journal) is never a link itself. A file
// compared with what would replace it (Compared) is opened as itself (never
// through a link, never waiting on a fifo; on Windows not one that another
// program writes, nor anything but a file on a disk), whatever it is: its
// kind is in the facts. kNoHostFile on a failure, with missing true when
// nothing stands at the name, else reason saying why (the system's, or "Is
// a directory", ...). A source that is a symbolic link of another user to
// a file not that user's is not opened (POSIX: the link's owner is neither
// the running user nor the owner of the file it reaches); reason is then
// kForeignLinkReason.
enum class ReadPurpose { Source, Record, Compared };
inline constexpr char kForeignLinkReason[] = "a link of another user to a file not theirs";
struct OpenedFile {
  bool missing = false;
  std::string reason;
  EntryFacts facts;        // its kind (POSIX: all of them)
  bool sizeKnown = false;  // facts.size is the file's size, so that its reader needs no read to find the end (POSIX)
};
HostFile OpenForReading(const std::string& hostPath, ReadPurpose purpose, OpenedFile& opened);
// At the file's position (kAtPosition), reads up to size bytes (a read that
// a signal interrupts is made again): the number read, 0 at the end of the
// file, -1 on a failure. At an offset, reads size bytes there, wherever the
// file's position stands (which is the host's business afterwards): the
// number read, fewer only where the file ends; -1 on a failure.
inline constexpr std::uint64_t kAtPosition = ~std::uint64_t{0};
long long ReadHostFile(HostFile file, char* buffer, std::size_t size, std::uint64_t offset = kAtPosition);
// Writes all size bytes at the file's position (a write that stores only
// part is continued); false on a failure.
bool WriteHostFile(HostFile file, const char* data, std::size_t size);
// Flushes the file's data to disk; false on a failure. Shared, a batch of
// one (FlushHostFilesTogether).
bool FlushHostFile(HostFile file);
// Flushes the data of count files to disk, all at once where the host can
// (Linux: io_uring where the kernel allows it, else a few threads), so that
// the disk's waits overlap; errors[i] is 0 for a file flushed, else the
// host's error code. Returns when every flush has ended. The fault hook is
// asked for each file, in order, on the calling thread, before any flush
// begins; no thread of the run is left behind, and none takes a signal.
// With together false (a file system held in memory) they are flushed one
// after another.
void FlushHostFilesTogether(const HostFile* files, int* errors, std::size_t count, bool together);
// For the tests of the fallback: true flushes on threads even where
// io_uring is there (nothing on a host without either).
void FlushOnThreadsOnly(bool threads);
// The old file at a name that a rename is about to replace, held so that
// the rename does not free it (kNoHostFile where nothing is there, or the
// host holds none); LetGoKeptFiles lets go of a batch of them at once, so
// that their freeing, which on some file systems waits for the disk,
// overlaps (POSIX: O_PATH descriptors, closed on a few threads).
HostFile KeepReplacedFile(const std::string& hostPath);
void LetGoKeptFiles(const HostFile* files, std::size_t count);
// Moves the file's position back to its first byte; false on a failure.
bool SeekHostFileStart(HostFile file);
// Closes the file; false when the close reports a failure.
bool CloseHostFile(HostFile file);
// The handle of standard output (for the output that writes there) or of
// standard input (for a source read from there).
enum class StandardStream { Input, Output };
HostFile StandardHandle(StandardStream stream);
// Opens an existing device, fifo or socket for writing, as it is (no
// temporary, nothing truncated); kNoHostFile on a failure.
HostFile OpenStreamForWriting(const std::string& hostPath);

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
// Flushes the directory's entries to disk, so that a power failure cannot
// bring back what was renamed or removed. A file system that cannot flush a
// directory, or a host whose moves are on disk when they return (it has no
// flush of directories, HostCapabilities), keeps nothing back: true.
// Shared, from the host's flush.
bool FlushDirectoryToDisk(const std::string& directory);

// Looks at the name itself (a link as a link) or, with follow, at what it
// leads to. Where the host tells more only by opening the file (Windows),
// the detail asked says what: its owner and names (a look at the name
// itself), or its identity (followed).
enum class NameDetail { Kind, Owner, Identity };
EntryFacts LookAtName(const std::string& hostPath, bool follow = false, NameDetail detail = NameDetail::Kind);
// Whether the run has the privileges of root (which gives a replaced file's
// owner to its new file); never where files have no owners (Windows).
bool RunsAsRoot();

// Whether something stands at path (a link itself, never what it points
// to); shared, from LookAtName.
enum class Presence { Present, Absent, Unknown };
Presence PresenceOf(const std::string& path);

// Sets the time of the last change of the file at hostPath (never through
// a link) to now, its bytes and its identity kept; false on a failure. A
// fault of the primitive GiveRights.
bool TouchHostFile(const std::string& hostPath);
// The directories a run works in (its home, the directory of a source
// given, the directory its outputs go to) are held: opened once, the path
// followed then and never again, and on POSIX every name in one is given to
// the system relative to that handle from then on, so that a directory
// renamed or swapped for a link while the run works takes none of its later
// steps elsewhere. On Windows the handle shares no deletion, so the
// directory cannot be renamed or removed while it is held. Holds nest (hold
// true); a directory is let go (hold false) by its last holder. False when
// it cannot be opened.
bool HoldDirectory(const std::string& directory, bool hold);

// A number that differs between processes and between runs, to seed the
// names of temporary files.
std::uint64_t TemporaryNameSeed();

// ---------------------------------------------------------------------------
// The console's streams (ConsoleStreams.cpp decides what each is given).
enum class ConsoleStream { Output, Error };
// What a stream is: a pipe or a file, a terminal (which takes bytes), or a
// console that takes characters (Windows).
enum class StreamKind { File, Terminal, CharacterConsole };
StreamKind StreamKindOf(ConsoleStream stream);
// The character set of the locale (LC_ALL, LC_CTYPE, LANG): Plain for C,
// POSIX or none (always on Windows, whose consoles take characters).
enum class LocaleCharset { Plain, Utf8, Other };
LocaleCharset CurrentLocaleCharset();
// Writes bytes to the stream as they are (no line ends added), then with
// flush true flushes the stream; false when the write or the flush fails.
bool WriteStreamBytes(ConsoleStream stream, const std::string& bytes, bool flush = false);
// Writes characters to a console that takes them.
void WriteConsoleCharacters(ConsoleStream stream, const std::u16string& text);
// Clears the screen of the console on standard output.
void ClearConsoleScreen();

// ---------------------------------------------------------------------------
// The home's lock (HomeLock.cpp decides where it is and what a run does
// with it). Whether the host locks a directory itself (POSIX: an advisory
// lock on the home); Windows locks none, so there the lock is on a file.
bool LocksDirectories();
// Opens what is locked: the home's directory, or the lock file (made when
// make is true, else opened only when it is there). kNoHostFile when there
// is nothing to lock, with absent true when that is no failure (no home; on
// Windows no lock file a run could wait for), false when the host's reason
// (SystemFailureReason) tells of one.
HostFile OpenLockTarget(const std::string& path, bool make, bool& absent);
// One try of the lock, exclusive or shared, without waiting.
enum class LockTry { Had, Taken, Unsupported, Failed };
LockTry TryHomeLock(HostFile lock, bool shared);
// Closing the lock (CloseHostFile) releases it.
// Removes the lock file when no other run has it open; true when it did.
bool RemoveLockFileIfAlone(const std::string& path);

// Shared: opens what is locked in the home's host directory; a run that
// writes (shared false) makes the lock file where the host needs one; absent
// as for OpenLockTarget. Closes the lock; with made, also removes the lock
// file that this run made when no other run has it open.
HostFile OpenHomeLock(const std::string& directory, bool shared, bool& absent);
void CloseHomeLock(HostFile lock, const std::string& directory, bool made);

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
// Puts hostPath's form into name; false when it is longer than
// kRemovalNameSize allows (with its end).
bool PrepareRemovalName(const std::string& hostPath, std::basic_string<RemovalChar>& name);
// Removes the file of that name; safe in a signal handler.
void RemoveInHandler(const RemovalChar* name);

// ---------------------------------------------------------------------------
// Held outputs (HeldOutputs.cpp). A compiler step may hold its finished
// temporary files open, to flush them all at its end.

// A held file's write-back is started as it is held (StartHostWriteBack).

// How many finished temporary files a step may hold open at once besides
// what the run opens itself: what the limit of open files leaves (POSIX),
// at most the given ceiling; 0 where outputs are not held (Windows, whose
// moves are each written through to disk anyway).
std::size_t HeldFileLimit(std::size_t ceiling);
// While true (the driver's steps that hold their outputs), what the host
// tells of the process for every output alike (on POSIX the umask and the
// effective user) is read once and kept; false forgets it, and it is read
// at each use again (a program may change its umask between commits).
void KeepProcessIdentity(bool keep);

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

// The facts of an open file as the host keeps them: its size and the times
// of its last change (two looks at one file that differ in them mean it
// was written in between) and its identity. False when the host cannot say
// (a Windows console or pipe).
struct FileStamp {
  std::uint64_t size = 0;
  std::int64_t modified = 0;
  std::int64_t changed = 0;
  FileIdentity identity;
  std::uint32_t rights = 0;   // as EntryFacts::rights
  std::uint64_t groupId = 0;  // POSIX: its group
};
bool LookAtFile(HostFile file, FileStamp& stamp);

// ---------------------------------------------------------------------------
// Write-back started early.

// Starts putting the file's written bytes on disk without waiting for them
// (POSIX: sync_file_range); the flush that follows has less left to wait
// for. Nothing where the host has no such call. Promises nothing by itself.
void StartHostWriteBack(HostFile file);
// Whether the file's bytes go to a disk at all, so that starting their
// write-back early can help: false on a file system held in memory alone
// (Linux tmpfs, ramfs) and where the host starts no write-back. A hint: a
// wrong answer costs time, never a promise.
bool HostWritesBack(HostFile file);

// ---------------------------------------------------------------------------
// The directory index (NameTable.h): each host's listing of a
// directory and its matching of names.

// The key of a name: the same for names that match (NamesMatch), so that
// the names a DOS name may resolve to are found together in the index. On
// POSIX it is the name with a-z folded to A-Z, on Windows its letters as
// the system's case-insensitive matching takes them. The index keeps no
// key: it keeps each name once, with the hash of its key, and compares
// keys on the fly.
std::uint32_t HashOfNameKey(std::string_view name);
bool KeysMatch(std::string_view a, std::string_view b);
// The index's order of two names: by their keys, then by their bytes; on
// POSIX the search order.
bool IndexOrderLess(std::string_view a, std::string_view b);

// Lists the directory's entries into names, in the listing's order, each
// with kNameOrdinary where the listing calls it an ordinary file, which a
// search yields (listingTellsKinds: told of every entry; POSIX: only for an
// entry listed as a regular file itself, never for a link); but "." and
// ".." and (Windows) names the code page cannot spell, which no DOS name can
// reach. Missing when it is not there, Failed (with the system's reason)
// when it cannot be listed.
enum class Listing { Listed, Missing, Failed };
struct NameTable;
Listing ListHostDirectory(const std::string& directory, NameTable& names);
// Whether two names match: on POSIX when equal with a-z folded, on Windows
// when the system takes them for one name.
bool NamesMatch(std::string_view a, std::string_view b);
// Where the listing tells kinds: whether the file at hostPath would be
// listed as an ordinary file (a name added by the run; one committed into
// nowhere in check mode is none).
bool ListedAsOrdinary(const std::string& hostPath);

// ---------------------------------------------------------------------------
// The commit of outputs (OutputCommit.cpp, OutputFile.h): the steps where
// each host's rules differ.

// Everything of a commit but the flush and the move, in two parts around
// the flush (which HeldOutputs.cpp makes for a batch at once): the rest
// written and, where the host gives them before the flush, the rights of
// the new file; then, with whether the flush succeeded, the file closed
// and, where the host gives them after its close, its rights. False on a
// failure. Shared (OutputCommit.cpp): the file a new one replaces is looked
// at there, once, and never where the index knows its name to be free.
bool PrepareFlush(OutputFile* file);
bool FinishAfterFlush(OutputFile* file, bool flushed);
// Gives an output's new file rights (OutputCommit.cpp decides which): the
// rights of a new file (usual: POSIX 0666 less the umask; Windows the
// archive attribute), or rights as EntryFacts::rights tells them (on
// Windows those of its attributes that pass on to a replacement: hidden,
// system, not indexed; with the archive attribute of a file changed); or
// (POSIX) an owner and a group, or a group alone. False on a failure.
struct RightsChange {
  enum class What { Usual, Rights, OwnerAndGroup, Group } what = What::Usual;
  std::uint32_t rights = 0;
  std::uint64_t ownerId = 0;
  std::uint64_t groupId = 0;
};
bool GiveRights(OutputFile* file, const RightsChange& change);
// The facts of the two above that only the host knows (NameFacts.cpp
// decides): whether the file at the name can be taken away now (on Windows
// not while another program holds it open without letting it go; true when
// it is gone), and why no new file could be made in directory, as far as
// the host can tell without making one (empty: nothing in the way).
bool NameCanBeTakenAway(const std::string& hostPath);
std::string NoNewFilesIn(const std::string& directory);
// After a single output is in place: whatever makes its name durable later
// (its directory flushed by FlushRenamedDirectories).
void MakeDurableLater(const OutputFile* file);
// What the host can do for it: a hard link to path at backup (never
// following a link): Made, Taken when something stands at backup,
// Unsupported where the file system has no links (Windows: FAT, exFAT),
// Failed. And a copy of path at backup (never over what is there), flushed
// to disk: Flushed, NotFlushed (the copy is there but may not be on disk),
// Failed (where links are always there, POSIX, it is never asked: the host
// lacks it, and it fails as not supported).
enum class LinkMade { Made, Taken, Unsupported, Failed };
enum class CopyMade { Flushed, NotFlushed, Failed };
LinkMade MakeHardLink(const std::string& path, const std::string& backup);
CopyMade CopyToNewName(const std::string& path, const std::string& backup);
// While fatal signals (POSIX) or console controls (Windows) are held (hold
// true, until a call with false), their handler waits: a pair's replacement
// runs held, so that no handler removes a temporary file that the pair's
// record still counts on.
void HoldFatalSignals(bool hold);

// The state of the drive that a DOS path with a drive letter begins with
// (HomeDriveState); Absent where the host has no drives.
DriveState StateOfDrive(const char* dosPath);

// ---------------------------------------------------------------------------
// The rest of what a host gives, for the driver as well (RunHost.h,
// ConsoleHost.h declare them for their users too).

// True when standard output and standard error are one file (a terminal, or
// a pipe that an editor reads both from).
bool ErrorsShareOutput();
// The value of an environment variable as DOS text (on Windows in the OEM
// code page), or null when it is not set. Valid until the next call.
const char* EnvironmentValue(const char* name);
// The handling of fatal signals or console controls (RunHost.h).
void InstallSignalHandling();

// ---------------------------------------------------------------------------
// What a host has, told once at run time (HostCapabilitiesOf), so that the
// code above the hosts asks one record instead of facts fixed when it is
// compiled. A facility a host lacks is a null entry: the shared function of
// that name (HostContract.cpp) then answers as a host without it must (no
// lock file to remove, no copy made, no write-back started), a call that
// reports failures failing with the host's "not supported" error, so that
// callers keep one error path.
struct HostCapabilities {
  // The separator of the host's paths; '/' separates as well.
  char separator = '/';
  // Paths may begin with a drive (C:\, C:NAME) or a network share (\\server\share\).
  bool hasDrives = false;
  // The file system itself takes names of another letter case for the same
  // name: a DOS name opens what the system matches to it.
  bool foldsCase = false;
  // A directory's listing tells what each entry is (its attributes).
  bool listingTellsKinds = false;
  // The host locks a directory itself (POSIX: an advisory lock on the
  // home); else the lock is on a file in it.
  bool locksDirectories = false;
  // A move into place is on disk when it returns (Windows: written
  // through), so no directory is left to flush after a step.
  bool renamesDurable = false;
  // Files have owners, and a run of root gives a replaced file's owner on.
  bool hasOwners = false;
  // The host's error code for a facility it lacks (ENOTSUP, ERROR_NOT_SUPPORTED).
  int notSupported = 0;
  // The host's error code of an input/output error.
  int inputOutputError = 0;
  // The host's error codes that say nothing stands at a name (0: none more).
  int missingNameErrors[6] = {};

  // Facilities a host may lack (null).
  std::size_t (*heldFileLimit)(std::size_t ceiling) = nullptr;  // none: outputs are not held
  void (*keepProcessIdentity)(bool keep) = nullptr;
  bool (*writesBack)(HostFile file) = nullptr;  // none: no write-back started early
  void (*startWriteBack)(HostFile file) = nullptr;
  void (*flushOnThreadsOnly)(bool threads) = nullptr;
  HostFile (*keepReplacedFile)(const std::string& hostPath) = nullptr;  // none: a rename frees the old file
  void (*letGoKeptFiles)(const HostFile* files, std::size_t count) = nullptr;
  bool (*runsAsRoot)() = nullptr;
  LocaleCharset (*localeCharset)() = nullptr;  // none: Plain (consoles take characters)
  void (*writeConsoleCharacters)(ConsoleStream stream, const std::u16string& text) = nullptr;
  void (*clearConsoleScreen)() = nullptr;
  bool (*listedAsOrdinary)(const std::string& hostPath) = nullptr;
  DriveState (*stateOfDrive)(const char* dosPath) = nullptr;
  bool (*removeLockFileIfAlone)(const std::string& path) = nullptr;
  CopyMade (*copyToNewName)(const std::string& path, const std::string& backup) = nullptr;
  bool (*flushDirectory)(const std::string& directory) = nullptr;  // none: moves are on disk when they return
  // An output's new file is given its rights after it is closed, by its
  // name (Windows, whose temporary file stays hidden until then), not
  // before its flush.
  bool rightsAfterClose = false;
  bool (*nameCanBeTakenAway)(const std::string& hostPath) = nullptr;
};
// Per host: its record, filled once.
const HostCapabilities& HostCapabilitiesOf();
