// The host platform layer: the DOS file and console services the compilers
// expect, mapped onto the host. Compilers name files the DOS way (backslash
// paths built by HomePath, 8.3 patterns such as "*.CHS"); this layer turns
// them into host paths at the moment a file is opened, searched or deleted,
// and the compilers never call the host themselves.
//
// This header is what the compilers use, with the reports of Complaints.h;
// what the driver, velquist-dump and the tests use besides (the console, the
// run's status, check mode, the home lock, the signals) is RunHost.h. Below
// both, the layer is written once above a small set of host primitives
// (HostContract.h) that platform/posix/ and platform/windows/ implement;
// the build takes the one of its host.
//
// Host rules, in short:
//  - a backslash is a directory separator. On POSIX a path that begins with a
//    drive letter and a colon names a drive this host does not have, and
//    nothing is ever found there; on Windows the path is the system's own,
//    drive letters and all, with its names in the OEM code page;
//  - the last component of a path is resolved without regard to letter case:
//    on POSIX the entry with exactly that name, else the first entry (in
//    search order) equal to it ignoring ASCII case that this run has not
//    written itself, else the name as given (a new file); on Windows the
//    entry the system's own matching finds, spelt as it is stored;
//  - outputs are written to a hidden temporary file beside their name and
//    renamed over it only when complete, so a failed write never leaves a
//    broken file behind; two outputs that belong together are replaced both
//    or neither, even across a kill;
//  - in check mode (--check) nothing is written, replaced or deleted: an
//    output is compiled into nowhere, and deleting succeeds without deleting;
//  - one run at a time works in a home directory (BeginHomeRun).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/DosPaths.h"

// ---------------------------------------------------------------------------
// Paths and directory search

// Host path of a DOS path, as complaints name it: the last component resolved
// without regard to case (on POSIX backslashes become slashes). Empty when the
// path cannot be reached on this host (on POSIX, a path on a drive).
std::string HostPath(const char* dosPath);

// The regular, not hidden files (names not beginning with a dot, nor holding
// a backslash, which no DOS path can spell; on Windows also no file with the
// hidden or system attribute, nor one whose name the OEM code page cannot
// spell) whose extension matches the pattern's "*.EXT" without regard to
// case, in the directory part of dosPattern. Yields file
// names alone (the host's own spelling), in ascending order of the name with
// a-z folded to A-Z, then the raw name. Only patterns of the form
// <directory>*.<EXT> are supported.
// A matching entry that cannot be looked at (on POSIX, its stat fails with
// anything but "no such file") is no file found: "\n  Cannot read <path>:
// <reason>", the run marked as failed, and its name added to unreadable when
// given, so that the caller knows a file of that name may be there. A
// directory that is there but cannot be listed yields nothing:
// "\n  Cannot read <directory>: <reason>" once in a run, and the run marked
// as failed.
std::vector<std::string> FindFiles(const char* dosPattern, std::vector<std::string>* unreadable = nullptr);

// The sources of the compiler step under way, as FindFiles yielded them
// (bare names in the home). While they are set, resolving a name without
// regard to case never takes an entry of another spelling whose base (the
// name before its last dot) one of them spells exactly, unless the wanted
// name has that very base: that file belongs to that source, and taking it
// would let two sources share one output (case twins such as z9.RAN and
// Z9.ran on a host whose names differ in case). Each step that compiles a
// set of sources sets them first and clears them (an empty list) when done.
// Windows resolves names by the system's own matching, and ignores them.
// The names of more (the sources that could not be read) are the step's too.
void SetStepSources(const std::vector<std::string>& names, const std::vector<std::string>& more = {});

// Deletes every file that FindFiles(dosPattern) yields (a symbolic link is
// removed as a link). Complains "\n  Cannot delete %s" for each one that
// cannot be removed and marks the run as failed. Returns how many were deleted.
int DeleteMatching(const char* dosPattern);

// Deletes one file (a symbolic link as a link); a file that is not there is
// no fault. Complains "\n  Cannot delete %s" and marks the run as failed when
// it cannot be removed. True when the file is gone.
bool DeleteFile(const char* dosPath);


// ---------------------------------------------------------------------------
// Input streams

enum class InputMode {
  Binary,  // raw bytes
  Text,    // DOS text: every CR byte dropped, a Ctrl-Z byte ends the file
};

struct InputFile;  // opaque

// Opens a source. A missing file gives null silently. A file that exists but
// cannot be read (no permission, a directory, ...) gives null with the
// complaint "\n  Cannot read %s" and marks the run as failed.
InputFile* OpenInput(const char* dosPath, InputMode mode);

