// The system's reason for the failure of the last system call, as failures
// name it ("Cannot write X: Access is denied"): the system's own text of
// the last error, in English where the system has it, without its final
// full stop and line end.
#include <string>

#include "platform/HostFiles.h"
#include "platform/windows/WideNames.h"

int SystemErrorCode() { return static_cast<int>(GetLastError()); }
void RestoreSystemError(int code) { SetLastError(static_cast<DWORD>(code)); }

std::string SystemFailureReason() {
  DWORD code = GetLastError();
  if (code == 0) return {};
  char text[512];
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                                MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), text, sizeof text, nullptr);
  if (length == 0) {
    length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                            sizeof text, nullptr);
  }
  std::string reason(text, length);
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.' ||
                             reason.back() == ' '))
    reason.pop_back();
  return reason.empty() ? "error " + std::to_string(code) : reason;
}
bool IsMissingNameError(int code) { return FileIsMissing(static_cast<DWORD>(code)); }
