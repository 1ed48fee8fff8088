// The kinds of compiled files, told by extension or by name, and the reading
// of a file (with the random text file beside a random index) from disk: its
// size checked against the largest file of its kind before anything is read,
// a random text file read only where its index points.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "chartables/CharsetTable.h"
#include "chartables/EscapeTable.h"
#include "common/Kinds.h"
#include "common/Utils.h"
#include "dump/DumpCommon.h"
#include "dump/KeyboardMap.h"
#include "keyboard/Keyboard.h"
#include "language/Language.h"
#include "platform/Platform.h"
#include "random/RandomGroups.h"

namespace {

constexpr std::size_t kChunk = 64 * 1024;
constexpr std::uint64_t kLargestHelpFile = 0xFFFFFFFFu;

bool SameFolded(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CompareFoldedNames(std::string(a).c_str(), std::string(b).c_str(), a.size()) == 0;
}

// Where the last component of path begins.
std::size_t NameStart(std::string_view path) {
  std::size_t separator = path.find_last_of("/\\");
  return separator == std::string_view::npos ? 0 : separator + 1;
}

// The extension of the last component of path, without its dot.
std::string_view ExtensionOf(std::string_view path) {
  std::string_view name = path.substr(NameStart(path));
  std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? std::string_view() : name.substr(dot + 1);
}

// path without the extension of its last component (and its dot).
std::string WithoutExtension(const std::string& path) {
  std::size_t start = NameStart(path);
  std::size_t dot = path.rfind('.');
  return dot != std::string::npos && dot > start ? path.substr(0, dot) : path;
}

bool SeekTo(std::FILE* file, std::uint64_t offset) {
#ifdef _WIN32
  return _fseeki64(file, static_cast<long long>(offset), SEEK_SET) == 0;
#else
  return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}

int ReadError(std::FILE* file) { return std::ferror(file) != 0 ? (errno != 0 ? errno : EIO) : 0; }

// Opens the regular file at hostPath and gives its size; 0, or the error
// number of what failed (EINVAL: a device or pipe, which is never opened).
int OpenRegular(const std::string& hostPath, std::FILE*& file, std::uint64_t& size) {
  std::error_code error;
  std::filesystem::file_status status = std::filesystem::status(hostPath, error);
  if (error) return error.value();
  if (std::filesystem::is_directory(status)) return EISDIR;
  if (!std::filesystem::is_regular_file(status)) return EINVAL;
  size = std::filesystem::file_size(hostPath, error);
  if (error) return error.value();
  errno = 0;
  file = std::fopen(hostPath.c_str(), "rb");
  return file == nullptr ? (errno != 0 ? errno : EIO) : 0;
}

// Reads the whole file of size bytes (more, up to largest + 1, when it grew
// meanwhile); 0 or the error number.
int ReadWhole(std::FILE* file, std::uint64_t size, std::uint64_t largest, std::string& bytes) {
  bytes.resize(static_cast<std::size_t>(size));
  std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
  bytes.resize(got);
  char chunk[kChunk];
  while (bytes.size() <= largest && got == size) {
    std::size_t more = std::fread(chunk, 1, sizeof chunk, file);
    if (more == 0) break;
    bytes.append(chunk, more);
  }
  return ReadError(file);
}

std::string Why(int error) { return error == EINVAL ? "not a regular file" : std::strerror(error); }

// The message for a file larger than the largest of its kind.
DumpResult TooLarge(const std::string& name, std::uint64_t size, DumpKind kind) {
  std::uint64_t largest = LargestFileOf(kind);
  std::string what = EntryOf(kind).described;
  if (kind == DumpKind::Help)
    return DumpFault(name, largest, "the file has " + std::to_string(size) + " bytes; velquist-dump reads " + what +
                                        " of at most " + std::to_string(largest) + " bytes");
  return DumpFault(name, largest, "the file has " + std::to_string(size) + " bytes; " + what +
                                      " that the compiler writes has at most " + std::to_string(largest) + " bytes");
}

// Reads the compiled file at hostPath (named name in messages); a result
// with the message when it cannot be read or is too large for its kind.
std::optional<DumpResult> ReadCompiledFile(const std::string& hostPath, const std::string& name, DumpKind kind,
                                           std::string& bytes) {
  std::FILE* file = nullptr;
  std::uint64_t size = 0;
  if (int error = OpenRegular(hostPath, file, size)) return DumpResult{false, "", name + ": " + Why(error)};
  std::uint64_t largest = LargestFileOf(kind);
  int error = size > largest ? 0 : ReadWhole(file, size, largest, bytes);
  std::fclose(file);
  if (error != 0) return DumpResult{false, "", name + ": " + Why(error)};
  if (size > largest || bytes.size() > largest) return TooLarge(name, std::max<std::uint64_t>(size, bytes.size()), kind);
  return std::nullopt;
}

// Reads the piece of a random text file that begins at offset: up to the end
// of its line, the CR LF included (with the byte behind a CR, whatever it
// is), or to the end of the file.
int ReadPiece(std::FILE* file, std::uint64_t offset, std::string& piece) {
  if (!SeekTo(file, offset)) return errno != 0 ? errno : EIO;
  char chunk[4096];
  for (;;) {
    std::size_t got = std::fread(chunk, 1, sizeof chunk, file);
    if (got == 0) return ReadError(file);
    const void* cr = std::memchr(chunk, '\r', got);
    if (cr == nullptr) {
      piece.append(chunk, got);
      continue;
    }
    std::size_t through = static_cast<std::size_t>(static_cast<const char*>(cr) - chunk) + 1;
    piece.append(chunk, through);
    if (through < got) {
      piece.push_back(chunk[through]);
      return 0;
    }
    int behind = std::fgetc(file);
    if (behind != EOF) piece.push_back(static_cast<char>(behind));
    return ReadError(file);
  }
}

// Reads the random text file at hostPath where the offsets point (ascending):
// each offset past the piece before it begins a piece. 0 or the error number.
int ReadPieces(const std::string& hostPath, const std::vector<std::uint32_t>& offsets, RandomTextPieces& pieces) {
  std::FILE* file = nullptr;
  if (int error = OpenRegular(hostPath, file, pieces.size)) return error;
  int error = 0;
  if (pieces.size <= kLargestRandomTextFile) {
    std::uint64_t pieceEnd = 0;
    for (std::uint32_t offset : offsets) {
      if (offset >= pieces.size || offset < pieceEnd) continue;
      std::string& piece = pieces.pieces[offset];
      if ((error = ReadPiece(file, offset, piece)) != 0) break;
      pieceEnd = offset + piece.size();
    }
  }
  std::fclose(file);
  return error;
}

// The names that could be the random text file of the index at hostPath: the
// files of its base name with the extension .RLN in any letter case, the one
// spelt base + ".RLN" first, then one whose base is spelt as the index's,
// then the others in search order; the one spelt base + ".RLN" when there is
// none.
std::vector<std::string> TextFileCandidates(const std::string& indexPath) {
  const std::string extension = EntryOf(FileKind::Random).companion;
  std::string base = WithoutExtension(indexPath);
  std::string wanted = base + extension;
  std::string directory = indexPath.substr(0, NameStart(indexPath));
  std::string baseName = base.substr(directory.size());
  std::vector<std::string> found;
  for (const std::string& name : FindFiles((directory + "*" + extension).c_str())) {
    if (SameFolded(name, baseName + extension)) found.push_back(directory + name);
  }
  auto rank = [&](const std::string& path) {
    if (path == wanted) return 0;
    return WithoutExtension(path) == base ? 1 : 2;
  };
  std::stable_sort(found.begin(), found.end(),
                   [&](const std::string& a, const std::string& b) { return rank(a) < rank(b); });
  if (found.empty()) {
    std::string host = HostPath(wanted.c_str());
    found.push_back(host.empty() ? wanted : host);
  }
  return found;
}

// Dumps the index with the text file at textsPath, read where it points.
DumpResult DumpWithTextFile(const std::string& index, const std::string& indexName, const std::string& textsPath,
                            const std::vector<std::uint32_t>& offsets) {
  RandomTextPieces pieces;
  int error = ReadPieces(textsPath, offsets, pieces);
  if (error == ENOENT) return DumpRandomIndex(index, indexName, nullptr, textsPath);
  if (error != 0) return {false, "", textsPath + ": " + Why(error)};
  return DumpRandomIndex(index, indexName, pieces, textsPath);
}

DumpResult DumpRandomFile(const std::string& index, const std::string& indexName, const std::string& host,
                          const DumpOptions& options) {
  std::vector<std::uint32_t> offsets = RandomTextOffsets(index);
  std::vector<std::string> candidates = RandomTextFilesOf(host, options);
  if (offsets.empty()) return DumpRandomIndex(index, indexName, nullptr, candidates.front());
  // Of several, the one that velquist wrote with the index is the one whose
  // every entry fits; the first in the order above when several do.
  DumpResult first;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    DumpResult result = DumpWithTextFile(index, indexName, candidates[i], offsets);
    if (result.ok) return result;
    if (i == 0) first = std::move(result);
  }
  return first;
}

