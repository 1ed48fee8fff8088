// The host contract's shared side (HostContract.h), written once for every
// host: the fault seam's hook and stand-ins, the facilities a host may lack
// answered from its record (HostCapabilities), and the durability of a
// step's renames where moves into place are not on disk by themselves.
#include <map>
#include <string>
#include <vector>

#include "report/Complaints.h"
#include "platform/HostFiles.h"
#include "platform/HostContract.h"
#include "platform/OutputFile.h"

namespace {

// The fault seam's hook, asked before each call through the host's table of
// system calls (null: none installed).
SystemCallFault installed = nullptr;

const HostCapabilities& Host() { return HostCapabilitiesOf(); }

// A facility the host lacks fails as the system fails a call it does not
// support.
bool NotSupported() {
  RestoreSystemError(Host().notSupported);
  return false;
}

// The outputs renamed into place whose directory has not been flushed since,
// by directory (where renames are not durable by themselves). One flush of a
// directory makes all their names durable, so a step's renames share it.
// Each kept by its last component alone, which is short enough to need no
// memory of its own (100,000 names of a step cost no more than their places).
std::map<std::string, std::vector<std::string>> unflushedRenames;

}  // namespace

SystemCallFault SetSystemCallFault(SystemCallFault fault) {
  SystemCallFault before = installed;
  installed = fault;
  return before;
}

AnySystemCall SetSystemCall(std::string_view name, AnySystemCall standIn) {
  for (SystemCall& call : SystemCalls()) {
    if (name != call.name) continue;
    AnySystemCall before = call.current;
    call.current = standIn != nullptr ? standIn : call.original;
    return before;
  }
  return nullptr;
}

// The system's error is the hook's when it fails the call, else as it was
// before the hook (whose own calls may have changed it).
bool SystemCallFails(const SystemCall& call, const std::string& hostPath) {
  if (installed == nullptr) return false;
  const int before = SystemErrorCode();
  const int error = installed(call.name, hostPath);
  RestoreSystemError(error != 0 ? error : before);
  return error != 0;
}

int InputOutputErrorCode() { return Host().inputOutputError; }

bool IsMissingNameError(int code) {
  for (int missing : Host().missingNameErrors) {
    if (missing != 0 && missing == code) return true;
  }
  return false;
}

bool FlushHostFile(HostFile file) {
  int error = 0;
  FlushHostFilesTogether(&file, &error, 1, false);
  if (error != 0) RestoreSystemError(error);
  return error == 0;
}

std::size_t HeldFileLimit(std::size_t ceiling) { return Host().heldFileLimit ? Host().heldFileLimit(ceiling) : 0; }

void KeepProcessIdentity(bool keep) {
  if (Host().keepProcessIdentity) Host().keepProcessIdentity(keep);
}

bool HostWritesBack(HostFile file) { return Host().writesBack != nullptr && Host().writesBack(file); }

void StartHostWriteBack(HostFile file) {
  if (Host().startWriteBack) Host().startWriteBack(file);
}

void FlushOnThreadsOnly(bool threads) {
  if (Host().flushOnThreadsOnly) Host().flushOnThreadsOnly(threads);
}

HostFile KeepReplacedFile(const std::string& hostPath) {
  return Host().keepReplacedFile ? Host().keepReplacedFile(hostPath) : kNoHostFile;
}

void LetGoKeptFiles(const HostFile* files, std::size_t count) {
  if (Host().letGoKeptFiles) Host().letGoKeptFiles(files, count);
}

bool RunsAsRoot() { return Host().hasOwners && Host().runsAsRoot != nullptr && Host().runsAsRoot(); }

LocaleCharset CurrentLocaleCharset() { return Host().localeCharset ? Host().localeCharset() : LocaleCharset::Plain; }

void WriteConsoleCharacters(ConsoleStream stream, const std::u16string& text) {
  if (Host().writeConsoleCharacters) Host().writeConsoleCharacters(stream, text);
}

void ClearConsoleScreen() {
  if (Host().clearConsoleScreen) Host().clearConsoleScreen();
}

bool ListedAsOrdinary(const std::string& hostPath) {
  return Host().listingTellsKinds && Host().listedAsOrdinary != nullptr && Host().listedAsOrdinary(hostPath);
}

// A host without drives has none that a path could name.
DriveState StateOfDrive(const char* dosPath) {
  return Host().stateOfDrive ? Host().stateOfDrive(dosPath) : DriveState::Absent;
}

bool LocksDirectories() { return Host().locksDirectories; }

bool RemoveLockFileIfAlone(const std::string& path) {
  return Host().removeLockFileIfAlone ? Host().removeLockFileIfAlone(path) : NotSupported();
}

CopyMade CopyToNewName(const std::string& path, const std::string& backup) {
  if (Host().copyToNewName) return Host().copyToNewName(path, backup);
  NotSupported();
  return CopyMade::Failed;
}

// Where nothing holds a file against its removal, it can always be taken away.
bool NameCanBeTakenAway(const std::string& hostPath) {
  return Host().nameCanBeTakenAway == nullptr || Host().nameCanBeTakenAway(hostPath);
}

bool FlushDirectoryToDisk(const std::string& directory) {
  return Host().flushDirectory == nullptr || Host().flushDirectory(directory);
}

void MakeDurableLater(const OutputFile* file) {
  if (!Host().renamesDurable) unflushedRenames[DirectoryOf(file->finalPath)].push_back(BaseName(file->finalPath));
}

void FlushRenamedDirectories() {
  SettleHeldOutputs();
  for (const auto& [directory, names] : unflushedRenames) {
    if (FlushDirectoryToDisk(directory)) continue;
    const std::string reason = SystemFailureReason();
    for (const std::string& name : names)
      ReportFailure("Cannot flush %s to disk: %s", VisibleName(JoinHost(directory, name)).c_str(), reason.c_str());
  }
  unflushedRenames.clear();
}
