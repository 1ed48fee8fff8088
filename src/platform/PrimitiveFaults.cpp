// The fault seam of the host primitives (HostContract.h), the same on both
// hosts: one hook, asked by each primitive before it is carried out.
#include "platform/HostContract.h"

namespace {

PrimitiveFault installed = nullptr;

}  // namespace

PrimitiveFault SetPrimitiveFault(PrimitiveFault fault) {
  PrimitiveFault before = installed;
  installed = fault;
  return before;
}

bool PrimitiveFails(Primitive primitive, const std::string& hostPath) {
  if (installed == nullptr) return false;
  int error = installed(primitive, hostPath);
  if (error == 0) return false;
  RestoreSystemError(error);
  return true;
}
