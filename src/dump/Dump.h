// The readers of velquist-dump: every compiled file read back into a source,
// in its compiler's language, that compiles to the same file (a random index
// with its text file: to the same groups of the same texts). Each reader
// first makes sure that the file is one the compiler could have written; if
// it is not, the result names the file, the byte offset of the first fault
// and what is wrong there. Memory and time follow the file's size, never a
// count field inside it. Callable in-process; the executable is main.cpp.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/Kinds.h"

// The kinds of compiled file are the kinds of the table that names them all.
using DumpKind = FileKind;

struct DumpOptions {
  bool allTexts = false;  // language file: every named text, not only those that differ from the defaults
  bool grid = false;      // charset table: a 16 x 16 grid of what each byte becomes, instead of the source
  std::string textFile;   // random index: its random text file; empty: the one beside it (RandomTextFilesOf)
  bool map = false;       // keyboard file: the HTML page of its map (dump/KeyboardMap.h) instead of the source
};

// What reading one file gave: the text to print, or the message of its fault.
struct DumpResult {
  bool ok = false;
  std::string text;     // the source (or the grid)
  std::string message;  // "FILE: offset N: what is wrong", or "FILE: why it cannot be read"
};

// The kind of compiled file the extension of fileName names (a kind's
// compiled extension, .CHX .ESX ..., in any letter case); nothing for any
// other name.
std::optional<DumpKind> DumpKindOfExtension(std::string_view fileName);

// The kind a word names: a kind's name (charset, escape ...) or its compiled
// extension without the dot, in any letter case.
std::optional<DumpKind> DumpKindOfName(std::string_view word);

// The kind's name: "charset", "escape" ...
const char* DumpKindName(DumpKind kind);

// Readers of the bytes of one file. name is the file's name for messages and
// for the comment that says where the source came from.
DumpResult DumpLanguageFile(std::string_view bytes, const std::string& name, const DumpOptions& options = {});
DumpResult DumpKeyboardFile(std::string_view bytes, const std::string& name);
DumpResult DumpHelpFile(std::string_view bytes, const std::string& name);
DumpResult DumpCharsetTable(std::string_view bytes, const std::string& name, const DumpOptions& options = {});
DumpResult DumpEscapeTable(std::string_view bytes, const std::string& name);

// A random index and its random text file; texts may be null when there is no
// text file, which only an index without entries can do without.
DumpResult DumpRandomIndex(std::string_view index, const std::string& indexName, const std::string_view* texts,
                           const std::string& textsName);

// A random text file read only where an index points: the file's size and,
// by offset, pieces that each run from an offset that an entry points at
// (or inside the piece before it) to the end of its line, the CR LF and the
// byte behind a CR included, or to the end of the file.
struct RandomTextPieces {
  std::uint64_t size = 0;
  std::map<std::uint64_t, std::string> pieces;
};
DumpResult DumpRandomIndex(std::string_view index, const std::string& indexName, const RandomTextPieces& pieces,
                           const std::string& textsName);

// The distinct offsets that the entries of a random index point at, in
// ascending order; none when the index has no entries or is not one the
// compiler writes (its reading tells why).
std::vector<std::uint32_t> RandomTextOffsets(std::string_view index);

// The largest file of each kind that the compiler can write: a file that is
// larger is refused before it is read. A help file has no limit of its own
// (its blocks may run on past the last offset); velquist-dump reads help
// files of up to 4 GB.
std::uint64_t LargestFileOf(DumpKind kind);
constexpr std::uint64_t kLargestRandomTextFile = 0xFFFFFFFFu;  // every offset of the index reaches its text

// The host path that a file named path is read from: path itself when there
// is such a file, else the one the host layer finds for it without regard to
// case, as the compiler finds its files.
std::string DumpInputPath(const std::string& path);

// Reads the file at path (a host path) and dumps it as kind. A file larger
// than LargestFileOf(kind) is refused before it is read. A random index is
// read with its random text file (RandomTextFilesOf), only where the index
// points; of several names that could be it, the first whose every entry
// fits is taken.
DumpResult DumpFile(const std::string& path, DumpKind kind, const DumpOptions& options = {});

// The names that can be the random text file of the index at indexHostPath:
// options.textFile alone when it is given; else the files beside the index
// of its base name and the extension .RLN in any letter case (the one spelt
// exactly so first, then one whose base is spelt as the index's, then the
// others in search order), or that name alone when there is none.
std::vector<std::string> RandomTextFilesOf(const std::string& indexHostPath, const DumpOptions& options);

// True when path names a directory.
bool IsDirectoryOperand(const std::string& path);

// The compiled files in a directory, as velquist finds them: by extension in
// any letter case, regular files whose names do not begin with a dot, kind
// by kind in the order velquist compiles them (charset tables, escape
// tables, language, keyboard, random indexes, help), each kind in search
// order; only those of kind only when it is given.
std::vector<std::string> CompiledFilesIn(const std::string& directory, std::optional<DumpKind> only);

// True when output, the name of -o, is the file input or would be taken for
// it: the same file (a link to it included), or a name equal to it in any
// letter case in the same directory.
bool NamesTheSameFile(const std::string& output, const std::string& input);

// Writes text to the file at path (a path as velquist names files: found
// without regard to case, a backslash a separator) through a temporary file
// renamed over it when complete. Returns 0, or the error number of what
// failed (EIO when the system gave none); the old file is then as it was.
int WriteDumpOutput(const std::string& path, const std::string& text);
