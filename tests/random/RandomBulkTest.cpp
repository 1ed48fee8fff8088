// Item lines taken in bulk from the reader's buffer give the very bytes,
// entries and messages of lines read one at a time: a source compiled as it
// is, against the same source with a CR before every line feed (DOS text
// drops it, and a line holding a CR is never taken in bulk). The sources
// span several read buffers and more than one gathered block of texts, with
// headings, templates, items without text, NUL bytes, long lines and items
// before any group falling on every kind of boundary.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "RandomTestSupport.h"
#include "random/GatheredWrites.h"

namespace {

std::string RandomLines(unsigned seed, std::size_t size) {
  const std::vector<std::string> lines = {
      "- an item of list zero\n", "*list one\n", "#  list two  \n", "$ x\n", "= four\n", "+five\n",
      "-\n", "- \n", "; a comment\n", "\n", "   \n", std::string("- before\0after\n", 15),
      "Tmpl = copy1, copy2\n", "\t- tabbed item\n"};
  std::mt19937 random(seed);
  std::string source = "- an item before any group\n";
  int groups = 0;
  while (source.size() < size) {
    unsigned pick = random() % 1000;
    if (pick == 0 && groups < 400) {
      source += (random() % 2 ? "Group" : "  Tmpl:  ") + std::to_string(groups++) + "\n";
    } else if (pick == 1) {
      const std::size_t lengths[] = {253, 254, 255, 256, 300, 600};
      source += "- " + std::string(lengths[random() % 6], 'y') + "\n";
    } else {
      source += lines[random() % lines.size()];
    }
  }
  return source;
}

std::string WithCarriageReturns(const std::string& source) {
  std::string dos;
  for (char c : source) {
    if (c == '\n') dos += '\r';
    dos += c;
  }
  return dos;
}

TEST(RandomBulk, GivesTheBytesOfLinesReadOneAtATime) {
  RunOptions warnings;
  warnings.warnings = true;
  for (unsigned seed = 1; seed <= 3; ++seed) {
    SCOPED_TRACE(seed);
    const std::string source = RandomLines(seed, seed == 1 ? 20000 : 5000000 + seed * 77777);
    TempHome bulk, lineByLine;
    bulk.Write("MARLIX.RAN", source);
    lineByLine.Write("MARLIX.RAN", WithCarriageReturns(source));
    EXPECT_EQ(RunInHome(bulk, CompileRandomSystem, warnings), RunInHome(lineByLine, CompileRandomSystem, warnings));
    const std::string text = bulk.Read("MARLIX.RLN");
    EXPECT_TRUE(text == lineByLine.Read("MARLIX.RLN")) << "the texts differ";
    EXPECT_TRUE(bulk.Read("MARLIX.RDX") == lineByLine.Read("MARLIX.RDX")) << "the indexes differ";
    if (seed > 1) {
      EXPECT_GT(text.size(), kGatheredBlockSize) << "more than one gathered block of texts";
    }
    ReadIndex(bulk.Read("MARLIX.RDX"));
  }
}

}  // namespace
