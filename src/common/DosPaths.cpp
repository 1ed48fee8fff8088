// DOS paths as the compilers build them: drive letters, and the splitting of
// a path into drive, directory, base name and extension and merging them
// again. Nothing here asks the host.
#include "common/DosPaths.h"

bool NamesDrive(const char* dosPath) {
  unsigned char letter = static_cast<unsigned char>(dosPath[0]);
  return ((letter | 0x20) >= 'a' && (letter | 0x20) <= 'z') && dosPath[1] == ':';
}

namespace {

// The four parts as views into the path.
struct PathViews {
  std::string_view drive, directory, name, extension;
};

PathViews SplitPathViews(std::string_view rest) {
  PathViews parts;
  if (rest.size() >= 2 && NamesDrive(rest.data())) {
    parts.drive = rest.substr(0, 2);
    rest.remove_prefix(2);
  }
  std::size_t backslash = rest.rfind('\\');
  if (backslash != std::string_view::npos) {
    parts.directory = rest.substr(0, backslash + 1);
    rest.remove_prefix(backslash + 1);
  }
  std::size_t dot = rest.rfind('.');
  if (dot != std::string_view::npos && dot != 0) {
    parts.extension = rest.substr(dot);
    rest = rest.substr(0, dot);
  }
  parts.name = rest;
  return parts;
}

}  // namespace

PathParts SplitPath(const char* dosPath) {
  const PathViews views = SplitPathViews(dosPath);
  return {std::string(views.drive), std::string(views.directory), std::string(views.name),
          std::string(views.extension)};
}

std::string_view BaseNameOfPath(std::string_view dosPath) { return SplitPathViews(dosPath).name; }

namespace {

// The parts one after another, in one string made at its size.
std::string Merged(std::string_view drive, std::string_view directory, std::string_view name,
                   std::string_view extension) {
  std::string path;
  path.reserve(drive.size() + directory.size() + name.size() + extension.size());
  path.append(drive).append(directory).append(name).append(extension);
  return path;
}

}  // namespace

std::string MergePath(const PathParts& parts) {
  return Merged(parts.drive, parts.directory, parts.name, parts.extension);
}

std::string ReplaceExtension(const char* dosPath, const char* extension) {
  const PathViews parts = SplitPathViews(dosPath);
  return Merged(parts.drive, parts.directory, parts.name, extension);
}
