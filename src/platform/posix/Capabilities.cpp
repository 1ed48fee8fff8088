// What a POSIX host has (HostCapabilities): one separator, no drives, names
// told apart by every byte, listings that tell no kinds; the home locked as
// a directory; renames made durable by flushing their directory; owners, and
// root. Outputs are held and their write-back started early; the console
// takes bytes, in the locale's character set.
#include <cerrno>

#include "platform/HostContract.h"

// The host's own entries of the record, each defined in this folder.
std::size_t HeldFileLimitHere(std::size_t ceiling);  // HeldFiles.cpp
void KeepProcessIdentityHere(bool keep);             // ProcessIdentity.cpp
bool WritesBackHere(HostFile file);                  // WriteBack.cpp
void StartWriteBackHere(HostFile file);              // WriteBack.cpp
void FlushOnThreadsOnlyHere(bool threads);           // FlushTogether.cpp
HostFile KeepReplacedFileHere(const std::string& hostPath);         // ReplacedFiles.cpp
void LetGoKeptFilesHere(const HostFile* files, std::size_t count);  // ReplacedFiles.cpp
bool RunsAsRootHere();                               // Names.cpp
LocaleCharset LocaleCharsetHere();                   // Console.cpp
bool FlushDirectoryHere(const std::string& directory);  // Names.cpp

const HostCapabilities& HostCapabilitiesOf() {
  static const HostCapabilities capabilities = [] {
    HostCapabilities host;
    host.separator = '/';
    host.locksDirectories = true;
    host.hasOwners = true;
    host.notSupported = ENOTSUP;
    host.inputOutputError = EIO;
    host.missingNameErrors[0] = ENOENT;
    host.missingNameErrors[1] = ENOTDIR;
    host.heldFileLimit = HeldFileLimitHere;
    host.keepProcessIdentity = KeepProcessIdentityHere;
    host.writesBack = WritesBackHere;
    host.startWriteBack = StartWriteBackHere;
    host.flushOnThreadsOnly = FlushOnThreadsOnlyHere;
    host.keepReplacedFile = KeepReplacedFileHere;
    host.letGoKeptFiles = LetGoKeptFilesHere;
    host.runsAsRoot = RunsAsRootHere;
    host.localeCharset = LocaleCharsetHere;
    host.flushDirectory = FlushDirectoryHere;
    return host;
  }();
  return capabilities;
}
