// DOS paths as the compilers build them: drive letters, and the splitting of
// a path into drive, directory, base name and extension and merging them
// again. Nothing here asks the host.
#include "common/DosPaths.h"

bool NamesDrive(const char* dosPath) {
  unsigned char letter = static_cast<unsigned char>(dosPath[0]);
  return ((letter | 0x20) >= 'a' && (letter | 0x20) <= 'z') && dosPath[1] == ':';
}

PathParts SplitPath(const char* dosPath) {
  PathParts parts;
  std::string rest = dosPath;
  if (NamesDrive(dosPath)) {
    parts.drive = rest.substr(0, 2);
    rest.erase(0, 2);
  }
  std::size_t backslash = rest.rfind('\\');
  if (backslash != std::string::npos) {
    parts.directory = rest.substr(0, backslash + 1);
    rest.erase(0, backslash + 1);
  }
  std::size_t dot = rest.rfind('.');
  if (dot != std::string::npos && dot != 0) {
    parts.extension = rest.substr(dot);
    rest.erase(dot);
  }
  parts.name = rest;
  return parts;
}

std::string MergePath(const PathParts& parts) { return parts.drive + parts.directory + parts.name + parts.extension; }

std::string ReplaceExtension(const char* dosPath, const char* extension) {
  PathParts parts = SplitPath(dosPath);
  parts.extension = extension;
  return MergePath(parts);
}