// What velquist-dump does for each kind: the largest file of it that it reads,
// and its reader of the bytes of one (path as given, host the file read).
struct KindReader {
  FileKind kind;
  std::uint64_t (*largest)();
  DumpResult (*read)(const std::string& bytes, const std::string& path, const std::string& host,
                     const DumpOptions& options);
};

// In the order of the kinds.
constexpr KindReader kKindReaders[] = {
    {FileKind::Charset, [] { return std::uint64_t{sizeof(CharsetTable)}; },
     [](const std::string& bytes, const std::string& path, const std::string&, const DumpOptions& options) {
       return DumpCharsetTable(bytes, path, options);
     }},
    {FileKind::Escape, [] { return std::uint64_t{sizeof(EscapeTable)}; },
     [](const std::string& bytes, const std::string& path, const std::string&, const DumpOptions&) {
       return DumpEscapeTable(bytes, path);
     }},
    {FileKind::Language, [] { return std::uint64_t{sizeof kLanguageFormatStamp + kLanguageTextLimit - 1}; },
     [](const std::string& bytes, const std::string& path, const std::string&, const DumpOptions& options) {
       return DumpLanguageFile(bytes, path, options);
     }},
    {FileKind::Keyboard, [] { return std::uint64_t{KeyboardFileSize(kMaxBindings, kMaxMacros)}; },
     [](const std::string& bytes, const std::string& path, const std::string&, const DumpOptions& options) {
       return options.map ? MapKeyboardFile(bytes, path) : DumpKeyboardFile(bytes, path);
     }},
    {FileKind::Random,
     [] {
       // Every group with six full lists.
       const std::uint64_t fullGroup =
           sizeof(RandomGroup) + sizeof(RandomEntry) * kRandomListCount * std::uint64_t{kMaxListEntries};
       return kRandomRecordsOffset + fullGroup * kMaxRandomGroups;
     },
     DumpRandomFile},
    {FileKind::Help, [] { return kLargestHelpFile; },
     [](const std::string& bytes, const std::string& path, const std::string&, const DumpOptions&) {
       return DumpHelpFile(bytes, path);
     }},
};

