// The help file compiler: index layout, block copying and the title and id
// rules, checked on the bytes of MARLIX.HLX.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "HostSeam.h"
#include "TestHome.h"
#include "help/HelpFile.h"
#include "help/HelpIndex.h"
#include "platform/HostContract.h"
#include "platform/RunHost.h"

namespace {

// The whole console output of a compile without complaints. The tests compare with it exactly, so
// one more message makes them fail.
const std::string kHeading = "\nProcessing Help File.";
const std::string kMarker = "*I\r\n";
// Stands between the terminator record and the copied texts. With n blocks the texts therefore
// start at 4 + 36 * (n + 1) + 4.
const std::string kSeparator = "\r\n\r\n";

std::string Compile(const TempHome& home, const std::string& source) {
  home.Write("MARLIX.HLP", source);
  EXPECT_EQ(RunInHome(home, CompileHelpFile), kHeading);
  return home.Read("MARLIX.HLX");
}

// Builds the 36 bytes expected for one block: the id in 2 bytes, low byte first, a 30-byte title
// field filled up with zeros, and the offset in 4 bytes, low byte first. title may have at most 29
// characters, or its closing zero is lost. Offset -1 becomes four 0xFF bytes.
std::string Record(unsigned id, const std::string& title, long offset) {
  std::string record(36, '\0');
  record[0] = static_cast<char>(id & 0xFF);
  record[1] = static_cast<char>(id >> 8);
  record.replace(2, title.size(), title);
  for (int i = 0; i < 4; ++i) record[32 + i] = static_cast<char>(static_cast<unsigned long>(offset) >> (8 * i));
  return record;
}

// The offset -1 is what marks the end. The id cannot, since a start line without a number also
// gets id 0.
const std::string kTerminator = Record(0, "", -1);

struct Block {
  unsigned id;
  std::string title;
  // Counted from the start of the compiled file to the first byte behind the block's start line.
  long offset;
};

// The index records of a compiled file, terminator excluded.
std::vector<Block> IndexOf(const std::string& file) {
  std::vector<Block> blocks;
  // Starts behind the 4-byte marker. The size test ends the loop on a file that is cut short or
  // has no terminator.
  for (std::size_t at = 4; at + 36 <= file.size(); at += 36) {
    // The cast to 32 bits with a sign turns 0xFFFFFFFF into -1 even where long has 64 bits.
    long offset = static_cast<long>(static_cast<std::int32_t>(ReadU32(file, at + 32)));
    if (offset == -1) break;
    // The title is read as a C string, so it relies on the zero that ends it inside its field.
    blocks.push_back({ReadU16(file, at), std::string(file.c_str() + at + 2), offset});
  }
  return blocks;
}

TEST(HelpFile, SourceWithoutBlocksGivesTheEmptyIndex) {
  TempHome home;
  EXPECT_EQ(Compile(home, "Only commentary\r\n*E stray end line\r\n"), kMarker + kTerminator + kSeparator);
}

TEST(HelpFile, WorkedExampleOfOneBlock) {
  TempHome home;
  std::string file = Compile(home, "*B 1,Intro\r\nHello\r\n*E\r\n");
  // Marker 4, two records 72 and separator 4 put the texts at 80. The start line's 12 bytes lead
  // to the offset 92, and 7 bytes of text and 4 of end line to 103.
  ASSERT_EQ(file.size(), 103u);
  EXPECT_EQ(file, kMarker + Record(1, "Intro", 92) + kTerminator + kSeparator + "*B 1,Intro\r\nHello\r\n*E\r\n");
  EXPECT_EQ(file.substr(92, 7), "Hello\r\n");
}

TEST(HelpFile, OnlyBlocksReachTheFileAndEveryStartLineCounts) {
  TempHome home;
  const std::string source =
      "before\r\n"
      "*b 7,First\r\n"      // lower-case b opens a block
      "text one\r\n"
      "*B 8,Second\r\n"     // a start line inside an open block opens a new record
      "text two\r\n"
      "*Ethat's all\r\n"    // *E with anything after it ends the block
      "dropped\r\n"
      "*B9,no blank\r\n"    // not a start line: outside, dropped
      "*B\t9,tab\r\n"       // neither
      "*e\r\n"              // end line outside a block: dropped
      "*B 7,Again\n"        // bare line feeds stay bare
      "last line without end";
  std::string file = Compile(home, source);
  // Three records and the terminator: 4 + 144 + 4 = 152. The first block's text follows its
  // 12-byte start line, at 164.
  std::size_t texts = 4 + 36 * 4 + 4;
  std::string copied =
      "*b 7,First\r\ntext one\r\n*B 8,Second\r\ntext two\r\n*Ethat's all\r\n*B 7,Again\nlast line without end";
  ASSERT_EQ(file.size(), texts + copied.size());
  EXPECT_EQ(file.substr(texts), copied);
  std::vector<Block> index = IndexOf(file);
  ASSERT_EQ(index.size(), 3u);
  EXPECT_EQ(index[0].id, 7u);
  EXPECT_EQ(index[0].title, "First");
  EXPECT_EQ(file.substr(static_cast<std::size_t>(index[0].offset), 8), "text one");
  EXPECT_EQ(index[1].title, "Second");
  EXPECT_EQ(file.substr(static_cast<std::size_t>(index[1].offset), 8), "text two");
  EXPECT_EQ(index[2].id, 7u);  // blocks may share an id
  EXPECT_EQ(file.substr(static_cast<std::size_t>(index[2].offset)), "last line without end");
  EXPECT_EQ(file.substr(4 + 36 * 3, 36), kTerminator);
}

// The title starts behind the first comma, so later commas belong to it, and it loses its outer
// blanks. The last case shows the order: the cut to 29 characters leaves a blank at the end, and
// trimming then takes it away, which gives 28.
TEST(HelpFile, IdsAndTitles) {
  struct Case {
    std::string startLine;
    unsigned id;
    std::string title;
  } cases[] = {
      {"*B 12,  Main menu  \r\n", 12, "Main menu"},
      {"*B 12\r\n", 12, ""},
      {"*B 3,Files, folders\r\n", 3, "Files, folders"},
      {"*B -1,Minus\r\n", 0xFFFF, "Minus"},
      {"*B +5,Plus\r\n", 5, "Plus"},
      {"*B 65537,Wraps\r\n", 1, "Wraps"},
      {"*B 123456789012345678901234567890,Huge\r\n", 2770, "Huge"},  // the number modulo 65536
      {"*B    42 anything, Title\r\n", 42, "Title"},
      {"*B ,No number\r\n", 0, "No number"},
      {"*B x1,Letters first\r\n", 0, "Letters first"},
      {"*B 1,12345678901234567890123456789012345\r\n", 1, "12345678901234567890123456789"},
      {"*B 1,1234567890123456789012345678 tail\r\n", 1, "1234567890123456789012345678"},
  };
  for (const Case& c : cases) {
    TempHome home;
    std::string file = Compile(home, c.startLine + "*E\r\n");
    std::vector<Block> index = IndexOf(file);
    ASSERT_EQ(index.size(), 1u) << c.startLine;
    EXPECT_EQ(index[0].id, c.id) << c.startLine;
    EXPECT_EQ(index[0].title, c.title) << c.startLine;
    // Bytes behind the title's terminator are zeros.
    EXPECT_EQ(file.substr(4 + 2 + c.title.size(), 30 - c.title.size()), std::string(30 - c.title.size(), '\0'));
  }
}

TEST(HelpFile, RawBytesAreDataAndLongLinesComeInPieces) {
  TempHome home;
  // The explicit length 20 keeps what follows the NUL; without it the string would end after
  // "nul".
  std::string text = std::string("nul\0cr\rctrl-z\x1a end\r\n", 20);
  std::string longLine(1023, 'x');
  std::string source = "*B 1,Raw\r\n" + text + longLine + "*B 2,Piece\n" + "*E\n";
  std::string file = Compile(home, source);
  std::size_t texts = 4 + 36 * 3 + 4;
  EXPECT_EQ(file.substr(texts), source);
  std::vector<Block> index = IndexOf(file);
  // The 1023 x's are read as one piece, so the "*B 2" that follows them is the
  // start of a line of its own: a start line.
  ASSERT_EQ(index.size(), 2u);
  EXPECT_EQ(index[1].title, "Piece");
  EXPECT_EQ(file.substr(static_cast<std::size_t>(index[1].offset)), "*E\n");
}

TEST(HelpFile, MissingSourceLeavesAnOldCompiledFile) {
  TempHome home;
  // With no source there is neither a complaint nor an empty result: the heading is printed and
  // the old file stays.
  home.Write("MARLIX.HLX", "old");
  EXPECT_EQ(RunInHome(home, CompileHelpFile), kHeading);
  EXPECT_EQ(home.Read("MARLIX.HLX"), "old");
}

TEST(HelpFile, LowerCaseNamesAreReadAndReplaced) {
  TempHome home;
  home.Write("marlix.hlp", "*B 1,Intro\r\nHello\r\n*E\r\n");
  home.Write("marlix.hlx", "stale");
  EXPECT_EQ(RunInHome(home, CompileHelpFile), kHeading);
  // The result takes the place of marlix.hlx under its own spelling; a second file in capitals
  // would show up in this list.
  EXPECT_EQ(home.List(), (std::vector<std::string>{"marlix.hlp", "marlix.hlx"}));
  EXPECT_EQ(home.Read("marlix.hlx").size(), 103u);
}

TEST(HelpFile, ManyBlocks) {
  TempHome home;
  std::string source;
  // The index alone takes 36 * 5001 = 180,036 bytes, so each offset lies beyond what 16 bits can
  // hold.
  for (int i = 0; i < 5000; ++i) source += "*B " + std::to_string(i) + ",Block " + std::to_string(i) + "\r\ntext\r\n*E\r\n";
  std::string file = Compile(home, source);
  std::vector<Block> index = IndexOf(file);
  ASSERT_EQ(index.size(), 5000u);
  // Steps of 997 sample six blocks from 0 to 4985.
  for (int i = 0; i < 5000; i += 997) {
    EXPECT_EQ(index[i].id, static_cast<unsigned>(i));
    EXPECT_EQ(index[i].title, "Block " + std::to_string(i));
    EXPECT_EQ(file.substr(static_cast<std::size_t>(index[i].offset), 6), "text\r\n");
  }
  EXPECT_EQ(file.size(), 4 + 36 * 5001 + 4 + source.size());
}

// The source is rewritten when the compiler rewinds it for its second pass.
const TempHome* changedHome = nullptr;
std::string changedSource;
int RewriteSourceAtRewind(std::string_view call, const std::string&) {
  if (KindOfCall(call) == CallKind::Seek && changedHome != nullptr) {
    changedHome->Write("MARLIX.HLP", changedSource);
    changedHome = nullptr;
  }
  return 0;
}

TEST(HelpFile, ASourceChangedBetweenThePassesIsRefused) {
  POSIX_ONLY("a source rewritten while it is read (Windows lets no program write a source the compiler has open)");
  const std::string three = "*B 1,One\r\na\r\n*E\r\n*B 2,Two\r\nb\r\n*E\r\n*B 3,Three\r\nc\r\n*E\r\n";
  const std::string one = "*B 1,One\r\na\r\n*E\r\n";
  for (const auto& [first, second] : {std::pair{three, one}, std::pair{one, three}}) {  // shrunk, grown
    TempHome home;
    home.Write("MARLIX.HLX", "old compiled file");
    home.Write("MARLIX.HLP", first);
    changedHome = &home;
    changedSource = second;
    SetSystemCallFault(RewriteSourceAtRewind);
    std::string console = RunInHome(home, CompileHelpFile);
    SetSystemCallFault(nullptr);
    EXPECT_EQ(console, kHeading + "\n  Changed while being read: " + home.File("MARLIX.HLP"));
    EXPECT_TRUE(RunFailed());
    EXPECT_EQ(home.Read("MARLIX.HLX"), "old compiled file");
    EXPECT_EQ(home.List(), (std::vector<std::string>{"MARLIX.HLP", "MARLIX.HLX"}));
  }
}

TEST(HelpFile, ACopyStoppedEarlyWithWarningsAddsNoFalseWarning) {
  // With -W the copying pass stops at a block the first pass did not count:
  // the source changed, and that is all that is said (the block it stopped
  // in is not one "without an end line").
  POSIX_ONLY("a source rewritten while it is read (Windows lets no program write a source the compiler has open)");
  TempHome home;
  home.Write("MARLIX.HLX", "old compiled file");
  home.Write("MARLIX.HLP", "*B 1,One\r\na\r\n*E\r\n");
  changedHome = &home;
  changedSource = "*B 1,One\r\na\r\n*E\r\n*B 2,Two\r\nb\r\n*E\r\n";
  RunOptions warnings;
  warnings.warnings = true;
  SetSystemCallFault(RewriteSourceAtRewind);
  std::string console = RunInHome(home, CompileHelpFile, warnings);
  SetSystemCallFault(nullptr);
  EXPECT_EQ(console, kHeading + "\n  Changed while being read: " + home.File("MARLIX.HLP"));
  EXPECT_EQ(home.Read("MARLIX.HLX"), "old compiled file");
}

// The blocks are copied from the source file after it has been read: a read
// or a write that fails at any call of the compile, the copy's own included,
// keeps the old compiled file and leaves no temporary file behind; past the
// last call the file is compiled.
CallKind countedPrimitive;
int callsBeforeFailure = 0;
int FailFromTheNthCall(std::string_view call, const std::string&) {
  return KindOfCall(call) == countedPrimitive && callsBeforeFailure-- <= 0 ? InputOutputErrorCode() : 0;
}
#ifndef _WIN32
// A splice into the copy's pipe reads, one out of it writes.
int FailFromTheNthSplice(bool in) {
  return (in ? CallKind::Read : CallKind::Write) == countedPrimitive && callsBeforeFailure-- <= 0
             ? InputOutputErrorCode()
             : 0;
}
#endif

TEST(HelpFile, AFailingReadOrWriteOfTheCopyKeepsTheOldFile) {
  const std::string source = "*B 1,One\r\n" + std::string(3000, 'a') + "\r\n*E\r\nfree text\r\n*B 2,Two\r\nb\r\n*E\r\n";
  const struct {
    CallKind primitive;
    const char* complaint;
  } cases[] = {{CallKind::Read, "\n  Cannot read "}, {CallKind::Write, "\n  Cannot write "}};
  for (const auto& c : cases) {
    bool compiled = false;
    for (int calls = 0; !compiled && calls < 10; ++calls) {
      SCOPED_TRACE(std::to_string(static_cast<int>(c.primitive)) + " fails after " + std::to_string(calls));
      TempHome home;
      home.Write("MARLIX.HLP", source);
      home.Write("MARLIX.HLX", "old compiled file");
      countedPrimitive = c.primitive;
      callsBeforeFailure = calls;
      SetSystemCallFault(FailFromTheNthCall);
#ifndef _WIN32
      SetSpliceFault(FailFromTheNthSplice);
#endif
      std::string console = RunInHome(home, CompileHelpFile);
#ifndef _WIN32
      SetSpliceFault(nullptr);
#endif
      SetSystemCallFault(nullptr);
      compiled = console == kHeading;
      if (compiled) {
        EXPECT_EQ(home.Read("MARLIX.HLX").size(), 4 + 36 * 3 + 4 + source.size() - 11);
      } else {
        EXPECT_EQ(console.substr(0, kHeading.size() + std::strlen(c.complaint)), kHeading + c.complaint);
        EXPECT_TRUE(RunFailed());
        EXPECT_EQ(home.Read("MARLIX.HLX"), "old compiled file");
      }
      EXPECT_EQ(home.List(), (std::vector<std::string>{"MARLIX.HLP", "MARLIX.HLX"}));
      ResetRunStatus();
    }
    EXPECT_TRUE(compiled) << "the compile ends within ten calls";
  }
}

// More blocks than the index holds in memory: the records and stretches
// found are set aside in a scratch file and read back, with the bytes of the
// compiled file those of an index held whole, and the same where no scratch
// file can be made or a write to it fails (the rest is then held). One that
// cannot be read back fails the compile, which keeps the old file.
const TempHome* scratchHome = nullptr;
bool rewound = false;
int writes = 0;
// The scratch file is the one file opened outside the home.
int FailScratchCreation(std::string_view call, const std::string& path) {
  return KindOfCall(call) == CallKind::Open && path.rfind(scratchHome->path, 0) != 0 ? InputOutputErrorCode() : 0;
}
int FailTheSecondSegment(std::string_view call, const std::string&) {
  return KindOfCall(call) == CallKind::Write && ++writes == 4 ? InputOutputErrorCode() : 0;  // three writes a segment
}
int FailTheReadBack(std::string_view call, const std::string&) {
  if (KindOfCall(call) == CallKind::Seek) rewound = true;  // the source rewound: what follows reads the scratch file
  return KindOfCall(call) == CallKind::Read && rewound ? InputOutputErrorCode() : 0;
}

TEST(HelpFile, AnIndexBeyondItsBoundInMemoryIsSetAsideWithTheSameBytes) {
  const std::size_t blocks = 2 * kHeldHelpRecords + 1500;  // two segments set aside, the rest held
  std::string source, texts, index;
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < blocks; ++i) {
    const std::string start = "*B " + std::to_string(i) + ",T" + std::to_string(i) + "\r\n";
    starts.push_back(texts.size() + start.size());
    const std::string block = start + "x\r\n*E\r\n";
    source += block;
    texts += block;
    if (i % 4 != 0) source += "free\r\n";  // most blocks a stretch of their own, some joined
  }
  const std::size_t header = 4 + 36 * (blocks + 1) + 4;
  for (std::size_t i = 0; i < blocks; ++i)
    index += Record(static_cast<unsigned>(i % 65536), "T" + std::to_string(i), static_cast<long>(header + starts[i]));
  const std::string expected = kMarker + index + kTerminator + kSeparator + texts;
  const struct {
    const char* what;
    SystemCallFault fault;
  } cases[] = {{"set aside", nullptr}, {"no scratch file", FailScratchCreation}, {"a write fails", FailTheSecondSegment}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempHome home;
    scratchHome = &home;
    writes = 0;
    home.Write("MARLIX.HLP", source);
    SetSystemCallFault(c.fault);
    std::string console = RunInHome(home, CompileHelpFile);
    SetSystemCallFault(nullptr);
    EXPECT_EQ(console, kHeading);
    EXPECT_TRUE(home.Read("MARLIX.HLX") == expected);
    EXPECT_EQ(home.List(), (std::vector<std::string>{"MARLIX.HLP", "MARLIX.HLX"}));
  }
  TempHome home;
  home.Write("MARLIX.HLP", source);
  home.Write("MARLIX.HLX", "old compiled file");
  rewound = false;
  SetSystemCallFault(FailTheReadBack);
  std::string console = RunInHome(home, CompileHelpFile);
  SetSystemCallFault(nullptr);
  EXPECT_EQ(console.substr(0, console.find(':')), kHeading + "\n  Cannot read back the help index set aside");
  EXPECT_TRUE(RunFailed());
  ResetRunStatus();
  EXPECT_EQ(home.Read("MARLIX.HLX"), "old compiled file");
  EXPECT_EQ(home.List(), (std::vector<std::string>{"MARLIX.HLP", "MARLIX.HLX"}));
}

