// DOS paths as the compilers build them: drive letters, and the splitting of
// a path into drive, directory, base name and extension and merging them
// again. Nothing here asks the host; the host layer's view (Platform.h)
// gives these to the compilers with the rest.
#pragma once

#include <string>
#include <string_view>

// True when dosPath begins with a drive letter and a colon.
bool NamesDrive(const char* dosPath);

// Drive, directory, base name and extension of a DOS path, as DOS splits
// them: drive "C:" or empty; directory up to and including its last
// backslash; extension from the last dot of the last component, dot included.
struct PathParts {
  std::string drive;
  std::string directory;
  std::string name;
  std::string extension;
};
PathParts SplitPath(const char* dosPath);
// The base name of SplitPath, as a view into dosPath (no copy made).
std::string_view BaseNameOfPath(std::string_view dosPath);
std::string MergePath(const PathParts& parts);
// The same path with its extension replaced (extension given with its dot).
std::string ReplaceExtension(const char* dosPath, const char* extension);
