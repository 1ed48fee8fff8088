// The Windows host's table of the calls of the system's API it makes
// (SystemCalls.h): each entry's name, the function made and the system's
// own, in the order of the list.
#include "platform/windows/SystemCalls.h"

#define WINDOWS_FAILING_ENTRY(name, failure) \
  {#name, reinterpret_cast<AnySystemCall>(&::name), reinterpret_cast<AnySystemCall>(&::name)},
#define WINDOWS_NEVER_FAILING_ENTRY(name) \
  {#name, reinterpret_cast<AnySystemCall>(&::name), reinterpret_cast<AnySystemCall>(&::name)},
SystemCall windowsSystemCalls[static_cast<int>(Sys::count)] = {
    WINDOWS_SYSTEM_CALLS(WINDOWS_FAILING_ENTRY) WINDOWS_NEVER_FAILING_CALLS(WINDOWS_NEVER_FAILING_ENTRY)};
#undef WINDOWS_FAILING_ENTRY
#undef WINDOWS_NEVER_FAILING_ENTRY

std::span<SystemCall> SystemCalls() { return windowsSystemCalls; }
