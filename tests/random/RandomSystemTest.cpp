// The random system compiler: the random text file and the random index of a
// source, checked on their bytes; line classification, templates,
// assignments and the order of the groups.
#include <string>

#include "RandomTestSupport.h"

namespace {

std::string Zeros(std::size_t count) { return std::string(count, '\0'); }

TEST(RandomSystem, WorkedExampleByteForByte) {
  TempHome home;
  EXPECT_EQ(CompileRandom(home, "Greeting\n- Hello\n- Hi there\n"), "");
  EXPECT_EQ(home.Read("MARLIX.RLN"), "Hello\r\nHi there\r\n");
  std::string record = "Greeting" + Zeros(13) + Bytes({2, 0}) + Zeros(10) + Zeros(24) + Bytes({63, 0, 0, 0});
  std::string index = home.Read("MARLIX.RDX");
  ASSERT_EQ(index.size(), 71u);
  EXPECT_EQ(index, Bytes({1, 0}) + record + Bytes({0, 0, 0, 0, 7, 0, 0, 0}));
}

TEST(RandomSystem, CommentsAndBlankLinesOnlyGiveEmptyFiles) {
  TempHome home;
  EXPECT_EQ(CompileRandom(home, "; a comment\n\n   \t\n   ; indented comment\n"), "");
  EXPECT_TRUE(home.Exists("MARLIX.RLN"));
  EXPECT_EQ(home.Read("MARLIX.RLN"), "");
  EXPECT_EQ(home.Read("MARLIX.RDX"), Bytes({0, 0}));
}

// Each marker selects its list; "=" first is an item, never an assignment;
// white space after the marker is skipped, trailing blanks stay; an empty
// item writes nothing and points at the next text; the last line of the
// source has no line feed and its text none either.
TEST(RandomSystem, ItemLinesGoToTheListOfTheirMarker) {
  TempHome home;
  CompileRandom(home,
                "- lost before any heading\nGroup\n- zero\n* one\n  # two\n$three\n= four = 4\n+ five\n-  \n"
                "-\t tabbed   \n+ last");
  std::string texts = home.Read("MARLIX.RLN");
  EXPECT_EQ(texts, "zero\r\none\r\ntwo\r\nthree\r\nfour = 4\r\nfive\r\ntabbed   \r\nlast");
  auto groups = ReadIndex(home.Read("MARLIX.RDX"));
  ASSERT_EQ(Names(groups), TextList{"Group"});
  const TextList expected[6] = {{"zero", "tabbed   ", "tabbed   "}, {"one"}, {"two"}, {"three"}, {"four = 4"},
                                {"five", "last"}};
  for (int list = 0; list < 6; ++list) EXPECT_EQ(Texts(texts, groups[0], list), expected[list]) << list;
  EXPECT_EQ(groups[0].entries[0][1], groups[0].entries[0][2]);
}

TEST(RandomSystem, DefaultTemplateFirstAndOtherTemplatesAbsent) {
  TempHome home;
  CompileRandom(home, "Zebra\n- z\nBase:\n- base text\ndefault:\n- d1\nApple\n- a\n");
  std::string texts = home.Read("MARLIX.RLN");
  EXPECT_EQ(texts, "z\r\nbase text\r\nd1\r\na\r\n");
  auto groups = ReadIndex(home.Read("MARLIX.RDX"));
  ASSERT_EQ(Names(groups), (TextList{"\x01" "Default:", "Apple", "Zebra"}));
  EXPECT_EQ(Texts(texts, groups[0], 0), TextList{"d1"});
}

// Names are split at commas, semicolons, blanks and tabs; a name that exists
// already (beta) is skipped.
TEST(RandomSystem, AssignmentCopiesTheTemplateOnceForEveryNewName) {
  TempHome home;
  CompileRandom(home,
                "Sig:\n- Bye\n* Cheers\n  Sig = alpha,beta;gamma  delta  \nSig=beta\n"
                "Sig\t=\tepsilon\tzeta\t\n");
  std::string texts = home.Read("MARLIX.RLN");
  EXPECT_EQ(texts, "Bye\r\nCheers\r\n");
  auto groups = ReadIndex(home.Read("MARLIX.RDX"));
  ASSERT_EQ(Names(groups), (TextList{"alpha", "beta", "delta", "epsilon", "gamma", "zeta"}));
  for (const IndexedGroup& group : groups) {
    EXPECT_EQ(group.entries[0], std::vector<unsigned long>{0}) << group.name;
    EXPECT_EQ(group.entries[1], std::vector<unsigned long>{5}) << group.name;
  }
}

TEST(RandomSystem, TemplateDefinedAfterItsUseGivesNothing) {
  TempHome home;
  CompileRandom(home, "Later = one\nLater = {\ntwo\n}\nLater:\n- x\n");
  EXPECT_EQ(home.Read("MARLIX.RLN"), "x\r\n");
  EXPECT_EQ(home.Read("MARLIX.RDX"), Bytes({0, 0}));
}

TEST(RandomSystem, ItemsAfterAnAssignmentGoToItsLastGroup) {
  TempHome home;
  CompileRandom(home, "T:\n- t\nT = first second\n- extra\nT = first\n* still second\n");
  std::string texts = home.Read("MARLIX.RLN");
  auto groups = ReadIndex(home.Read("MARLIX.RDX"));
  ASSERT_EQ(Names(groups), (TextList{"first", "second"}));
  EXPECT_EQ(Texts(texts, groups[0], 0), TextList{"t"});
  EXPECT_EQ(Texts(texts, groups[1], 0), (TextList{"t", "extra"}));
  EXPECT_EQ(Texts(texts, groups[1], 1), TextList{"still second"});
}

// Comments and blank lines in a block are skipped, a comment holding a brace
// does not end it, the closing line is not used; a block naming no template
// is read and ignored to its closing brace.
TEST(RandomSystem, BlockAssignment) {
  TempHome home;
  CompileRandom(home,
                "T:\n- t\nT = { ignored\n; comment with } brace\none, two\n\nthree\n}  four\nafter\n- a\n"
                "Missing = {\ninside\n}\n- m\n");
  std::string texts = home.Read("MARLIX.RLN");
  auto groups = ReadIndex(home.Read("MARLIX.RDX"));
  ASSERT_EQ(Names(groups), (TextList{"after", "one", "three", "two"}));
  EXPECT_EQ(Texts(texts, groups[0], 0), (TextList{"a", "m"}));
  EXPECT_EQ(Texts(texts, groups[3], 0), TextList{"t"});
}

TEST(RandomSystem, UnterminatedBlockTakesEveryRemainingLineAsNames) {
  TempHome home;
  CompileRandom(home, "T:\n- t\nT = {\none\ntwo three\n- dash\n");
  EXPECT_EQ(home.Read("MARLIX.RLN"), "t\r\n");
  auto groups = ReadIndex(home.Read("MARLIX.RDX"));
  EXPECT_EQ(Names(groups), (TextList{"-", "dash", "one", "three", "two"}));
  for (const IndexedGroup& group : groups) EXPECT_EQ(group.entries[0], std::vector<unsigned long>{0});
}

// Only a-z are folded: "_" (0x5F) sorts after every letter, not between the
// capitals and the small letters.
TEST(RandomSystem, NamesCompareWithoutRegardToCase) {
  TempHome home;
  CompileRandom(home, "beta\n- b\nAlpha\n- a\n_under\nGAMMA\nT:\n- t\nt = ALPHA, Delta\n");
  std::string texts = home.Read("MARLIX.RLN");
  auto groups = ReadIndex(home.Read("MARLIX.RDX"));
  ASSERT_EQ(Names(groups), (TextList{"Alpha", "beta", "Delta", "GAMMA", "_under"}));
  EXPECT_EQ(Texts(texts, groups[0], 0), TextList{"a"});
  EXPECT_EQ(Texts(texts, groups[2], 0), TextList{"t"});
}

TEST(RandomSystem, EqualNamesKeepTheirCreationOrder) {
  TempHome home;
  CompileRandom(home, "Same\n- first\nB\nSAME\n- second\nA\nsame\n- third\n");
  std::string texts = home.Read("MARLIX.RLN");
  auto groups = ReadIndex(home.Read("MARLIX.RDX"));
  ASSERT_EQ(Names(groups), (TextList{"A", "B", "Same", "SAME", "same"}));
  EXPECT_EQ(Texts(texts, groups[2], 0), TextList{"first"});
  EXPECT_EQ(Texts(texts, groups[3], 0), TextList{"second"});
  EXPECT_EQ(Texts(texts, groups[4], 0), TextList{"third"});
}

TEST(RandomSystem, EverySourceCompiledAndStaleOutputsDeleted) {
  TempHome home;
  for (const char* stale : {"OLD.RLN", "OLD.RDX", "stale.rdx", "A.RLN"}) home.Write(stale, "stale");
  home.Write("KEEP.TXT", "keep");
  home.Write("A.RAN", "A\n- a\n");
  home.Write("b.ran", "B\n- b\n");
  EXPECT_EQ(RunInHome(home, CompileRandomSystem), kRandomHeading);
  EXPECT_EQ(home.List(), (TextList{"A.RAN", "A.RDX", "A.RLN", "KEEP.TXT", "b.RDX", "b.RLN", "b.ran"}));
  EXPECT_EQ(home.Read("A.RLN"), "a\r\n");
  EXPECT_EQ(home.Read("b.RLN"), "b\r\n");
  EXPECT_EQ(Names(ReadIndex(home.Read("b.RDX"))), TextList{"B"});
}

TEST(RandomSystem, NoSourcePrintsNothingButDeletesStaleOutputs) {
  TempHome home;
  for (const char* stale : {"OLD.RLN", "old.rdx"}) home.Write(stale, "stale");
  home.Write("KEEP.TXT", "keep");
  EXPECT_EQ(RunInHome(home, CompileRandomSystem), "");
  EXPECT_EQ(home.List(), TextList{"KEEP.TXT"});
}

TEST(RandomSystem, DosTextSourceWithCarriageReturnsAndCtrlZ) {
  TempHome home;
  CompileRandom(home, "Greeting\r\n- Hel\rlo\r\n- Hi there\r\n\x1a- after the end\r\nLost\r\n");
  EXPECT_EQ(home.Read("MARLIX.RLN"), "Hello\r\nHi there\r\n");
  EXPECT_EQ(home.Read("MARLIX.RDX").size(), 71u);
  EXPECT_EQ(Names(ReadIndex(home.Read("MARLIX.RDX"))), TextList{"Greeting"});
}

// A line of more than 255 characters is taken in pieces: the item keeps the
// first piece (without a line end), the rest is a line of its own, here a
// heading, and is counted as line 3.
TEST(RandomSystem, LongLineIsTakenInPieces) {
  TempHome home;
  std::string console = CompileRandom(home, "G\n- " + std::string(300, 'x') + "\n");
  EXPECT_EQ(console, "\n  Name cut to 20 characters in line 3 of MARLIX.RAN: " + std::string(47, 'x'));
  EXPECT_EQ(home.Read("MARLIX.RLN"), std::string(253, 'x'));
  auto groups = ReadIndex(home.Read("MARLIX.RDX"));
  ASSERT_EQ(Names(groups), (TextList{"G", std::string(20, 'x')}));
  EXPECT_EQ(groups[0].entries[0], std::vector<unsigned long>{0});
}

}  // namespace
