// The kinds of compiled files, told by extension or by name, and the reading
// of a file (with the random text file beside a random index) from disk.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "common/Utils.h"
#include "dump/DumpCommon.h"
#include "platform/Platform.h"

namespace {

struct KindName {
  DumpKind kind;
  const char* name;
  const char* extension;  // without the dot
};

constexpr KindName kKinds[] = {
    {DumpKind::Language, "language", "LNX"}, {DumpKind::Keyboard, "keyboard", "KBD"},
    {DumpKind::Help, "help", "HLX"},         {DumpKind::Charset, "charset", "CHX"},
    {DumpKind::Escape, "escape", "ESX"},     {DumpKind::Random, "random", "RDX"},
};

bool SameFolded(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CompareFoldedNames(std::string(a).c_str(), std::string(b).c_str(), a.size()) == 0;
}

// The extension of the last component of path, without its dot.
std::string_view ExtensionOf(std::string_view path) {
  std::size_t slash = path.find_last_of('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? std::string_view() : name.substr(dot + 1);
}

// Reads the whole regular file at hostPath; 0, or the error number of what failed.
int ReadWholeFile(const std::string& hostPath, std::string& bytes) {
  std::error_code error;
  std::filesystem::file_status status = std::filesystem::status(hostPath, error);
  if (error) return error.value();
  if (std::filesystem::is_directory(status)) return EISDIR;
  if (!std::filesystem::is_regular_file(status)) return EINVAL;  // a device or pipe: no compiled file
  std::FILE* file = std::fopen(hostPath.c_str(), "rb");
  if (file == nullptr) return errno;
  char chunk[65536];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, got);
  int failure = std::ferror(file) != 0 ? (errno != 0 ? errno : EIO) : 0;
  std::fclose(file);
  return failure;
}

std::string Why(int error) { return error == EINVAL ? "not a regular file" : std::strerror(error); }

// The random text file beside an index: its base name with ".RLN", found
// without regard to case.
std::string TextFileBeside(const std::string& indexPath) {
  std::size_t slash = indexPath.find_last_of('/');
  std::size_t dot = indexPath.rfind('.');
  std::string base = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1) ? indexPath.substr(0, dot)
                                                                                                 : indexPath;
  std::string wanted = base + ".RLN";
  std::string host = HostPath(wanted.c_str());
  return host.empty() ? wanted : host;
}

}  // namespace

std::optional<DumpKind> DumpKindOfExtension(std::string_view fileName) {
  std::string_view extension = ExtensionOf(fileName);
  for (const KindName& kind : kKinds)
    if (SameFolded(extension, kind.extension)) return kind.kind;
  return std::nullopt;
}

std::optional<DumpKind> DumpKindOfName(std::string_view word) {
  for (const KindName& kind : kKinds)
    if (SameFolded(word, kind.name) || SameFolded(word, kind.extension)) return kind.kind;
  return std::nullopt;
}

const char* DumpKindName(DumpKind kind) {
  for (const KindName& entry : kKinds)
    if (entry.kind == kind) return entry.name;
  return "";
}

std::string DumpInputPath(const std::string& path) {
  std::error_code error;
  if (std::filesystem::exists(std::filesystem::symlink_status(path, error))) return path;
  std::string host = HostPath(path.c_str());
  return host.empty() ? path : host;
}

DumpResult DumpFile(const std::string& path, DumpKind kind, const DumpOptions& options) {
  std::string host = DumpInputPath(path);
  std::string bytes;
  if (int error = ReadWholeFile(host, bytes)) return {false, "", path + ": " + Why(error)};
  switch (kind) {
    case DumpKind::Language: return DumpLanguageFile(bytes, path, options);
    case DumpKind::Keyboard: return DumpKeyboardFile(bytes, path);
    case DumpKind::Help: return DumpHelpFile(bytes, path);
    case DumpKind::Charset: return DumpCharsetTable(bytes, path, options);
    case DumpKind::Escape: return DumpEscapeTable(bytes, path);
    case DumpKind::Random: break;
  }
  std::string textsPath = TextFileBeside(host);
  std::string texts;
  int error = ReadWholeFile(textsPath, texts);
  if (error != 0 && error != ENOENT) return {false, "", textsPath + ": " + Why(error)};
  std::string_view view = texts;
  return DumpRandomIndex(bytes, path, error == 0 ? &view : nullptr, textsPath);
}