// A help source whose second block would begin past 2 GB of the compiled
// file: its offset does not fit the index's 32-bit field, or fits only until
// the index ahead of the blocks is counted. The source is refused and the
// old file stays. The first block is a hole of zeros (a sparse file).
TEST(HelpFile, BlocksPast2GBAreRefused) {
  POSIX_ONLY("sparse files");
  constexpr std::uint64_t kLargest = 0x7FFFFFFF;  // of the 32-bit offsets
  const std::string before = "*B 1,One\r\n", after = "\r\n*E\r\n*B 2,Two\r\nx\r\n*E\r\n";
  const std::uint64_t header = 4 + 36 * 3 + 4;  // marker, three records, separator
  const struct {
    const char* what;
    std::uint64_t secondOffset;  // in the file's blocks, behind its start line
  } cases[] = {{"past the field", kLargest + 1}, {"past the field with the index", kLargest - header + 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempHome home;
    home.Write("MARLIX.HLX", "old compiled file");
    home.Write("MARLIX.HLP", before);
    const std::uint64_t zeros = c.secondOffset - before.size() - 16;  // "\r\n*E\r\n" and "*B 2,Two\r\n"
    std::filesystem::resize_file(HostFsPath(home.File("MARLIX.HLP")), before.size() + zeros);
    {
      std::ofstream append(HostFsPath(home.File("MARLIX.HLP")), std::ios::binary | std::ios::app);
      append << after;
    }
    EXPECT_EQ(RunInHome(home, CompileHelpFile),
              kHeading + "\n  Help file too large: block offsets past 2 GB do not fit the index");
    EXPECT_TRUE(RunFailed());
    ResetRunStatus();
    EXPECT_EQ(home.Read("MARLIX.HLX"), "old compiled file");
    EXPECT_EQ(home.List(), (std::vector<std::string>{"MARLIX.HLP", "MARLIX.HLX"}));
  }
}

}  // namespace
