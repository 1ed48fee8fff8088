// Every message of a run about its sources and files goes through here: the
// complaints about faulty lines, the warnings of --warnings and the failures
// (a file not read or written, an unusable home directory). The console text
// of each is fixed; this module adds the "FILE:LINE: message" copy on
// standard error (--messages=gnu), holds warnings back until their source is
// done, keeps a quiet run quiet (no headings) and remembers whether anything
// was reported, which --check turns into its exit code.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "common/RunContext.h"
#include "platform/Platform.h"

// Starts the reports of a run: nothing reported yet, no warning waiting, and
// the options' message form and quietness.
void SetUpReports(const RunOptions& options);

// For a program whose standard output carries a file's content
// (velquist-dump): from this call on, every failure, caution and notice of
// the layer goes to standard error alone, as "<program>: <message>", and
// nothing of it onto standard output.
void ReportOnStandardErrorAs(const char* program);

// The complaints (and, as -W makes warnings count, the warnings) of the
// source being read: OpenInput begins a source's count. Under --strict a
// source with any keeps its old compiled files (the commit of its outputs
// leaves them as they are), so that a make rule fails again next time.
void BeginSourceReports();
bool StrictKeepsOldOutputs();

// What the run did, counted for the last line of --verbose and for
// --up-to-date: sources found (OpenInput notes each that is there, read or
// not), compiled files written, unchanged, kept under --strict, stale ones
// deleted, complaints, warnings and failures.
void NoteSourceFound();
std::size_t SourcesFound();
// "7 sources, 5 files written, 2 unchanged, 1 complaint" (in check mode
// "would be written", "would be deleted"): the sources and the files written
// always, the rest where there are any.
std::string RunSummary();
// --up-to-date: true once a file was named that a run would write or delete.
bool RunWouldChangeFiles();

// A compiler's heading ("\nProcessing Help File."); a quiet run prints none,
// and none is printed twice in a row.
void PrintHeading(const char* heading);

// How a complaint names its place on the console: the language and keyboard
// compilers give the line alone ("in line 4"), the others the line and the
// file ("in line 4 of X.RAN").
enum class PlaceForm { Line, LineOfFile };

// A faulty line of the source at path (the host's path, as InputName gives
// it), counted from 1: "\n  <problem> in line <n>[ of <file>]: <text>" on the
// console, where <file> is the last component of path (always named in a
// quiet run, which has no headings), and with --messages=gnu
// "<path>:<n>: <problem>: <text>" on standard error (control characters made
// visible, so the copy stays one line), after the copies of the source's
// warnings about earlier lines. A line feed at the end of text is left out.
void ComplainAboutLine(PlaceForm form, const char* path, long long line, const char* problem, const char* text);

// A warning about line of the source at path, held back until FlushWarnings:
// "\n  Warning in line <n> of <file>: <problem>: <text>" on the console, and
// "<path>:<n>: warning: <problem>: <text>" on standard error. An empty text
// leaves out its ": ". The compilers call it only when the run asks for
// warnings. Only the first kWarningsKept warnings of a source are kept; the
// rest are counted, and FlushWarnings says how many there were.
constexpr std::size_t kWarningsKept = 1000;
void WarnAboutLine(const char* path, long long line, const char* problem, const char* text);

// Prints the warnings held back, in the order of their lines (warnings of
// one line in the order they came), then for each source with warnings
// beyond those kept "\n  Warning: <file>: <n> more warnings not shown (...)".
// Each compiler calls it when it has read a source, so a source's warnings
// follow its complaints on the console; their standard error copies come in
// line order with the complaints' copies.
void FlushWarnings();

// A failure that is no fault of one line: "\n  <message>" on the console,
// "velquist: <message>" on standard error with --messages=gnu or when
// standard error is not the console's file, and the run marked as failed.
void ReportFailure(const char* format, ...) __attribute__((format(VELQUIST_PRINTF_FORMAT, 1, 2)));

// A notice that is no fault ("\n  <message>"), printed at once (in a quiet
// run as "velquist: <message>" on standard error) and never counted as
// reported: a run waiting for another one says so.
void ReportNotice(const char* format, ...) __attribute__((format(VELQUIST_PRINTF_FORMAT, 1, 2)));

// A caution that is no failure: "\n  <message>" on the console, shown in a
// quiet run as well, "velquist: <message>" on standard error with
// --messages=gnu; the run is not marked as failed. The recovery says with it
// that it passed over a file it does not trust.
void ReportCaution(const char* format, ...) __attribute__((format(VELQUIST_PRINTF_FORMAT, 1, 2)));

// --verbose: one line for a compiled file just committed to dosPath (or
// kStandardOutputPath), "\n  <file>: <contents>, <outcome>", where <file> is
// the last component of its name and <outcome> is "written", or "unchanged"
// when the commit left the file as it was (LastCommitUnchanged); in check
// mode "would be written" or "unchanged", as the run would find it. Never counted as
// reported; nothing without --verbose.
void ReportCompiledFile(const char* dosPath, const std::string& contents);
// --verbose: "\n  <file>: deleted" ("would be deleted" in check mode) for a
// stale compiled file removed.
void ReportDeletedFile(const std::string& hostPath);

// The messages of a run kept as records instead, for a program that shows
// them itself (velquist-lsp, as an editor's diagnostics): from
// KeepReports(true) on, every complaint, warning and failure is kept, in the
// order reported, and not printed, until TakeKeptReports hands them over.
// Only the first kReportsKept are kept, so that a source with a mistake on
// each of millions of lines needs no more memory than one with a thousand;
// KeptReportsDropped tells how many more there were. message is the one of
// the --messages=gnu line (a warning's without its "warning: ", control
// characters made visible); text is the source's text it shows, as it was
// read, after problem, what is wrong; line is 0 for what belongs to no line.
constexpr std::size_t kReportsKept = 1000;
struct KeptReport {
  std::string path;
  long long line = 0;
  bool warning = false;
  std::string message;
  std::string problem;
  std::string text;
};
void KeepReports(bool on);
std::vector<KeptReport> TakeKeptReports();
std::size_t KeptReportsDropped();

// True once a complaint, a warning or a failure has been printed in this run.
bool AnythingReported();

// The end of a run's reports: warnings still held back are printed, and a
// quiet run that printed anything ends its last line.
void EndReports();
