// The fault seam of the host layer (HostContract.h), the same on both
// hosts: one hook, asked before each call through the host's table of
// system calls, and the stand-ins a test puts into that table by name.
#include "platform/HostContract.h"

namespace {

SystemCallFault installed = nullptr;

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
