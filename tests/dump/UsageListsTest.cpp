// The usage text of velquist-dump names every kind of compiled file of the
// table that the program reads them by (common/Kinds.h); and its options,
// which the command line takes, are those of its manual page, docs/dump.md
// and its completion, with the same letters and a value where they take one.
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

// The facts of an option that both lists show.
std::string Facts(const ListedOption& option, bool letter) {
  return "--" + option.name + (option.takesValue ? "=" : "") + (letter && option.letter != 0 ? std::string(" -") + option.letter : "");
}

std::vector<std::string> FactsOf(const std::vector<ListedOption>& listed, bool letters) {
  std::vector<std::string> facts;
  for (const ListedOption& option : listed) facts.push_back(Facts(option, letters));
  return Sorted(facts);
}

TEST(DumpUsageLists, EveryListNamesTheOptionsOfTheUsageText) {
  const std::vector<ListedOption> usage = OptionsInUsage(RunDump({"--help"}).out);
  ASSERT_GE(usage.size(), 8u);
  EXPECT_EQ(FactsOf(OptionsInManPage(ReadSourceText("man/velquist-dump.1")), true), FactsOf(usage, true))
      << "velquist-dump(1)";
  EXPECT_EQ(FactsOf(OptionsInDocTable(ReadSourceText("docs/dump.md")), true), FactsOf(usage, true)) << "docs/dump.md";
  EXPECT_EQ(FactsOf(OptionsInCompletion(ReadSourceText("completion/velquist-dump.bash")), false), FactsOf(usage, false))
      << "completion";
  // The command line takes each by its name (--version stops the reading
  // before the files are asked for).
  for (const ListedOption& option : usage) {
    const DumpRun run = RunDump({"--" + option.name + (option.takesValue ? "=x" : ""), "--version"});
    EXPECT_EQ(run.err.find("unrecognized option"), std::string::npos) << option.name << ": " << run.err;
  }
}

}  // namespace