// Reads one line into buffer, with the semantics of a fixed buffer: at most
// size-1 bytes, the line feed included when it fits, then a terminator. A
// longer line is delivered in pieces. Returns the number of bytes stored
// (NUL bytes of the source included), 0 at the end of the file.
std::size_t ReadLine(InputFile* file, char* buffer, std::size_t size);

// Reads one line piece as ReadLine does, without copying it where it can:
// *line points at its bytes in the stream's own buffer, valid until the next
// read of the file, or, for a piece that the buffer does not hold whole or
// that is not delivered as stored (a CR dropped, a Ctrl-Z), at scratch (of
// size bytes), where it was copied. No terminator is added in place. Returns
// its length, 0 at the end; *beforeNul gets the number of its bytes before
// its first NUL byte (its length when it has none).
std::size_t ReadLineInPlace(InputFile* file, char* scratch, std::size_t size, const char** line,
                            std::size_t* beforeNul);

// Reads up to size bytes; returns how many were read (0 at the end).
std::size_t ReadBytes(InputFile* file, void* buffer, std::size_t size);

// Back to the first byte of the file.
void RewindInput(InputFile* file);

// True once a read failed for another reason than the end of the file. A
// compiler that sees it complains with ReportUnreadable and discards its output.
bool InputFailed(const InputFile* file);

// The host path the file was opened under, for complaints.
const char* InputName(const InputFile* file);

void CloseInput(InputFile* file);

// "\n  Cannot read %s" for the file, and the run marked as failed.
void ReportUnreadable(const InputFile* file);

// ---------------------------------------------------------------------------
// Output streams (atomic)

enum class OutputMode {
  Binary,  // raw bytes
  Text,    // DOS text: every line feed stored as CR LF
};

struct OutputFile;  // opaque

// The output name that stands for standard output (velquist -o -): no DOS
// path is a lone '|'. Its bytes go straight to standard output, nothing is
// renamed, and in check mode nothing is written.
constexpr char kStandardOutputPath[] = "|";
// An output name of '|' followed by a host path stands for a device, a fifo
// or a socket that -o named (ResolveGivenOutput): its bytes go straight to
// it, as to standard output.

// Starts a new output that will replace dosPath: a temporary file created
// exclusively in the same directory, hidden from every directory search. On
// failure complains "\n  Cannot write %s: <reason>", marks the run as failed
// and gives null; the existing file stays as it was. In check mode no file is
// made, but what the commit would meet is foreseen: a name held by a
// directory or another file that is neither regular nor a link, or a
// directory that cannot be written, is the same failure.
OutputFile* CreateOutput(const char* dosPath, OutputMode mode);

// Appends bytes (in text mode, each line feed becomes CR LF). A failing write
// is remembered and reported by CommitOutput.
void WriteBytes(OutputFile* file, const void* data, std::size_t size);
void WriteText(OutputFile* file, const char* text);

// Number of bytes stored so far from the start of the file (CR bytes that
// text mode adds included) at the current position. 64 bits: a caller whose
// format holds 32-bit offsets checks that they fit.
std::uint64_t OutputPosition(const OutputFile* file);

// Moves the write position back to the first byte; later writes overwrite.
void RewindOutput(OutputFile* file);

// Flushes the output to disk and renames it over its name; its directory is
// flushed by the next FlushRenamedDirectories. A regular file that is
// replaced passes on its permission bits (0777 only) and, when root runs, its
// owner and group; a symbolic link or no file gives the usual mode, 0666 less
// the umask. On any failure before the
// rename the temporary file is removed, the old file stays, "\n  Cannot write
// %s" is printed and the run marked as failed; returns false then. The
// handle is gone afterwards.
bool CommitOutput(OutputFile* file);

// Commits two outputs of one directory that are of use only together (a
// random text file and the index that points into it): either both old files
// stay or both new ones replace them, whatever fails and even when the
// process is killed at any moment. Both are written out and flushed to disk
// first; then, under an intent record, the first is renamed into place, then
// the second; when the second rename fails, the first is undone. A run killed
// midway leaves the record, and the next run in that home completes or
// undoes the replacement before it compiles (BeginHomeRun). On failure each
// output that failed draws "\n  Cannot write %s" (the first when the pair
// could not be begun), no temporary file stays and the run is marked as
// failed; returns false then. Both handles are gone afterwards.
bool CommitOutputPair(OutputFile* first, OutputFile* second);

// Removes the temporary file without touching the old file. The handle is
// gone afterwards. Null is allowed.
void DiscardOutput(OutputFile* file);

// ---------------------------------------------------------------------------
// Console names

// The printf format of the MinGW runtime or of the host (for the reports of
// Complaints.h and the console of RunHost.h).
#if defined(__MINGW32__)
#define VELQUIST_PRINTF_FORMAT __MINGW_PRINTF_FORMAT  // the C99 printf of the MinGW runtime
#else
#define VELQUIST_PRINTF_FORMAT printf
#endif

