// --warnings on help sources: one small source per warning, with the line it
// names, and the compiled file byte for byte the same as without warnings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestHome.h"
#include "help/HelpFile.h"

namespace {

const std::string kHeading = "\nProcessing Help File.";

RunOptions Warnings() {
  RunOptions options;
  options.warnings = true;
  return options;
}

TEST(HelpWarnings, OneSourcePerWarning) {
  const struct {
    std::string source;
    std::vector<std::string> warnings;  // each "<problem> in line <n> of MARLIX.HLP: <text>"
  } cases[] = {
      {"*B 1,Good\r\ntext\r\n*E\r\nfree commentary\r\n*B 2,Also good\r\n*E\r\n", {}},
      {"*B3\r\n*B 1,A\r\n*E\r\n",
       {"Not a help block start line (no blank after *B) in line 1 of MARLIX.HLP: *B3"}},
      {"*B 1,A\r\n*b\t3,Tab\r\n*E\r\n",
       {"Not a help block start line (no blank after *B) in line 2 of MARLIX.HLP: *b\t3,Tab"}},
      {"*B abc,Title\r\n*E\r\n",
       {"Help block number is no number (the block is number 0) in line 1 of MARLIX.HLP: *B abc,Title"}},
      {"*B ,Title\r\n*E\r\n",
       {"Help block number is no number (the block is number 0) in line 1 of MARLIX.HLP: *B ,Title"}},
      {"*B 70000,Big\r\n*E\r\n*B -1,Minus one\r\n*E\r\n",
       {"Help block number out of range (stored as 4464) in line 1 of MARLIX.HLP: *B 70000,Big"}},
      {"*B 7,One\r\n*E\r\n\r\n*B 7,Two\r\n*E\r\n",
       {"Help block number 7 given twice (first in line 1) in line 4 of MARLIX.HLP: *B 7,Two"}},
      {"*B 1,First\r\ntext\r\n*B 2,Second\r\n*E\r\n",
       {"Help block without an end line in line 1 of MARLIX.HLP: *B 1,First"}},
      {"*B 1,Last\r\ntext\r\n", {"Help block without an end line in line 1 of MARLIX.HLP: *B 1,Last"}},
      {"*B 1,This title is longer than twenty-nine\r\n*E\r\n",
       {"Help block title cut to 29 characters in line 1 of MARLIX.HLP: *B 1,This title is longer than twenty-nine"}},
      {"*B 1,  Exactly twenty-nine, it fits.  \r\n*E\r\n", {}},
      {"*B 1\r\n*E\r\n", {"Help block without a title (no comma) in line 1 of MARLIX.HLP: *B 1"}},
      {"*E\r\n*B 1,A\r\n*E\r\n*E\r\n",
       {"End line outside a help block in line 1 of MARLIX.HLP: *E",
        "End line outside a help block in line 4 of MARLIX.HLP: *E"}},
      // Warnings of one source come in the order of their lines, also when
      // a later line shows what is wrong with an earlier one.
      {"*B 1,Open\r\n*B2\r\n*B 1,Again\r\n",
       {"Help block without an end line in line 1 of MARLIX.HLP: *B 1,Open",
        "Not a help block start line (no blank after *B) in line 2 of MARLIX.HLP: *B2",
        "Help block number 1 given twice (first in line 1) in line 3 of MARLIX.HLP: *B 1,Again",
        "Help block without an end line in line 3 of MARLIX.HLP: *B 1,Again"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    TempHome home;
    home.Write("MARLIX.HLP", c.source);
    EXPECT_EQ(RunInHome(home, CompileHelpFile), kHeading) << "no warning without --warnings";
    const std::string plain = home.Read("MARLIX.HLX");
    std::string expected = kHeading;
    for (const std::string& warning : c.warnings) expected += "\n  Warning: " + warning;
    EXPECT_EQ(RunInHome(home, CompileHelpFile, Warnings()), expected);
    EXPECT_EQ(home.Read("MARLIX.HLX"), plain);
  }
}

}  // namespace
