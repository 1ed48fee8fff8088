// The main flow of the program: the command line, then for a run the
// banner, set-up, the six compiler steps in their fixed order (or the source
// files given, in the same order), "Finished!", release, and the exit code.
#include "driver/Driver.h"

#include <algorithm>
#include <cstring>

#include "chartables/CharTables.h"
#include "common/Kinds.h"
#include "common/Registry.h"
#include "driver/Options.h"
#include "driver/SourceOperands.h"
#include "help/HelpFile.h"
#include "keyboard/Keyboard.h"
#include "language/Language.h"
#include "report/Complaints.h"
#include "platform/RunHost.h"
#include "random/RandomSystem.h"

char HomeDirectory[kHomeDirectorySize];
const char* WorkingTextTable[kTextTableSize];
const char** WorkingTexts = WorkingTextTable;

namespace {

RunContext currentRun;

// What the driver runs for each kind: its compiler step of a home run and its
// entry for one source file given.
struct KindStep {
  FileKind kind;
  void (*compileHome)(const RunContext& run);
  void (*compileFile)(const RunContext& run, const char* sourcePath, const char* outputPath);
};

// In the order of the kinds, which is the order of the steps of a run.
constexpr KindStep kKindSteps[] = {
    {FileKind::Charset, CompileCharsetTables, CompileCharsetFile},
    {FileKind::Escape, CompileEscapeTables, CompileEscapeFile},
    {FileKind::Language, CompileLanguage, CompileLanguageFile},
    {FileKind::Keyboard, CompileKeyboard, CompileKeyboardFile},
    {FileKind::Random, CompileRandomSystem, CompileRandomFile},
    {FileKind::Help, CompileHelpFile, CompileHelpFileAt},
};

constexpr bool EveryKindHasItsStep() {
  if (sizeof kKindSteps / sizeof kKindSteps[0] != kKindCount) return false;
  for (std::size_t i = 0; i < kKindCount; ++i)
    if (kKindSteps[i].kind != kKinds[i].kind) return false;
  return true;
}
static_assert(EveryKindHasItsStep(), "kKindSteps has one step for each kind, in the order of kKinds");

const KindStep& StepOf(FileKind kind) { return kKindSteps[static_cast<std::size_t>(kind)]; }

}  // namespace

const RunContext& CurrentRun() { return currentRun; }

bool ComputeHomeDirectory(const char* value, char* out, std::size_t size) {
  if (size == 0) return false;
  out[0] = '\0';
  if (value == nullptr || *value == '\0') return true;
  std::size_t length = std::strlen(value);
  bool endsInSeparator = value[length - 1] == '\\' || value[length - 1] == '/';
  std::size_t needed = length + (endsInSeparator ? 0 : 1) + 1;
  if (needed > size) return false;
  std::memcpy(out, value, length + 1);
  AddBackslash(out);
  return true;
}

static void PrintBanner() {
  ConsolePrint("\nVelquist " VELQUIST_VERSION " - Marlix Files Compiler.\n");
  char rule[80];
  std::memset(rule, 0xC4, 79);
  rule[79] = '\0';
  ConsolePrint("%s\n", rule);
}

// What is wrong with the home directory set in HomeDirectory (on no drive),
// or null when it can be used.
static const char* HomeDirectoryFault() {
  if (HomeDirectory[0] == '\0') return nullptr;  // the current directory
  switch (StateOfDirectory(HomeDirectory)) {
    case DirectoryState::Directory: return nullptr;
    case DirectoryState::Missing: return "does not exist";
    case DirectoryState::NotDirectory: return "is not a directory";
    case DirectoryState::Unreachable: break;
  }
  return "cannot be reached";
}

