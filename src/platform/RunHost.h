// The host platform layer as the driver, velquist-dump and the tests use it
// besides what the compilers use (Platform.h, Complaints.h): the home
// directory's surroundings, the console, the run's status, check mode, one
// run at a time in a home, and the handling of interrupting signals.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Platform.h"

// ---------------------------------------------------------------------------
// Files around the home directory

// True when the two DOS paths name one existing file (on POSIX the same
// device and inode; on Windows the same file index of the same volume).
bool SameFile(const char* dosPathA, const char* dosPathB);

// What stands at a home directory (a DOS path ending in a backslash, not
// empty and on no drive): a directory, nothing, something that is no
// directory, or something that cannot be looked at.
enum class DirectoryState { Directory, Missing, NotDirectory, Unreachable };
DirectoryState StateOfDirectory(const char* dosPath);

// The value of an environment variable as DOS text (on Windows in the OEM
// code page), or null when it is not set. Valid until the next call.
const char* EnvironmentValue(const char* name);

// Whether the drive that a home directory begins with can be used. A home
// without a drive letter is always Usable; on POSIX a drive letter names a
// drive the system does not have (Absent); on Windows a drive that is not
// there is Absent, one that is there but cannot be reached (a removable drive
// without its medium, a network drive that is gone) NotReady.
enum class DriveState { Usable, Absent, NotReady };
DriveState HomeDriveState(const char* homeDirectory);

// ---------------------------------------------------------------------------
// Outputs the user names (-o FILE)

// What a name given for a compiled file leads to. The name is the user's
// spelling: it is never matched to a file of another letter case (the rule
// of a home's names), and a symbolic link is followed to the file it leads
// to, which is replaced atomically in its own directory (never the link).
// A device, a fifo or a socket is written straight, with no temporary file
// and no rename; standard output itself (/dev/stdout, a link to it) is the
// output of -o -.
enum class GivenOutputKind { File, Stream, StandardOutput };
struct GivenOutput {
  GivenOutputKind kind = GivenOutputKind::File;
  std::string dosPath;  // what CreateOutput is given for it
};
GivenOutput ResolveGivenOutput(const std::string& given);
// The names of the regular files in the directory of a DOS path ("" or a
// path ending in a backslash: its directory part is taken), for a
// suggestion; nothing, and nothing said, when it cannot be listed.
std::vector<std::string> NamesBeside(const char* dosPath);

// A further output name taken literally (the random text file beside a
// random index given with -o).
void TakeNameLiterally(const char* dosPath);

// ---------------------------------------------------------------------------
// Commits

// From here until the next FlushRenamedDirectories, CommitOutput and
// CommitOutputPair hold the outputs they are given instead of replacing
// each at once: each is written out, its name looked at and its write-back
// started, then it is held open (at most 1,024, and fewer where the limit of
// open files leaves fewer; a full batch is settled before the next output is
// held). Settling a batch flushes every held file to disk, then renames each
// over its name (the pairs under one intent record, with the fatal signals
// waiting), then the pairs' directory once. A commit then gives true for an
// output that is held; a failure that only its flush or rename meets is said
// when the batch is settled ("Cannot write <file>: <reason>", the old file
// staying), and its --verbose line is shown only once it is in place. The
// driver holds the outputs of each compiler step. On Windows nothing is held.
void HoldStepOutputs();

// Settles the outputs held (above) and ends holding; then flushes to disk
// each directory into which CommitOutput renamed outputs since the last
// call, once, so that a power failure cannot bring back an old name. The
// driver calls it after every compiler step: a step that writes thousands of
// files flushes their directory once, not once a file. For each output
// whose directory cannot be flushed: "\n  Cannot flush %s to disk", and the
// run marked as failed (the new file is in place). On Windows every rename
// is made durable by itself (write-through), and no directory is flushed.
void FlushRenamedDirectories();
// Settles the outputs held, without flushing their directories yet
// (FlushRenamedDirectories calls it first); holding ends.
void SettleHeldOutputs();

