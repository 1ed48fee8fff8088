// The random system compiler at its limits: name lengths, the 512 groups of
// a source, the 65,535 entries of a list, names beginning with byte 0xFF,
// NUL bytes in a line, outputs that cannot be written and a text file too
// large for the index's 32-bit offsets.
#include <filesystem>
#include <string>

#include "RandomTestSupport.h"
#include "platform/RunHost.h"

namespace {

std::string Repeat(const std::string& text, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += text;
  return result;
}

struct NameCase {
  const char* what;
  std::string source;
  std::string complaints;
  TextList names;
};

TEST(RandomLimits, NameLengths) {
  const std::string n60(60, 'n');
  const NameCase cases[] = {
      {"heading of 20 kept", "abcdefghijklmnopqrst\n", "", {"abcdefghijklmnopqrst"}},
      {"heading of 21 cut", "abcdefghijklmnopqrstu\n",
       "\n  Name cut to 20 characters in line 1 of MARLIX.RAN: abcdefghijklmnopqrstu", {"abcdefghijklmnopqrst"}},
      {"cut name loses its trailing blank", "abcdefghijklmnopqrs tail\n",
       "\n  Name cut to 20 characters in line 1 of MARLIX.RAN: abcdefghijklmnopqrs tail",
       {"abcdefghijklmnopqrs"}},
      {"listed name of 60 cut", "T:\nT = " + n60 + ",ok\n",
       "\n  Name cut to 20 characters in line 2 of MARLIX.RAN: " + n60, {std::string(20, 'n'), "ok"}},
      {"template name of 19 found", "ABCDEFGHIJKLMNOPQRS:\nABCDEFGHIJKLMNOPQRS = one\n", "", {"one"}},
      {"template name of 20 refused", "ABCDEFGHIJKLMNOPQRST = one\n",
       "\n  Template name over 19 characters in line 1 of MARLIX.RAN: ABCDEFGHIJKLMNOPQRST", {}},
      {"block of a refused template skipped", "ABCDEFGHIJKLMNOPQRST = {\ninside\n}\nafter\n",
       "\n  Template name over 19 characters in line 1 of MARLIX.RAN: ABCDEFGHIJKLMNOPQRST", {"after"}},
  };
  for (const NameCase& c : cases) {
    TempHome home;
    EXPECT_EQ(CompileRandom(home, c.source), c.complaints) << c.what;
    EXPECT_EQ(Names(ReadIndex(home.Read("MARLIX.RDX"))), c.names) << c.what;
  }
}

// The template and 511 headings fill the table; a group past it is refused
// with a complaint and the items after it are dropped; an existing name is
// still skipped silently.
TEST(RandomLimits, GroupBeyond512IsRefused) {
  std::string source = "T:\n- t\n";
  for (int i = 1; i <= 511; ++i) source += "g" + std::to_string(1000 + i) + "\n";
  source += "T = late other\n- lost\nextra\n- lost too\nT = g1001\n";
  TempHome home;
  EXPECT_EQ(CompileRandom(home, source),
            "\n  Too many groups in line 514 of MARLIX.RAN: late"
            "\n  Too many groups in line 514 of MARLIX.RAN: other"
            "\n  Too many groups in line 516 of MARLIX.RAN: extra");
  EXPECT_EQ(home.Read("MARLIX.RLN"), "t\r\n");
  auto groups = ReadIndex(home.Read("MARLIX.RDX"));
  ASSERT_EQ(groups.size(), 511u);
  EXPECT_EQ(groups.front().name, "g1001");
  EXPECT_EQ(groups.back().name, "g1511");
  EXPECT_TRUE(groups.back().entries[0].empty());
}

// A list holds at most 65,535 entries (its count is 16 bits): the item past
// that is dropped with a complaint, text included, and the line numbers stay
// right beyond 32,767.
TEST(RandomLimits, ListBeyond65535EntriesDropsTheItem) {
  std::string source = "T:\n" + Repeat("-x\n", 65535) + "-over\n*y\nT = copy\n-more\n";
  TempHome home;
  EXPECT_EQ(CompileRandom(home, source),
            "\n  Too many items in one list in line 65537 of MARLIX.RAN: -over"
            "\n  Too many items in one list in line 65540 of MARLIX.RAN: -more");
  std::string texts = home.Read("MARLIX.RLN");
  EXPECT_EQ(texts, Repeat("x\r\n", 65535) + "y\r\n");
  auto groups = ReadIndex(home.Read("MARLIX.RDX"));
  ASSERT_EQ(Names(groups), TextList{"copy"});
  ASSERT_EQ(groups[0].entries[0].size(), 65535u);
  EXPECT_EQ(groups[0].entries[0].back(), 3ul * 65534);
  EXPECT_EQ(groups[0].entries[1], std::vector<unsigned long>{3ul * 65535});
}

// Dropped templates never take the place of a group whose name begins with
// byte 0xFF.
TEST(RandomLimits, NamesBeginningWithByteFFStayInTheIndex) {
  TempHome home;
  CompileRandom(home, "\xFF\n- a\nX:\n- x\n\xFF\xFF\n- b\nY:\n");
  std::string texts = home.Read("MARLIX.RLN");
  auto groups = ReadIndex(home.Read("MARLIX.RDX"));
  ASSERT_EQ(Names(groups), (TextList{"\xFF", "\xFF\xFF"}));
  EXPECT_EQ(Texts(texts, groups[0], 0), TextList{"a"});
  EXPECT_EQ(Texts(texts, groups[1], 0), TextList{"b"});
}

// A NUL byte ends a line's content, but not its line end: the next item's
// text still begins on a line of its own.
TEST(RandomLimits, NulByteEndsTheLineContent) {
  TempHome home;
  CompileRandom(home, std::string("G\n- a\0junk\n- b\nH\0x\n- c\n", 23));
  EXPECT_EQ(home.Read("MARLIX.RLN"), "a\r\nb\r\nc\r\n");
  EXPECT_EQ(Names(ReadIndex(home.Read("MARLIX.RDX"))), (TextList{"G", "H"}));
}

// An index that cannot be written leaves the text file; a text file that
// cannot be written gets no index pointing into it.
// The text file and the index are replaced together or not at all: an index
// must never point into a text file it was not made with.
TEST(RandomLimits, OutputsThatCannotBeWritten) {
  for (const char* blocked : {"MARLIX.RDX", "MARLIX.RLN"}) {
    TempHome home;
    std::filesystem::create_directory(home.File(blocked));
    std::string console = CompileRandom(home, "Greeting\n- Hello\n");
    EXPECT_NE(console.find("Cannot write " + home.File(blocked)), std::string::npos) << blocked << console;
    EXPECT_EQ(home.List(), (TextList{"MARLIX.RAN", blocked})) << blocked;
  }
}

TEST(RandomLimits, ATextFileTooLargeForItsOffsetsIsRefused) {
  // The real limit is 4 GB less one byte; lowered, the same rule shows on a
  // small source. "one" CR LF "two" CR LF is 10 bytes.
  const std::string source = "G\n- one\n- two\n";
  for (std::uint64_t limit : {std::uint64_t{10}, std::uint64_t{9}}) {
    SCOPED_TRACE(limit);
    TempHome home;
    home.Write("MARLIX.RLN", "old texts");
    home.Write("MARLIX.RDX", "old index");
    SetRandomTextLimit(limit);
    std::string complaints = CompileRandom(home, source);
    bool failed = RunFailed();
    SetRandomTextLimit(0);
    if (limit == 10) {
      EXPECT_EQ(complaints, "");
      EXPECT_FALSE(failed);
      EXPECT_EQ(home.Read("MARLIX.RLN"), "one\r\ntwo\r\n");
    } else {
      EXPECT_EQ(complaints, "\n  Random text file of MARLIX.RAN too large: offsets past 4 GB do not fit the index");
      EXPECT_TRUE(failed);
      EXPECT_EQ(home.Read("MARLIX.RLN"), "old texts");
      EXPECT_EQ(home.Read("MARLIX.RDX"), "old index");
      EXPECT_EQ(home.List(), (TextList{"MARLIX.RAN", "MARLIX.RDX", "MARLIX.RLN"}));
    }
  }
}

}  // namespace
