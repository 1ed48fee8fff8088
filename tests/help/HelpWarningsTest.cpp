// --warnings on help sources: one small source per warning, with the line it
// names, and the compiled file byte for byte the same as without warnings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestHome.h"
#include "help/HelpFile.h"

namespace {

// Has no trailing newline, because each expected warning adds its own "\n  Warning " in front. The
// outputs are compared whole, so an extra or missing line fails the case.
const std::string kHeading = "\nProcessing Help File.";

RunOptions Warnings() {
  RunOptions options;
  options.warnings = true;
  return options;
}

TEST(HelpWarnings, OneSourcePerWarning) {
  // An empty list means the heading must stand alone even with warnings on. Two values worth
  // knowing: 70000 is stored as 70000 - 65536 = 4464, while -1 draws no range warning; and the
  // title with blanks around it passes because its 29 characters are counted after trimming.
  const struct {
    std::string source;
    std::vector<std::string> warnings;  // each "in line <n> of MARLIX.HLP: <problem>: <text>"
  } cases[] = {
      {"*B 1,Good\r\ntext\r\n*E\r\nfree commentary\r\n*B 2,Also good\r\n*E\r\n", {}},
      {"*B3\r\n*B 1,A\r\n*E\r\n",
       {"in line 1 of MARLIX.HLP: Not a help block start line (no blank after *B): *B3"}},
      {"*B 1,A\r\n*b\t3,Tab\r\n*E\r\n",
       {"in line 2 of MARLIX.HLP: Not a help block start line (no blank after *B): *b\t3,Tab"}},
      {"*B abc,Title\r\n*E\r\n",
       {"in line 1 of MARLIX.HLP: Help block number is no number (the block is number 0): *B abc,Title"}},
      {"*B ,Title\r\n*E\r\n",
       {"in line 1 of MARLIX.HLP: Help block number is no number (the block is number 0): *B ,Title"}},
      {"*B 70000,Big\r\n*E\r\n*B -1,Minus one\r\n*E\r\n",
       {"in line 1 of MARLIX.HLP: Help block number out of range (stored as 4464): *B 70000,Big"}},
      {"*B 7,One\r\n*E\r\n\r\n*B 7,Two\r\n*E\r\n",
       {"in line 4 of MARLIX.HLP: Help block number 7 given twice (first in line 1): *B 7,Two"}},
      {"*B 1,First\r\ntext\r\n*B 2,Second\r\n*E\r\n",
       {"in line 1 of MARLIX.HLP: Help block without an end line: *B 1,First"}},
      {"*B 1,Last\r\ntext\r\n", {"in line 1 of MARLIX.HLP: Help block without an end line: *B 1,Last"}},
      {"*B 1,This title is longer than twenty-nine\r\n*E\r\n",
       {"in line 1 of MARLIX.HLP: Help block title cut to 29 characters: *B 1,This title is longer than twenty-nine"}},
      {"*B 1,  Exactly twenty-nine, it fits.  \r\n*E\r\n", {}},
      {"*B 1\r\n*E\r\n", {"in line 1 of MARLIX.HLP: Help block without a title (no comma): *B 1"}},
      {"*E\r\n*B 1,A\r\n*E\r\n*E\r\n",
       {"in line 1 of MARLIX.HLP: End line outside a help block: *E",
        "in line 4 of MARLIX.HLP: End line outside a help block: *E"}},
      // Warnings of one source come in the order of their lines, also when
      // a later line shows what is wrong with an earlier one.
      {"*B 1,Open\r\n*B2\r\n*B 1,Again\r\n",
       {"in line 1 of MARLIX.HLP: Help block without an end line: *B 1,Open",
        "in line 2 of MARLIX.HLP: Not a help block start line (no blank after *B): *B2",
        "in line 3 of MARLIX.HLP: Help block number 1 given twice (first in line 1): *B 1,Again",
        "in line 3 of MARLIX.HLP: Help block without an end line: *B 1,Again"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    // A home for each case, so that no compiled file of an earlier source can be read by mistake.
    TempHome home;
    home.Write("MARLIX.HLP", c.source);
    // The run without the option comes first: it shows that a faulty source stays silent by
    // default, and it makes the reference bytes.
    EXPECT_EQ(RunInHome(home, CompileHelpFile), kHeading) << "no warning without --warnings";
    // Must be read before the next run, which writes the same MARLIX.HLX again.
    const std::string plain = home.Read("MARLIX.HLX");
    std::string expected = kHeading;
    // The expected text keeps the order of the list, so the order of the warnings is tested along
    // with their wording.
    for (const std::string& warning : c.warnings) expected += "\n  Warning " + warning;
    EXPECT_EQ(RunInHome(home, CompileHelpFile, Warnings()), expected);
    EXPECT_EQ(home.Read("MARLIX.HLX"), plain);
  }
}

}  // namespace
