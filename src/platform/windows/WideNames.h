// Internal to the Windows host layer: the system's headers, and DOS names,
// which are bytes in the OEM code page (the code page of DOS programs on this
// system), while the system's wide API takes UTF-16. These turn one into the
// other.
#pragma once

// The host layer has a DeleteFile of its own (Platform.h); the system's is
// reached as DeleteFileW (SystemCalls.h undefines the system's macro).
#include <string>

#include "platform/windows/SystemCalls.h"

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

// True when a Win32 error code means that the file named is not there (or
// cannot be, by its name: a DOS program could not have made it either).
bool FileIsMissing(unsigned long error);

// A look at what stands at a host path (GetFileAttributesExW); false on a
// failure, with the system's error.
bool AttributesOf(const std::string& hostPath, WIN32_FILE_ATTRIBUTE_DATA& info);

// An existing file opened (CreateFileW, OPEN_EXISTING) with the access,
// sharing and flags given; path is its host path, for the fault seam.
HANDLE OpenExisting(const std::string& path, DWORD access, DWORD share, DWORD flags);

// The first entry of a directory's listing (FindFirstFileExW of "*").
HANDLE FindFirstEntry(const std::string& directory, WIN32_FIND_DATAW& entry);

// The facts that a file's attributes tell: a directory (a junction too), a
// link (any other reparse point, unless what it leads to is asked for) or a
// file, its size and whether it is read-only.
EntryFacts FactsOfAttributes(DWORD attributes, std::uint64_t size, bool follow);

// The identity (volume and file index) in an open file's information.
FileIdentity IdentityOfInformation(const BY_HANDLE_FILE_INFORMATION& info);
