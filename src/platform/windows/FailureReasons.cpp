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
  const auto format = [&](DWORD language) {
    return Call<Sys::FormatMessageA>({}, static_cast<DWORD>(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS),
                                            static_cast<LPCVOID>(nullptr), code, language, static_cast<LPSTR>(text),
                                            static_cast<DWORD>(sizeof text), static_cast<va_list*>(nullptr));
  };
  DWORD length = format(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
  if (length == 0) length = format(0);
  std::string reason(text, length);
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.' ||
                             reason.back() == ' '))
    reason.pop_back();
  return reason.empty() ? "error " + std::to_string(code) : reason;
}
