// Names the user gave, the same on every host: the files beside one, for a
// suggestion of the name meant; and a compiled file's name (-o FILE): taken literally, never matched to a name of another letter case; a
// link followed to the file it leads to, which is then replaced in its own
// directory (never the link); a device, a fifo or a socket written straight,
// with no temporary file and no rename.
#include <filesystem>
#include <set>

#include "platform/HostFiles.h"
#include "platform/NameTable.h"
#include "platform/RunHost.h"

namespace {

// Links followed at most, as the system itself follows them.
constexpr int kMostLinks = 40;

std::set<std::string> literalNames;

std::string HostSpelt(const std::string& given) {
  const HostLocation where = LocateHost(given.c_str());
  return JoinHost(where.directory, where.name);
}

// The path the links at path lead to (path itself when it is no link, or a
// link that cannot be read, which the writing then meets).
std::string FollowLinks(std::string path) {
  for (int hop = 0; hop < kMostLinks && LookAtName(path).kind == EntryKind::Link; ++hop) {
    std::error_code error;
    const std::filesystem::path target = std::filesystem::read_symlink(path, error);
    if (error) break;
    path = target.is_absolute() ? target.string() : JoinHost(DirectoryOf(path), target.string());
  }
  return path;
}

bool IsStandardOutput(const std::string& path) {
  FileStamp output;
  if (!LookAtFile(StandardHandle(StandardStream::Output), output)) return false;
  const EntryFacts named = LookAtName(path, true, NameDetail::Identity);
  return named.identityKnown && named.identity == output.identity;
}

}  // namespace

// What the name leads to is asked first, through every link, since a link
// to a stream may not lead to a name at all (/proc/self/fd/1 to a pipe).
GivenOutput ResolveGivenOutput(const std::string& given) {
  const std::string spelt = HostSpelt(given);
  if (LookAtName(spelt, true).kind == EntryKind::Other) {
    if (IsStandardOutput(spelt)) return {GivenOutputKind::StandardOutput, kStandardOutputPath};
    return {GivenOutputKind::Stream, kStandardOutputPath + spelt};
  }
  const std::string path = FollowLinks(spelt);
  TakeNameLiterally(path.c_str());
  return {GivenOutputKind::File, path};
}

std::vector<std::string> NamesBeside(const char* dosPath) {
  NameTable names;
  std::vector<std::string> files;
  const std::string directory = LocateHost(dosPath).directory;
  if (ListHostDirectory(directory, names) != Listing::Listed) return files;
  for (NameId id = 0; id < names.records.size(); ++id) {
    const std::string name(NameAt(names, id));
    if (name[0] != '.' && LookAtName(JoinHost(directory, name), true).kind == EntryKind::Regular) files.push_back(name);
  }
  return files;
}

void TakeNameLiterally(const char* dosPath) { literalNames.insert(HostSpelt(dosPath)); }

bool NameTakenLiterally(const std::string& hostPath) { return literalNames.count(hostPath) != 0; }
