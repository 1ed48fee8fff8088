// The usage text of velquist-dump names every kind of compiled file of the
// table that the program reads them by (common/Kinds.h).
#include <gtest/gtest.h>

#include "DumpTestSupport.h"
#include "SourceTexts.h"
#include "common/Kinds.h"

namespace {

TEST(DumpUsageLists, TheUsageTextNamesEveryKind) {
  const DumpRun help = RunDump({"--help"});
  ASSERT_EQ(help.exitCode, 0);
  std::vector<std::string> compiled;
  for (const KindEntry& kind : kKinds) compiled.push_back(kind.compiled);
  const std::string kinds = TextBetween(help.out, "The kind of each FILE", "A random index", "the kinds");
  EXPECT_EQ(Sorted(ExtensionsIn(kinds)), Sorted(compiled));
  const std::string format = TextBetween(help.out, "--format=KIND", "--text", "--format");
  for (const KindEntry& kind : kKinds) EXPECT_NE(format.find(kind.name), std::string::npos) << kind.name;
}

}  // namespace
