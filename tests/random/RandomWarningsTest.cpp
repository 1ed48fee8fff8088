// --warnings on random sources: one small source per warning, with the line
// it names; the random text file and index stay byte for byte the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RandomTestSupport.h"

namespace {

// Each source is compiled twice in one home, first without the option and then with it, so the
// plain run supplies both the expected complaints and the reference bytes of the two output files.
TEST(RandomWarnings, OneSourcePerWarning) {
  const struct {
    // Lengths count the marker: in the last case "- " and 253 letters make 255 characters, so only
    // the line feed is left for the next read, and the warning is still expected.
    std::string source;
    std::vector<std::string> warnings;  // each "in line <n> of MARLIX.RAN: <problem>: <text>"
  } cases[] = {
      {"Default:\n- hi\nT:\n* x\nT = a, b\nc\n- y\nT = {\n d\n}\n", {}},
      {"- early\nGroup\n- one\n", {"in line 1 of MARLIX.RAN: Item before the first group is dropped: - early"}},
      {"Group\n-\n- next\n", {"in line 2 of MARLIX.RAN: Item without text: it shows the text of the next item: -"}},
      {"Group\n- a\n; comment\ngroup\n", {"in line 4 of MARLIX.RAN: Group defined twice (first in line 1): group"}},
      {"T:\n- t\nb\nT = a, b\n",
       {"in line 4 of MARLIX.RAN: Name passed over: a group of that name exists (first in line 3): b"}},
      {"T:\nT = a\nT = a\n",
       {"in line 3 of MARLIX.RAN: Name passed over: a group of that name exists (first in line 2): a"}},
      {"T = a\nT:\n",
       {"in line 1 of MARLIX.RAN: No template of this name before this line: the assignment is passed over: T:"}},
      {"T:\nT = {\n a\n b\n",
       {"in line 2 of MARLIX.RAN: No closing brace: every line to the end of the source was read as names: T"}},
      {"Group\n- " + std::string(253, 'x') + "\n",
       {"in line 2 of MARLIX.RAN: Line longer than 255 characters: the rest is read as the next line"}},
  };
  for (const auto& c : cases) {
    // Cut to 60 characters because the long-line source would otherwise flood the trace.
    SCOPED_TRACE(c.source.substr(0, 60));
    TempHome home;
    const std::string complaints = CompileRandom(home, c.source);
    // Must be read before the second run, which writes the same two files again.
    const std::string texts = home.Read("MARLIX.RLN"), index = home.Read("MARLIX.RDX");
    RunOptions options;
    options.warnings = true;
    // CompileRandom strips the heading, so it is put back here; warnings are expected after the
    // complaints.
    std::string expected = kRandomHeading + complaints;
    for (const std::string& warning : c.warnings) expected += "\n  Warning " + warning;
    // Compares the whole console, so an extra, missing or reordered warning fails too; the first
    // case, with an empty list, must give none. The source is still in the home from
    // CompileRandom.
    EXPECT_EQ(RunInHome(home, CompileRandomSystem, options), expected);
    EXPECT_EQ(home.Read("MARLIX.RLN"), texts);
    EXPECT_EQ(home.Read("MARLIX.RDX"), index);
  }
}

}  // namespace
