// The system's reason for the failure of the last system call, as failures
// name it ("Cannot write X: No space left on device").
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/HostFiles.h"

std::string SystemFailureReason() { return errno == 0 ? std::string() : std::strerror(errno); }
int SystemErrorCode() { return errno; }
void RestoreSystemError(int code) { errno = code; }
