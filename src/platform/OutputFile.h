// Internal to the host layer: an output being written. Its creation, its
// buffer and the writing of its bytes (OutputStreams.cpp, OutputWriting.cpp)
// are the same on every host, and so are an output of check mode, which goes
// nowhere, and the commit (OutputCommit.cpp); each host gives the steps where
// its rules differ (below) and the primitives of HostContract.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/AlignedBuffers.h"
#include "platform/HostFiles.h"
#include "platform/Platform.h"

constexpr std::size_t kOutputBufferSize = 64 * 1024;
// What a check keeps of an output to compare it with the compiled file it
// would replace; a larger output is told "would be written" unseen.
constexpr std::size_t kCheckedBytesKept = 64 * 1024 * 1024;

struct OutputFile {
  HostFile host = kNoHostFile;  // the temporary file
  OutputMode mode = OutputMode::Binary;
  std::string finalPath;
  std::string tempPath;
  // Not cleared when the output is created: only ever filled by writes.
  AlignedBuffer buffer{NewAlignedBuffer(kOutputBufferSize)};
  std::size_t buffered = 0;    // bytes in the buffer
  std::uint64_t position = 0;  // bytes stored before the buffer's first byte
  std::uint64_t extent = 0;    // bytes in the temporary file (a rewind keeps them)
  bool failed = false;
  std::string reason;  // the system's, of the first failure
  bool nowhere = false;  // check mode: no file; position counts what would be stored
  bool toStandardOutput = false;  // -o -: host is standard output, nothing to rename
  // Not made yet: every byte so far is the old file's at the same place
  // (compared as it is produced), so an unchanged output makes no file at
  // all. The temporary file is made beside the name (in directory) the
  // moment a byte differs, or at the commit when the sizes differ.
  bool deferred = false;
  // Made with the mode of a new file (its name known to be free), so that
  // none is set at the commit while the name is still known free.
  bool modeGiven = false;
  std::string directory;
  std::uint64_t oldSize = 0;   // of the old file, as looked at when the output began
  HostFile old = kNoHostFile;  // the old file, opened when first compared
  bool closeStream = false;       // -o naming a device, fifo or socket: host is it, closed at the commit
  // -o -: the bytes, kept until the commit, since a format may rewind to
  // fill in what comes first and a pipe cannot; or, once the help file's
  // one reading has its index and appends the first range of its source
  // (StartStreaming), sent out, and every later byte straight after them.
  // In check mode the bytes too, up to kCheckedBytesKept, so that the
  // commit can tell whether the compiled file would change.
  std::string memory;
  bool streaming = false;
  bool memoryGaveUp = false;  // check mode: more than kCheckedBytesKept, not kept
};

// "\n  Cannot write %s: <reason>" for name (without ": " when the reason is
// empty), and the run marked as failed. The reason is by default the
// system's for the call just made.
void ComplainUnwritable(const std::string& name, const std::string& reason = SystemFailureReason());

// The reason of an output's failure: the one its writing met first, else
// the system's for the call just made.
std::string FailureReasonOf(const OutputFile* file);

// Writes the buffered bytes to the temporary file; a failure is remembered.
void FlushOutput(OutputFile* file);
// An output to standard output (or a stream -o named) that will not be
// rewound: what it holds goes out now (the console flushed first), and
// every later byte goes straight out, so that its memory stays small
// however large it is.
void StartStreaming(OutputFile* file);

// The commit of an output of check mode (no file at all): its name counts
// as written in this run, so later names resolve as they would after a real
// commit. The handle is gone.
void CommitNowhere(OutputFile* file);

// The temporary file closed when it is still open, removed and forgotten,
// quietly (OutputStreams.cpp); a deferred output's old file closed.
void RemoveTemporary(OutputFile* file);
// Makes the temporary file of a deferred output (OutputStreams.cpp), with
// the old file's bytes that were counted as written so far, its position
// where the output's is; false on a failure, which the output then keeps
// (failed, with the reason). Nothing to do for an output that is not
// deferred.
bool MakeTemporaryNow(OutputFile* file);
// For a deferred output: whether the size bytes at data, at the output's
// position, are those of its old file there (UnchangedOutput.cpp).
bool StillTheOldBytes(OutputFile* file, const char* data, std::size_t size);
// Whether the output may come out unchanged: true, with the output
// deferred, when a regular file stands at its name that a replacement would
// give the same owner and mode (UnchangedOutput.cpp).
bool MayComeOutUnchanged(OutputFile* file);

// Shared (NameFacts.cpp): false, with the reason in file->reason, when the
// output's name cannot be replaced at all (a directory, or another file that
// is neither regular nor a link; on Windows also a read-only file or one
// another program holds): asked of both outputs of a pair before either is
// moved.
bool NameCanBeReplaced(OutputFile* file);
// For check mode: what a commit to hostPath would meet. Empty when nothing
// is in the way, else the reason it would fail.
std::string ForeseenWriteFailure(const std::string& hostPath);

// An output whose new bytes are exactly those of the compiled file at its
// name is not committed (UnchangedOutput.cpp). The old file stays as it is
// (its inode, its time, its links), so make and backups see no change, and
// no flush or rename is spent on it; the temporary file goes. A pair is left
// so only when both of its files are unchanged.
// With the output complete (no failed write), compares its temporary file
// with the file at its name; when they are the same, removes the temporary
// file, notes the name as written in this run and gives true: the handle is
// then only to be deleted. False, with nothing changed, in check mode, when
// anything differs and when anything of the comparison fails: the output is
// then committed as usual. Each commit calls it (or the pair's form) first,
// which is what LastCommitUnchanged reports.
bool LeaveUnchangedOutput(OutputFile* file);
bool LeaveUnchangedPair(OutputFile* first, OutputFile* second);
