// The six kinds of file that Velquist compiles, each named once: its word,
// its sources, its compiled files and whether they are a pair. The driver,
// the operand rules, velquist-dump and the tests all read this table; the
// driver and velquist-dump each keep their own table of what to run for a
// kind (a compiler step, a reader), checked at compile time to follow this
// one entry for entry. A new kind is one entry here, its compiler and its
// reader.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// In the order of the steps of a run.
enum class FileKind { Charset, Escape, Language, Keyboard, Random, Help };

struct KindEntry {
  FileKind kind;
  const char* name;       // the word for the kind: "charset" (velquist-dump --format)
  const char* fixedBase;  // "MARLIX" for a kind of one source per home; null: every file of the extension
  const char* source;     // the source's extension: ".CHS"
  const char* compiled;   // the compiled file's: ".CHX" (of a pair, the one read back and named by -o)
  const char* companion;  // of a pair, its other compiled file, replaced together with it: ".RLN"; else null
  const char* described;  // the compiled file in messages: "a charset table"
  const char* companionDescribed;  // of a pair, its other file in messages: "a random text file"
};

inline constexpr KindEntry kKinds[] = {
    {FileKind::Charset, "charset", nullptr, ".CHS", ".CHX", nullptr, "a charset table", nullptr},
    {FileKind::Escape, "escape", nullptr, ".ESC", ".ESX", nullptr, "an escape table", nullptr},
    {FileKind::Language, "language", "MARLIX", ".LNG", ".LNX", nullptr, "a language file", nullptr},
    {FileKind::Keyboard, "keyboard", "MARLIX", ".KEY", ".KBD", nullptr, "a keyboard file", nullptr},
    {FileKind::Random, "random", nullptr, ".RAN", ".RDX", ".RLN", "a random index", "a random text file"},
    {FileKind::Help, "help", "MARLIX", ".HLP", ".HLX", nullptr, "a help file", nullptr},
};
inline constexpr std::size_t kKindCount = sizeof kKinds / sizeof kKinds[0];

// True when the entries stand at the places of their kinds, so that a kind
// is its entry's index.
constexpr bool KindsInOrder() {
  for (std::size_t i = 0; i < kKindCount; ++i)
    if (static_cast<std::size_t>(kKinds[i].kind) != i) return false;
  return true;
}
static_assert(KindsInOrder(), "kKinds follows the order of FileKind");

constexpr const KindEntry& EntryOf(FileKind kind) { return kKinds[static_cast<std::size_t>(kind)]; }
constexpr bool IsPair(const KindEntry& kind) { return kind.companion != nullptr; }

// Which extension of an entry a look-up or a list is about.
enum class KindFile { Source, Compiled };

// The entry whose source or compiled extension is extension (with its dot,
// in any letter case); null for none.
const KindEntry* KindWithExtension(std::string_view extension, KindFile which);

// True when name ends in extension (".RLN"), in any letter case.
bool EndsInExtension(std::string_view name, std::string_view extension);

// The entry whose source (or compiled) extension ends name, in any letter
// case: "koi8.chs" is a charset source; null for none.
const KindEntry* KindOfFileName(std::string_view name, KindFile which);

// The entry named by word: its name or its compiled extension without the
// dot ("language", "LNX"), in any letter case; null for none.
const KindEntry* KindNamed(std::string_view word);

// What a home run compiles of a kind: "*.CHS" or "MARLIX.LNG"; and the
// compiled file of a one-source kind ("MARLIX.LNX"), or a pattern of them
// ("*.CHX").
std::string HomeSourcePattern(const KindEntry& kind);
std::string HomeCompiledPattern(const KindEntry& kind);

// The extensions of every kind in order, for messages: separator between
// them and last before the last one (", " and " or " give ".CHS, .ESC, .LNG,
// .KEY, .RAN or .HLP").
std::string KindExtensions(KindFile which, const char* separator, const char* last);

// The names of every kind in order, the same way: "charset, escape, ...".
std::string KindNames(const char* separator, const char* last);
