// --warnings on random sources: one small source per warning, with the line
// it names; the random text file and index stay byte for byte the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RandomTestSupport.h"

namespace {

TEST(RandomWarnings, OneSourcePerWarning) {
  const struct {
    std::string source;
    std::vector<std::string> warnings;  // each "<problem> in line <n> of MARLIX.RAN: <text>"
  } cases[] = {
      {"Default:\n- hi\nT:\n* x\nT = a, b\nc\n- y\nT = {\n d\n}\n", {}},
      {"- early\nGroup\n- one\n", {"Item before the first group is dropped in line 1 of MARLIX.RAN: - early"}},
      {"Group\n-\n- next\n", {"Item without text: it shows the text of the next item in line 2 of MARLIX.RAN: -"}},
      {"Group\n- a\n; comment\ngroup\n", {"Group defined twice (first in line 1) in line 4 of MARLIX.RAN: group"}},
      {"T:\n- t\nb\nT = a, b\n",
       {"Name passed over: a group of that name exists (first in line 3) in line 4 of MARLIX.RAN: b"}},
      {"T:\nT = a\nT = a\n",
       {"Name passed over: a group of that name exists (first in line 2) in line 3 of MARLIX.RAN: a"}},
      {"T = a\nT:\n",
       {"No template of this name before this line: the assignment is passed over in line 1 of MARLIX.RAN: T:"}},
      {"T:\nT = {\n a\n b\n",
       {"No closing brace: every line to the end of the source was read as names in line 2 of MARLIX.RAN: T"}},
      {"Group\n- " + std::string(253, 'x') + "\n",
       {"Line longer than 255 characters: the rest is read as the next line in line 2 of MARLIX.RAN"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source.substr(0, 60));
    TempHome home;
    const std::string complaints = CompileRandom(home, c.source);
    const std::string texts = home.Read("MARLIX.RLN"), index = home.Read("MARLIX.RDX");
    RunOptions options;
    options.warnings = true;
    std::string expected = kRandomHeading + complaints;
    for (const std::string& warning : c.warnings) expected += "\n  Warning: " + warning;
    EXPECT_EQ(RunInHome(home, CompileRandomSystem, options), expected);
    EXPECT_EQ(home.Read("MARLIX.RLN"), texts);
    EXPECT_EQ(home.Read("MARLIX.RDX"), index);
  }
}

}  // namespace
