// The table of the kinds of file: looking a kind up by a file's name or by a
// word, and the patterns and lists made from it.
#include <gtest/gtest.h>

#include "common/Kinds.h"

namespace {

TEST(Kinds, FileNamesAndWordsFindTheirKindInAnyLetterCase) {
  const struct {
    const char* name;
    KindFile which;
    const KindEntry* kind;  // null: none
  } cases[] = {
      {"koi8.chs", KindFile::Source, &EntryOf(FileKind::Charset)},
      {"dir/MARLIX.Lng", KindFile::Source, &EntryOf(FileKind::Language)},
      {".HLP", KindFile::Source, &EntryOf(FileKind::Help)},
      {"A.RAN", KindFile::Source, &EntryOf(FileKind::Random)},
      {"A.RDX", KindFile::Source, nullptr},  // a compiled file is no source
      {"A.RDX", KindFile::Compiled, &EntryOf(FileKind::Random)},
      {"A.RLN", KindFile::Compiled, nullptr},  // the other file of a pair is not read alone
      {"notes.txt", KindFile::Source, nullptr},
      {"CHS", KindFile::Source, nullptr},  // no dot
      {"", KindFile::Compiled, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(KindOfFileName(c.name, c.which), c.kind);
  }
  EXPECT_EQ(KindWithExtension(".kbd", KindFile::Compiled), &EntryOf(FileKind::Keyboard));
  EXPECT_EQ(KindWithExtension(".kbdx", KindFile::Compiled), nullptr);
  EXPECT_EQ(KindNamed("Escape"), &EntryOf(FileKind::Escape));
  EXPECT_EQ(KindNamed("lnx"), &EntryOf(FileKind::Language));
  EXPECT_EQ(KindNamed("LNG"), nullptr);  // a word names a compiled file, not a source
  EXPECT_EQ(KindNamed("text"), nullptr);
}

TEST(Kinds, PatternsAndListsFollowTheTable) {
  EXPECT_EQ(HomeSourcePattern(EntryOf(FileKind::Charset)), "*.CHS");
  EXPECT_EQ(HomeCompiledPattern(EntryOf(FileKind::Charset)), "*.CHX");
  EXPECT_EQ(HomeSourcePattern(EntryOf(FileKind::Language)), "MARLIX.LNG");
  EXPECT_EQ(HomeCompiledPattern(EntryOf(FileKind::Help)), "MARLIX.HLX");
  EXPECT_EQ(KindExtensions(KindFile::Source, ", ", " or "), ".CHS, .ESC, .LNG, .KEY, .RAN or .HLP");
  EXPECT_EQ(KindExtensions(KindFile::Compiled, " ", " "), ".CHX .ESX .LNX .KBD .RDX .HLX");
  EXPECT_EQ(KindNames(", ", " or "), "charset, escape, language, keyboard, random or help");
  // Only the random kind is a pair: its text file is replaced with its index.
  for (const KindEntry& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    EXPECT_EQ(IsPair(kind), kind.kind == FileKind::Random);
    EXPECT_EQ(kind.companionDescribed != nullptr, IsPair(kind));
  }
  EXPECT_STREQ(EntryOf(FileKind::Random).companion, ".RLN");
}

}  // namespace
