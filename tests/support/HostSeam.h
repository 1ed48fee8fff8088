// Test helper: the system-call seam of the host layer that the tests run on,
// and the types of its hooks, so that a test of a call both seams have
// (SystemCall::Seek, say) is written once.
#pragma once

#ifdef _WIN32
#include "platform/windows/SystemCalls.h"
using SeamError = DWORD;          // a Win32 error code
using SeamPath = const wchar_t*;  // the wide path of the call
constexpr SystemCall kListDirectory = SystemCall::FindFirst;
constexpr SystemCall kReadDirectory = SystemCall::FindNext;
#else
#include "platform/posix/SystemCalls.h"
using SeamError = int;         // an errno value
using SeamPath = const char*;  // the path of the call
constexpr SystemCall kListDirectory = SystemCall::OpenDirectory;
constexpr SystemCall kReadDirectory = SystemCall::ReadDirectory;
#endif
