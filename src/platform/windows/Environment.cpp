// The surroundings of the home directory on a Windows host: environment
// values in the OEM code page, and the drives that a home may name.
#include <string>

#include "platform/HostFiles.h"
#include "platform/windows/WideNames.h"

namespace {

std::string environmentValue;

// The value as the system keeps it (UTF-16), or false when it is not set.
bool WideEnvironmentValue(const char* name, std::wstring& value) {
  std::wstring wideName = WideText(name);
  DWORD needed = Call<Sys::GetEnvironmentVariableW>({}, wideName.c_str(), static_cast<LPWSTR>(nullptr), DWORD{0});
  if (needed == 0) {
    if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return false;
    value.clear();  // set, but empty
    return true;
  }
  value.assign(needed, L'\0');
  DWORD length = Call<Sys::GetEnvironmentVariableW>({}, wideName.c_str(), value.data(), needed);
  value.resize(length < needed ? length : 0);
  return true;
}

}  // namespace

const char* EnvironmentValue(const char* name) {
  std::wstring value;
  if (!WideEnvironmentValue(name, value)) return nullptr;
  if (!OemText(value, environmentValue)) {
    // A path the OEM code page cannot spell (a folder named in another
    // script) may still be reached by its short name, as DOS programs do.
    DWORD needed = Call<Sys::GetShortPathNameW>({}, value.c_str(), static_cast<LPWSTR>(nullptr), DWORD{0});
    std::wstring shortPath(needed, L'\0');
    DWORD length = needed == 0 ? 0 : Call<Sys::GetShortPathNameW>({}, value.c_str(), shortPath.data(), needed);
    std::string spelt;
    if (length > 0 && length < needed) {
      shortPath.resize(length);
      if (OemText(shortPath, spelt)) environmentValue = spelt;
    }
  }
  return environmentValue.c_str();
}

DriveState StateOfDriveHere(const char* dosPath) {
  const wchar_t root[] = {static_cast<wchar_t>(static_cast<unsigned char>(dosPath[0])), L':', L'\\', L'\0'};
  const std::string drive(dosPath, 2);
  if (Call<Sys::GetDriveTypeW>(drive, static_cast<LPCWSTR>(root)) == DRIVE_NO_ROOT_DIR) return DriveState::Absent;
  // The volume of a drive that is there answers unless it cannot be reached
  // (no medium, a network drive that is gone); denied access is no such case.
  if (!Call<Sys::GetVolumeInformationW>(drive, static_cast<LPCWSTR>(root), static_cast<LPWSTR>(nullptr), DWORD{0},
                                        static_cast<LPDWORD>(nullptr), static_cast<LPDWORD>(nullptr),
                                        static_cast<LPDWORD>(nullptr), static_cast<LPWSTR>(nullptr), DWORD{0}) &&
      GetLastError() != ERROR_ACCESS_DENIED)
    return DriveState::NotReady;
  return DriveState::Usable;
}
