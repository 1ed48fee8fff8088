// The surroundings of the home directory on a POSIX host: environment values
// as they are, and drive letters, which this system does not have.
#include <cstdlib>

#include "platform/HostFiles.h"

const char* EnvironmentValue(const char* name) { return std::getenv(name); }

DriveState StateOfDrive(const char*) { return DriveState::Absent; }