constexpr bool EveryKindHasItsReader() {
  if (sizeof kKindReaders / sizeof kKindReaders[0] != kKindCount) return false;
  for (std::size_t i = 0; i < kKindCount; ++i)
    if (kKindReaders[i].kind != kKinds[i].kind) return false;
  return true;
}
static_assert(EveryKindHasItsReader(), "kKindReaders has one reader for each kind, in the order of kKinds");

const KindReader& ReaderOf(FileKind kind) { return kKindReaders[static_cast<std::size_t>(kind)]; }

}  // namespace

std::optional<DumpKind> DumpKindOfExtension(std::string_view fileName) {
  std::string_view extension = ExtensionOf(fileName);
  if (extension.empty()) return std::nullopt;
  // The dot appended to, not prepended: GCC 12 warns falsely (-Wrestrict) about "." + text.
  std::string dotted = ".";
  dotted += extension;
  if (const KindEntry* kind = KindWithExtension(dotted, KindFile::Compiled)) return kind->kind;
  return std::nullopt;
}

std::optional<DumpKind> DumpKindOfName(std::string_view word) {
  if (const KindEntry* kind = KindNamed(word)) return kind->kind;
  return std::nullopt;
}

const char* DumpKindName(DumpKind kind) { return EntryOf(kind).name; }

std::uint64_t LargestFileOf(DumpKind kind) { return ReaderOf(kind).largest(); }

std::string DumpInputPath(const std::string& path) {
  std::error_code error;
  if (std::filesystem::exists(std::filesystem::symlink_status(path, error))) return path;
  std::string host = HostPath(path.c_str());
  return host.empty() ? path : host;
}

bool IsDirectoryOperand(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_directory(DumpInputPath(path), error);
}

std::vector<std::string> CompiledFilesIn(const std::string& directory, std::optional<DumpKind> only) {
  std::string prefix = DumpInputPath(directory);
  if (!prefix.empty() && prefix.back() != '/' && prefix.back() != '\\') {
#ifdef _WIN32
    prefix += '\\';
#else
    prefix += '/';
#endif
  }
  std::vector<std::string> files;
  for (const KindEntry& kind : kKinds) {
    if (only && *only != kind.kind) continue;
    for (const std::string& name : FindFiles((prefix + "*" + kind.compiled).c_str())) files.push_back(prefix + name);
  }
  return files;
}

std::vector<std::string> RandomTextFilesOf(const std::string& indexHostPath, const DumpOptions& options) {
  if (!options.textFile.empty()) return {DumpInputPath(options.textFile)};
  return TextFileCandidates(indexHostPath);
}

DumpResult DumpFile(const std::string& path, DumpKind kind, const DumpOptions& options) {
  std::string host = DumpInputPath(path);
  std::string bytes;
  if (auto failure = ReadCompiledFile(host, path, kind, bytes)) return *failure;
  return ReaderOf(kind).read(bytes, path, host, options);
}