// A compiled file whose new bytes equal the old ones (same size, same
// content) is left as it is by CommitOutput and CommitOutputPair: no rename,
// no flush, its inode and time unchanged, so make and backups see no change;
// a pair only when both files are unchanged. This is true when the last of
// those commits left its file (or both) so, and in check mode when a commit
// would have left it so (the check keeps what it compiled, up to
// kCheckedBytesKept, to compare); false after any other commit.
bool LastCommitUnchanged();
// With on, an unchanged compiled file left as it is gets the time of now
// (its bytes and inode kept), so that make sees it newer than its source and
// up to date; where its time cannot be set it is replaced as a changed one
// would be. For the runs of source files given (a make rule's); a home run,
// and a run with --keep-time (ninja's restat), keep the old time.
void SetTouchUnchanged(bool on);
// True when the last of those commits kept the old file(s) because the
// source had complaints under --strict (StrictKeepsOldOutputs).
bool LastCommitKeptOld();

// ---------------------------------------------------------------------------
// Console

// Clears the screen when standard output is a terminal (a console on Windows).
void ConsoleClear();

// The character set of the console (--console): Automatic follows each
// stream and the locale (below); the others are the same on every stream.
// Exact is Automatic on a terminal and exactly the bytes in a pipe or a file,
// whatever the locale: for a program whose standard output is a file's
// content (velquist-dump), which a redirection must keep byte for byte.
enum class ConsoleCharset { Automatic, Cp437, Utf8, Ascii, Exact };
void SetConsoleCharset(ConsoleCharset charset);

// Formatted console output. The bytes are CP437 text. On POSIX, each stream
// follows the locale (the first of LC_ALL, LC_CTYPE and LANG that is set and
// not empty): with a UTF-8 locale, bytes 128 to 255 and the control
// characters other than line feed and tab are written as their CP437
// characters in UTF-8, to a terminal, a pipe or a file alike; in the C or
// POSIX locale (or none) a pipe or a file is given exactly the bytes; in any
// other locale, and on a terminal in the C locale, only printable ASCII,
// line feed and tab pass, the CP437 line-drawing characters become '-', '=',
// '|' or '+', and every other byte a '?'. On a terminal nothing is ever
// obeyed as a control. A Windows console of any code page is given the CP437
// characters as Unicode, a Windows pipe or file exactly the bytes.
// --console=utf-8 or ascii gives every stream that form; cp437 gives a pipe
// or a file exactly the bytes and a terminal the bytes without their control
// characters.
void ConsolePrint(const char* format, ...) __attribute__((format(VELQUIST_PRINTF_FORMAT, 1, 2)));
void ConsoleFlush();

// True when standard output is a terminal (a console on Windows) that
// ConsolePrint shows its text on, not a file or a pipe, and no test captures it.
bool ConsoleIsTerminal();

// Unicode text, in UTF-8 and without NUL bytes, on standard output: exactly
// its bytes when standard output is no terminal (and into a test's capture);
// on a terminal with a UTF-8 locale, and on a Windows console of any code
// page, as its characters; on a terminal of any other locale only printable
// ASCII, line feed and tab, every other character a '?'. Control characters
// (C0 and C1) and bytes that are no UTF-8 are shown as '?', never obeyed.
void ConsolePrintUnicode(const std::string& text);

// From this call on, everything the console prints goes to standard error
// (velquist -o -, where standard output carries a compiled file).
void ConsoleOnStandardError();
// True when standard output is a terminal or a console.
bool StandardOutputIsTerminal();

// One line on standard error (the line feed is added), shown on a terminal as
// ConsolePrint shows its text. Standard output is flushed first; when both
// streams are one file and the console's last line is open, the line starts
// on a line of its own.
void ConsoleErrorLine(const std::string& line);

// Ends the console's last line with a line feed, unless it is ended already.
void ConsoleEndLine();

