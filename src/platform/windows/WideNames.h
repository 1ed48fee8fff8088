// Internal to the Windows host layer: DOS names are bytes in the OEM code
// page (the code page of DOS programs on this system); the system's wide API
// takes UTF-16. These turn one into the other.
#pragma once

#include <string>

// The UTF-16 text of OEM code page bytes.
std::wstring WideText(const std::string& oem);

// The wide path the system's file API is given for a DOS path. A path too long
// for the classic limit of 260 characters is made absolute and given the
// "\\?\" prefix, which lifts the limit (the home directory may be up to 4,094
// characters long).
std::wstring WidePath(const std::string& dosPath);

// The OEM code page bytes of a wide name. False when the code page cannot
// spell it (the bytes would name another file, or none).
bool OemText(const std::wstring& wide, std::string& oem);

// True when the system takes the two names for the same name (its own
// letter-case rule, which covers more than a-z).
bool SameNameToSystem(const std::wstring& a, const std::wstring& b);

// True when a Win32 error code means that the file named is not there (or
// cannot be, by its name: a DOS program could not have made it either).
bool FileIsMissing(unsigned long error);
