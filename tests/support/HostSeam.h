// Test helper: the errors that a test's hook of the host primitives
// (SetPrimitiveFault) answers with, in the host's own codes, and the reasons
// that the run's failures name for them.
#pragma once

#include <string>

#include "platform/HostContract.h"

// An input/output error (EIO; ERROR_IO_DEVICE), and a refusal (EPERM;
// ERROR_ACCESS_DENIED).
inline int IoError() { return InputOutputErrorCode(); }
#ifdef _WIN32
constexpr int kDenied = 5;
#else
constexpr int kDenied = 1;
#endif

// The system's reason for an error code, as a failure names it.
inline std::string ReasonOf(int code) {
  SystemErrorKept kept;
  RestoreSystemError(code);
  return SystemFailureReason();
}