void SetUpRun(const char* homeValue, const RunOptions& options, HomeOrigin origin) {
  currentRun = RunContext{HomeDirectory, WorkingTextTable, options};
  SetUpReports(options);
  SetCheckMode(options.check);
  std::copy(DefaultTextTable, DefaultTextTable + kTextTableSize, WorkingTextTable);
  WorkingTexts = WorkingTextTable;
  AllocRegistry(RegInit);
  SetFilesUnreachable(false);
  const char* fault = nullptr;
  if (!ComputeHomeDirectory(homeValue, HomeDirectory, sizeof HomeDirectory)) {
    ReportFailure("The home directory %s is too long (at most %zu characters): no files are read or written.",
                  origin == HomeOrigin::Marlix ? "in MARLIX" : "argument", sizeof HomeDirectory - 2);
    SetFilesUnreachable(true);
  } else if (DriveState drive = HomeDriveState(HomeDirectory); drive != DriveState::Usable) {
    // Named as it was given (C:\MAIL, not the C:\MAIL\ it became).
    ReportFailure("The home directory %s is on drive %.2s, which %s: no files are read or written.",
                  VisibleName(homeValue).c_str(), HomeDirectory,
                  drive == DriveState::Absent ? "this system does not have" : "is not ready");
    SetFilesUnreachable(true);
  } else if ((fault = HomeDirectoryFault()) != nullptr) {
    // A mistyped home is the commonest mistake: it must not pass for a run
    // that found nothing to compile.
    ReportFailure("The home directory %s %s: no files are read or written.", VisibleName(homeValue).c_str(), fault);
    SetFilesUnreachable(true);
  }
}

void ReleaseRun() {
  AllocRegistry(RegFreeAll);
  // The stored texts are gone: the table must not point at them any more.
  std::copy(DefaultTextTable, DefaultTextTable + kTextTableSize, WorkingTextTable);
}

