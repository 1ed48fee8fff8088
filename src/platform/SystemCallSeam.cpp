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

bool SystemCallFails(const SystemCall& call, const std::string& hostPath) {
  if (installed == nullptr) return false;
  int error = installed(call.name, hostPath);
  if (error == 0) return false;
  RestoreSystemError(error);
  return true;
}
