// The help compiler's scan from marker to marker through its window gives
// the very bytes of the line-by-line copy that runs with warnings: checked
// on sources of several windows whose markers, long lines cut into pieces,
// CR bytes, NUL bytes and missing line feeds fall on every kind of boundary.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "TestHome.h"
#include "help/HelpFile.h"
#include "help/HelpScan.h"
#include "platform/RunHost.h"

#if defined(__SANITIZE_ADDRESS__)
#define HELP_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HELP_TEST_SANITIZED 1
#endif
#endif

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

constexpr std::size_t kPiece = kHelpLineBufferSize - 1;

// A source of at least size bytes of lines drawn at random: markers of every
// form and near-forms, text with stars, and long lines whose pieces begin
// with markers or not.
std::string RandomSource(unsigned seed, std::size_t size) {
  const std::vector<std::string> lines = {
      "*B 12, Title here\r\n", "*b 7,x\n", "*B", "*B\t1,not a block\n", "*E\r\n", "*e", "*END\n",
      "text * with a star\n",  "*",        "\n", "\r\n",                  "*B -5\n", "plain help text\r\n",
      std::string("\0\x1a*B 3,z\n", 8), "**B 4,not\n", " *B 5,not\n"};
  std::mt19937 random(seed);
  std::string source;
  while (source.size() < size) {
    if (random() % 16 != 0) {
      source += lines[random() % lines.size()];
      continue;
    }
    const std::size_t lengths[] = {kPiece - 2, kPiece - 1, kPiece, kPiece + 1, 2 * kPiece, 2 * kPiece + 1, 3000};
    std::string line(lengths[random() % 7], 'a');
    for (std::size_t at = 0; at < line.size(); at += kPiece) {
      const char* starts[] = {"*B 9,piece", "*E", "* B", "x*B 1"};
      line.replace(at, 0, starts[random() % 4]);
    }
    source += line + (random() % 2 ? "\n" : "");
  }
  return source;
}

// The source compiled by the scan; expected to be what the line-by-line
// copy (with warnings) gives.
std::string CompiledLikeLineByLine(const std::string& source) {
  RunOptions warnings;
  warnings.warnings = true;
  TempHome scanned, lineByLine;
  scanned.Write("MARLIX.HLP", source);
  lineByLine.Write("MARLIX.HLP", source);
  RunInHome(scanned, CompileHelpFile);
  RunInHome(lineByLine, CompileHelpFile, warnings);
  std::string compiled = scanned.Read("MARLIX.HLX");
  EXPECT_TRUE(compiled == lineByLine.Read("MARLIX.HLX")) << "not the bytes of the line-by-line copy";
  return compiled;
}

TEST(HelpScan, GivesTheBytesOfTheLineByLineCopy) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    std::string source = RandomSource(seed, seed % 2 ? 5000 : 2 * kHelpWindowSize + 12345);
    EXPECT_GT(CompiledLikeLineByLine(source).size(), 44u + 36 * 10) << "blocks were found";
  }
}

// A start line cut by the end of the window, a marker piece of a long line
// that the window's end cuts, and a block that runs over into the next
// window: the record and the bytes are those of a source read a line at a
// time.
TEST(HelpScan, MarkersAcrossTheWindowsEdge) {
  for (std::size_t shift : {0, 1, 2, 3, 500, 1022, 1023, 1024}) {
    SCOPED_TRACE(shift);
    std::string source = "*B 1,First\r\n" + std::string(kHelpWindowSize - 12 - shift, 'x') + "\n" +
                         "*B 2,Across the edge\r\ntext\r\n*E\r\n" + std::string(kPiece, 'y') + "*B 3,Piece\n*E";
    EXPECT_EQ(CompiledLikeLineByLine(source).size(), 4 + 36 * 4 + 4 + source.size() - kPiece)
        << "all blocks but the y's";
  }
}

#ifndef _WIN32

// The peak resident memory, in KB, of a child process that compiles the help
// source of home.
long PeakOfCompile(const TempHome& home) {
  int result[2];
  if (pipe(result) != 0) return -1;
  pid_t child = fork();
  if (child == 0) {
    RunInHome(home, CompileHelpFile);
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    long peak = usage.ru_maxrss;
    _exit(write(result[1], &peak, sizeof peak) == sizeof peak ? 0 : 1);
  }
  close(result[1]);
  long peak = -1;
  if (read(result[0], &peak, sizeof peak) != sizeof peak) peak = -1;
  close(result[0]);
  waitpid(child, nullptr, 0);
  return peak;
}

// However large the source, the compiler holds its window, a line and the
// index: 64 MB of blocks cost no more than the window and the index over a
// source of one block.
TEST(HelpScan, MemoryStaysBounded) {
#ifdef HELP_TEST_SANITIZED
  GTEST_SKIP() << "the sanitizer's shadow memory and quarantine make the peak its own";
#endif
  std::string block = "*B 1,Block\r\n" + std::string(1000, 't') + "\r\n*E\r\n";
  std::string small = block, large;
  std::size_t blocks = 64 * 1024;
  large.reserve(blocks * block.size());
  for (std::size_t i = 0; i < blocks; ++i) large += block;
  TempHome smallHome, largeHome;
  smallHome.Write("MARLIX.HLP", small);
  largeHome.Write("MARLIX.HLP", large);
  large = std::string();
  long smallPeak = PeakOfCompile(smallHome), largePeak = PeakOfCompile(largeHome);
  ASSERT_GT(smallPeak, 0);
  ASSERT_GT(largePeak, 0);
  long index = static_cast<long>(36 * (blocks + 1) / 1024);
  EXPECT_LE(largePeak - smallPeak, index + 2 * 1024) << "KB above a source of one block";
}

#endif

}  // namespace
