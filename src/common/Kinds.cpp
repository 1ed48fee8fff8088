// Looking up the kinds of file by extension or by word, and the patterns and
// lists made from their table.
#include "common/Kinds.h"

#include "common/Utils.h"

namespace {

// Looks kinds up by walking kKinds in order and returning a pointer to the first matching entry,
// and builds patterns and lists from the same table. Look-ups compare through this function, which
// makes copies because a view need not end in the NUL that CompareFoldedNames relies on.
bool SameFolded(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CompareFoldedNames(std::string(a).c_str(), std::string(b).c_str(), a.size()) == 0;
}

const char* ExtensionOf(const KindEntry& kind, KindFile which) {
  return which == KindFile::Source ? kind.source : kind.compiled;
}

}  // namespace

// Companion extensions are not searched: .RLN gives null for either value of which.
const KindEntry* KindWithExtension(std::string_view extension, KindFile which) {
  for (const KindEntry& kind : kKinds)
    if (SameFolded(extension, ExtensionOf(kind, which))) return &kind;
  return nullptr;
}

bool EndsInExtension(std::string_view name, std::string_view extension) {
  // The length test must come first: with a name shorter than the extension the subtraction would
  // wrap around and substr would throw.
  return name.size() >= extension.size() && SameFolded(name.substr(name.size() - extension.size()), extension);
}

const KindEntry* KindOfFileName(std::string_view name, KindFile which) {
  for (const KindEntry& kind : kKinds)
    if (EndsInExtension(name, ExtensionOf(kind, which))) return &kind;
  return nullptr;
}

const KindEntry* KindNamed(std::string_view word) {
  // The + 1 steps over the dot, so LNX matches and .LNX does not.
  for (const KindEntry& kind : kKinds)
    if (SameFolded(word, kind.name) || SameFolded(word, kind.compiled + 1)) return &kind;
  return nullptr;
}

std::string HomeSourcePattern(const KindEntry& kind) {
  return std::string(kind.fixedBase != nullptr ? kind.fixedBase : "*") + kind.source;
}

std::string HomeCompiledPattern(const KindEntry& kind) {
  return std::string(kind.fixedBase != nullptr ? kind.fixedBase : "*") + kind.compiled;
}

namespace {

template <typename Word>
std::string KindList(Word word, const char* separator, const char* last) {
  std::string list;
  for (std::size_t i = 0; i < kKindCount; ++i) {
    // Nothing goes before the first entry; of six, the second to fifth get separator and the sixth
    // gets last.
    if (i > 0) list += i + 1 == kKindCount ? last : separator;
    list += word(kKinds[i]);
  }
  return list;
}

}  // namespace

std::string KindExtensions(KindFile which, const char* separator, const char* last) {
  return KindList([which](const KindEntry& kind) { return ExtensionOf(kind, which); }, separator, last);
}

std::string KindNames(const char* separator, const char* last) {
  return KindList([](const KindEntry& kind) { return kind.name; }, separator, last);
}