namespace {

// The home directory as the message about it names it.
std::string ShownHome() {
  return HomeDirectory[0] == '\0' ? std::string("the current directory") : HostPath(HomeDirectory);
}

// The beginning of every run's console: the screen cleared and the banner,
// unless the run is quiet (or its console goes to standard error).
void BeginConsole(const RunOptions& options, bool onStandardError) {
  if (options.quiet) return;
  if (!onStandardError) ConsoleClear();
  PrintBanner();
}

// The end of every run: the reports ended, "Finished!" (and for a check the
// line that says nothing was written), the release, and the exit status.
int EndRun(const RunOptions& options, bool homeRunNotBare = false) {
  // Outside the bare run, a home run that found nothing to compile says so:
  // a mistyped home must not pass for a home with nothing to do.
  if (homeRunNotBare && SourcesFound() == 0 && !RunFailed()) {
    ReportCaution("No source found in %s", VisibleName(ShownHome()).c_str());
    if (options.strict) MarkRunFailed();
  }
  if (options.verbose) ConsolePrint("\n  %s", RunSummary().c_str());
  EndReports();
  if (!options.quiet) {
    ConsolePrint("\n\nFinished!\n");
    if (options.check) ConsolePrint("Checked only: nothing was written, replaced or deleted.\n");
  }
  ReleaseRun();
  EndHomeRun();
  ConsoleFlush();
  // --up-to-date asks whether a run would change a file; its complaints
  // count only under --strict.
  const bool reportsFail = options.upToDate ? options.strict : options.check || options.strict;
  const bool failed = RunFailed() || (reportsFail && AnythingReported()) || (options.upToDate && RunWouldChangeFiles());
  return failed ? 1 : 0;
}

// One run of the six compiler steps with the command line's options and home.
int CompileHome(const CommandLine& line) {
  const RunOptions& options = line.options;
  InstallSignalHandling();
  EndRunWhenMemoryRunsOut();
  BeginConsole(options, false);
  if (line.homeGiven) {
    SetUpRun(line.home.c_str(), options, HomeOrigin::Argument);
  } else {
    SetUpRun(EnvironmentValue("MARLIX"), options, HomeOrigin::Marlix);
  }
  const RunContext& run = CurrentRun();
  BeginHomeRun(run.homeDirectory, run.options.check);
  for (const KindStep& step : kKindSteps) {
    HoldStepOutputs();
    step.compileHome(run);
    FlushRenamedDirectories();
  }
  return EndRun(options, !line.bare);
}

// The directory a path is in, as a home is given ("" for a bare name).
std::string DirectoryOfDosPath(const std::string& dosPath) {
  const PathParts parts = SplitPath(dosPath.c_str());
  return parts.drive + parts.directory;
}

// The directory a source's outputs go to is locked for the source, as a
// home is, and its journal settled there first: two runs that write into
// one directory wait for each other. The source's own directory, where it
// is another, is only read from, and held as well.
void BeginSourceRun(const PlannedSource& source, const RunOptions& options) {
  const std::string sourceDirectory = DirectoryOfDosPath(source.dosPath);
  const bool toStandardOutput = source.output == kStandardOutputPath;
  const std::string outputDirectory = toStandardOutput ? sourceDirectory : DirectoryOfDosPath(source.output);
  BeginHomeRun(outputDirectory.c_str(), options.check);
  if (outputDirectory != sourceDirectory) HoldReadDirectory(sourceDirectory.c_str());
}

// Standard input read whole and served as the source named
// kStandardInputName (as msgfmt - reads it); false after the failure.
bool ServeStandardInput() {
  static std::string bytes;
  if (!ReadStandardInput(bytes)) return false;
  BeginMemorySource(kStandardInputName, bytes.data(), bytes.size(), false);
  return true;
}

// A run of the source files given: each compiled alone, in the order of the
// steps, in the directory its outputs go to (locked for it, as a home is).
int CompileSources(const CommandLine& line, const std::vector<PlannedSource>& sources) {
  const RunOptions& options = line.options;
  InstallSignalHandling();
  EndRunWhenMemoryRunsOut();
  const bool toStandardOutput = sources.size() == 1 && sources.front().output == kStandardOutputPath;
  if (toStandardOutput) ConsoleOnStandardError();
  BeginConsole(options, toStandardOutput);
  SetUpRun(nullptr, options);
  if (toStandardOutput && StandardOutputIsTerminal() && !options.check) {
    ReportFailure("Standard output is a terminal: a compiled file is not written there");
    return EndRun(options);
  }
  // A make rule's compiled file must be newer than its source once made,
  // even where its bytes did not change.
  SetTouchUnchanged(!line.keepTime);
  for (const PlannedSource& source : sources) {
    // Each source starts from the default texts, as a run does.
    ReleaseRun();
    AllocRegistry(RegInit);
    SetFilesUnreachable(false);
    BeginSourceRun(source, options);
    const bool fromStandardInput = source.dosPath == kStandardInputName;
    if (fromStandardInput && !ServeStandardInput()) break;
    StepOf(source.kind->kind).compileFile(CurrentRun(), source.dosPath.c_str(), source.output.c_str());
    if (fromStandardInput) EndMemorySource();
    FlushRenamedDirectories();
    EndHomeRun();
  }
  return EndRun(options);
}

}  // namespace

namespace {

// The two lines of a usage error on standard error, and its exit status. An
// operand in the error may hold anything: the line stays one line.
int UsageError(const std::string& error) {
  ConsoleErrorLine(ControlsMadeVisible(UsageErrorLine(error)));
  ConsoleErrorLine(TryHelpLine());
  return 2;
}

// A run: of the home, or of the source files the operands name.
int Run(const CommandLine& line) {
  SetConsoleCharset(line.console);
  std::vector<PlannedSource> sources;
  const std::string error = PlanSources(line, sources);
  if (!error.empty()) return UsageError(error);
  return sources.empty() ? CompileHome(line) : CompileSources(line, sources);
}

}  // namespace

int RunVelquist(int argc, char* argv[]) {
  const CommandLine line = ParseCommandLine(argc, argv);
  switch (line.action) {
    case CommandAction::Help:
      ConsolePrint("%s", HelpText());
      break;
    case CommandAction::Version:
      ConsolePrint("%s", VersionText());
      break;
    case CommandAction::UsageError:
      return UsageError(line.error);
    case CommandAction::Run:
      return Run(line);
  }
  ConsoleFlush();
  return 0;
}
