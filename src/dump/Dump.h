// The readers of velquist-dump: every compiled file read back into a source,
// in its compiler's language, that compiles to the same file (a random index
// with its text file: to the same groups of the same texts). Each reader
// first makes sure that the file is one the compiler could have written; if
// it is not, the result names the file, the byte offset of the first fault
// and what is wrong there. Memory and time follow the file's size, never a
// count field inside it. Callable in-process; the executable is main.cpp.
#pragma once

#include <optional>
#include <string>
#include <string_view>

enum class DumpKind { Language, Keyboard, Help, Charset, Escape, Random };

struct DumpOptions {
  bool allTexts = false;  // language file: every named text, not only those that differ from the defaults
  bool grid = false;      // charset table: a 16 x 16 grid of what each byte becomes, instead of the source
};

// What reading one file gave: the text to print, or the message of its fault.
struct DumpResult {
  bool ok = false;
  std::string text;     // the source (or the grid)
  std::string message;  // "FILE: offset N: what is wrong", or "FILE: why it cannot be read"
};

// The kind of compiled file an extension names (.LNX .KBD .HLX .CHX .ESX
// .RDX, in any letter case); nothing for any other name.
std::optional<DumpKind> DumpKindOfExtension(std::string_view fileName);

// The kind a word names: language, keyboard, help, charset, escape or random,
// or one of the extensions without its dot, in any letter case.
std::optional<DumpKind> DumpKindOfName(std::string_view word);

// "language", "keyboard", "help", "charset", "escape", "random".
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

// The host path that a file named path is read from: path itself when there
// is such a file, else the one the host layer finds for it without regard to
// case, as the compiler finds its files.
std::string DumpInputPath(const std::string& path);

// Reads the file at path (a host path) and dumps it as kind. A random index is
// read with the random text file of the same base name and the extension .RLN
// beside it, found without regard to case as the compiler finds names.
DumpResult DumpFile(const std::string& path, DumpKind kind, const DumpOptions& options = {});
