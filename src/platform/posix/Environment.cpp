// The surroundings of the home directory on a POSIX host: environment values
// as they are (this system has no drive letters: HostCapabilities).
#include <cstdlib>

#include "platform/HostFiles.h"

const char* EnvironmentValue(const char* name) { return std::getenv(name); }