// Tests capture the console: between Begin and End every byte goes into a
// string instead of standard output, and every line for standard error into
// a second string, which ConsoleCapturedErrors gives after End.
void ConsoleCaptureBegin();
std::string ConsoleCaptureEnd();
std::string ConsoleCapturedErrors();

// ---------------------------------------------------------------------------
// Run status (MarkRunFailed is in Platform.h)

// Whether MarkRunFailed was called in this run.
bool RunFailed();
// Starts a new run: not failed, and no output written yet.
void ResetRunStatus();

// After this call nothing is found, opened or created any more (the home
// directory cannot be reached); used when the home directory is unusable.
void SetFilesUnreachable(bool unreachable);

// Check mode: sources are read as usual, but every output is compiled into
// nowhere (no temporary file, no rename; its position still counts the bytes
// written) and DeleteFile and DeleteMatching delete nothing.
void SetCheckMode(bool on);

// A source that an editor holds and has not saved, checked as it stands
// (velquist-lsp): from BeginMemorySource until EndMemorySource, OpenInput of
// exactly dosPath reads the size bytes at bytes (which must stay valid till
// then) in place of any file, and every output is compiled into nowhere
// without a look at the file system: nothing is read but those bytes and
// nothing is written, whatever check mode says. InputName gives dosPath.
// With outputsNowhere false (a source read from standard input, velquist -)
// the outputs are written as usual.
void BeginMemorySource(const char* dosPath, const char* bytes, std::size_t size, bool outputsNowhere = true);
// Reads all of standard input into bytes; false when a read fails, after
// "Cannot read standard input: <reason>" (the run marked as failed).
bool ReadStandardInput(std::string& bytes);
void EndMemorySource();

// ---------------------------------------------------------------------------
// One run at a time, and what runs that died left behind

// How long a run waits for another run in the same home directory to end.
constexpr int kHomeLockWaitSeconds = 60;

// Begins the run's use of its home directory (the DOS path the driver keeps):
// takes an advisory lock on the directory itself for the whole run, exclusive,
// or shared for a run that writes nothing (two of those may run together).
// When another run holds it, prints "\n  Another run of Velquist is using %s;
// waiting up to %d seconds for it to end" once and waits; when the lock is
// still taken after waitSeconds, prints "\n  The other run still uses %s
// after %d seconds: nothing is compiled", marks the run as failed, makes
// every file unreachable and returns false. A run that writes and cannot
// open its home for the lock, or whose lock fails for another reason than a
// file system without locks (where the run goes on unlocked and recovers
// nothing), prints "\n  Cannot lock %s: <reason>; nothing is compiled" and
// fails the same way. With the exclusive lock it then
// completes or undoes a pair replacement that a killed run left half done
// and removes the temporary files of runs that died (any it finds: no live
// run can hold one). Nothing happens when files are unreachable already.
bool BeginHomeRun(const char* dosHome, bool shared, int waitSeconds = kHomeLockWaitSeconds);
// Holds a directory that the run reads from but does not write into (the
// directory of a source given, when its output goes elsewhere), as
// BeginHomeRun holds the directory it locks, until EndHomeRun.
void HoldReadDirectory(const char* dosDirectory);
// Releases the lock and the directories held (the end of the process
// releases them as well).
void EndHomeRun();

// Called once at the start of the program: SIGXFSZ is ignored, so a write
// past a file-size limit fails and is reported as "Cannot write"; SIGPIPE is
// ignored, so a console pipe whose reader is gone ends the console alone and
// the run goes on; on SIGINT, SIGTERM and SIGHUP the temporary files of the
// outputs being written are removed, then the process dies by the same
// signal. A signal
// the program was started to ignore stays ignored. While a pair of outputs
// is being replaced these signals wait until it is done.
void InstallSignalHandling();
// Called at the start of a compiling run: when memory runs out anywhere,
// the run's temporary files are removed, "Not enough memory" is reported
// and the process ends with exit status 1 (MemoryFailure.cpp), never with an
// abort.
void EndRunWhenMemoryRunsOut();
