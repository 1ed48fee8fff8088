// What a Windows host has (HostCapabilities): '\' as the separator, drives
// and shares, names matched by the system without regard to case, listings
// that tell each entry's attributes; the home locked by a lock file in it;
// every move into place written through to disk by itself (and a new
// file's entry with the file's own flush), so no directory is flushed; no
// owners and no root. No output is held (a step gains nothing by holding them, as each
// move is on disk already) and no write-back is started early (the system
// has no call that starts it without waiting); consoles take characters,
// whatever the locale.
#include <windows.h>

#include "platform/HostContract.h"

// The host's own entries of the record, each defined in this folder.
void WriteConsoleCharactersHere(ConsoleStream stream, const std::u16string& text);  // Console.cpp
void ClearConsoleScreenHere();                                                     // Console.cpp
bool ListedAsOrdinaryHere(const std::string& hostPath);                            // DirectoryIndex.cpp
DriveState StateOfDriveHere(const char* dosPath);                                  // Environment.cpp
bool RemoveLockFileIfAloneHere(const std::string& path);                           // HomeLock.cpp
CopyMade CopyToNewNameHere(const std::string& path, const std::string& backup);    // OutputCommit.cpp
bool NameCanBeTakenAwayHere(const std::string& hostPath);                          // OutputCommit.cpp

const HostCapabilities& HostCapabilitiesOf() {
  static const HostCapabilities capabilities = [] {
    HostCapabilities host;
    host.separator = '\\';
    host.hasDrives = true;
    host.foldsCase = true;
    host.listingTellsKinds = true;
    host.renamesDurable = true;
    host.rightsAfterClose = true;
    host.notSupported = ERROR_NOT_SUPPORTED;
    host.inputOutputError = ERROR_IO_DEVICE;
    // A name not there, or one that cannot be there by its form: a DOS
    // program could not have made it either.
    const int missing[] = {ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_INVALID_NAME, ERROR_BAD_PATHNAME,
                           ERROR_DIRECTORY};
    for (std::size_t at = 0; at < std::size(missing); ++at) host.missingNameErrors[at] = missing[at];
    host.writeConsoleCharacters = WriteConsoleCharactersHere;
    host.clearConsoleScreen = ClearConsoleScreenHere;
    host.listedAsOrdinary = ListedAsOrdinaryHere;
    host.stateOfDrive = StateOfDriveHere;
    host.removeLockFileIfAlone = RemoveLockFileIfAloneHere;
    host.copyToNewName = CopyToNewNameHere;
    host.nameCanBeTakenAway = NameCanBeTakenAwayHere;
    return host;
  }();
  return capabilities;
}