// A file name as complaints print it on the console: unless standard output
// is given exactly the bytes, its control characters (0 to 31 and 127) made
// visible as \n, \t, \r or \xHH, so a name can never break or forge a
// console line (a backslash is a separator here, so no name holds one of
// its own); otherwise the name unchanged.
std::string VisibleName(const std::string& name);
// The same wherever the text goes: for the one-line "FILE:LINE: message"
// copies on standard error, which a name holding a line feed would break.
std::string ControlsMadeVisible(const std::string& name);

// ---------------------------------------------------------------------------
// Run status

// Marks the run as failed (an output not written, a source not read); the
// program then exits with 1 instead of 0.
void MarkRunFailed();

// ---------------------------------------------------------------------------
// Stretches of a source copied into an output by the system

// True when AppendSourceRange can serve the output: a compiled file or
// standard output, not a check's output (whose bytes are kept in memory).
bool OutputTakesSourceRanges(const OutputFile* file);

// Appends size bytes of the source, from offset on, to a binary output, as
// the host copies them from file to file: they need not be read into the
// process again. The source's read position is undefined afterwards. A
// failing write is remembered and reported by CommitOutput, a failing read
// by InputFailed. False when the source no longer holds those bytes (it was
// cut short since it was read) or could not be read.
bool AppendSourceRange(OutputFile* file, InputFile* source, std::uint64_t offset, std::uint64_t size);

// The size of a source and the times of its last change as the host keeps
// them, so that a compiler that copies a source's bytes after it has read
// them can tell whether the file was written in between.
struct InputStamp {
  bool known = false;
  std::uint64_t size = 0;
  std::int64_t modified = 0;
  std::int64_t changed = 0;
};
// A look at the source that fails marks it failed, with the reason.
InputStamp StampOfInput(InputFile* file);
// Both stamps known and alike.
bool SameStamp(const InputStamp& a, const InputStamp& b);

// An output to standard output holds its bytes until the compile copies a
// source's stretch into it (above), so that a compile that fails early sends
// nothing; from this call on its bytes go out as they are written, for a
// compiler that writes much before its first stretch (the help index) and
// will not rewind the output. Nothing for any other output.
void SendOutputAsWritten(OutputFile* file);

// ---------------------------------------------------------------------------
// Scratch files

// Bytes that a compiler sets aside while it reads a source and reads back
// once the source is read, so that what grows with the source is not held
// in memory: a file without a name in the system's place for temporary
// files, gone when closed or when the process ends. Written in turn, read
// back at any offset. Null when none can be made (the compiler then holds
// the bytes itself); nothing is reported.
struct ScratchFile;
ScratchFile* OpenScratchFile();
// Appends the bytes; false when the write failed.
bool WriteScratch(ScratchFile* file, const void* data, std::size_t size);
// Reads size bytes written before, at offset; false when they cannot be
// read whole.
bool ReadScratch(ScratchFile* file, std::uint64_t offset, void* data, std::size_t size);
// Why the last write or read failed: the system's reason.
std::string ScratchFailureReason(const ScratchFile* file);
void CloseScratchFile(ScratchFile* file);  // null allowed

// ---------------------------------------------------------------------------
// Large outputs

// Starts putting on disk what the output has written so far, without
// waiting: a compiler that writes a large file calls it every few megabytes
// (kWriteBackStride), so that the disk works while the rest is compiled and
// the flush of the commit has less left to wait for. Nothing for standard
// output, in check mode or after a failed write; it changes no promise.
void StartWriteBack(OutputFile* file);
constexpr std::uint64_t kWriteBackStride = 8 * 1024 * 1024;

// ---------------------------------------------------------------------------
// Input lines in bulk

// Lines read in bulk where they stand: the bytes from the reading position
// on that ReadLineInPlace would deliver as they are stored, up to the first
// that it would not (a CR that text mode drops, a Ctrl-Z) or that ends a
// line's text (a NUL byte), or to the end of the stream's buffer, which is
// filled first when it is used up. Null, with nothing read, at the end of
// the file or when the next byte is such a byte. The caller takes whole
// lines of at most the piece size from the front itself, and passes what it
// took with PassInPlace; the bytes stay valid until the next read.
const char* BytesInPlace(InputFile* file, std::size_t* size);
void PassInPlace(InputFile* file, std::size_t size);

// ---------------------------------------------------------------------------
// Output formatted by the compiler

// Appends bytes exactly as they are to be stored, in text mode too (the
// caller has put a CR before each line feed itself): for a compiler that
// gathers a large block of short lines and hands it over in one piece,
// since the system stores a large write at a smaller cost a byte. A block
// of a buffer's size or more goes straight to the file.
void WriteStoredBytes(OutputFile* file, const void* data, std::size_t size);
