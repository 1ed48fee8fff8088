// Every list of the six kinds that the project writes out by hand (the
// usage text, the manual pages, the completion scripts, the docs) names the
// kinds of the one table, common/Kinds.h: a kind added there and missed in
// a list fails here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SourceTexts.h"
#include "common/Kinds.h"
#include "driver/Options.h"

namespace {

std::vector<std::string> SourceExtensions() {
  std::vector<std::string> list;
  for (const KindEntry& kind : kKinds) list.push_back(kind.source);
  return list;
}

std::vector<std::string> CompiledExtensions() {
  std::vector<std::string> list;
  for (const KindEntry& kind : kKinds) list.push_back(kind.compiled);
  return list;
}

std::vector<std::string> KindWords() {
  std::vector<std::string> list;
  for (const KindEntry& kind : kKinds) list.push_back(kind.name);
  return list;
}

// Every extension of a kind: its source's and its compiled files'.
std::vector<std::string> FilesOf(const KindEntry& kind) {
  std::vector<std::string> files{kind.source, kind.compiled};
  if (IsPair(kind)) files.push_back(kind.companion);
  return files;
}

std::vector<std::string> EveryExtension() {
  std::vector<std::string> list;
  for (const KindEntry& kind : kKinds)
    for (const std::string& extension : FilesOf(kind)) list.push_back(extension);
  return list;
}

// The lines that follow ".TP" in a part of a manual page: the heads of its
// tagged paragraphs.
std::vector<std::string> TaggedHeads(const std::string& part) {
  return DistinctMatches(part, R"(\n\.TP\n([^\n]*))");
}

std::vector<std::string> WithDots(const std::vector<std::string>& words) {
  std::vector<std::string> list;
  for (const std::string& word : words) list.push_back("." + word);
  return list;
}

TEST(KindLists, TheUsageTextAndTheOperandErrorNameTheSourcesInTheirOrder) {
  EXPECT_EQ(ExtensionsIn(TextBetween(HelpText(), "SOURCE files given (", ")", "--help")), SourceExtensions());
  EXPECT_EQ(ExtensionsIn(KindExtensions(KindFile::Source, ", ", " or ")), SourceExtensions());
}

TEST(KindLists, TheManualPageOfVelquistNamesEveryKind) {
  const std::string page = ReadSourceText("man/velquist.1");
  // The steps of a run: every file of every kind, the sources in the order
  // of the steps.
  const std::string steps = TextBetween(page, "A run goes in this fixed order:", ".IP 7.", "the run's steps");
  EXPECT_EQ(Sorted(ExtensionsIn(steps)), Sorted(EveryExtension()));
  std::vector<std::string> sourcesInSteps;
  for (const std::string& extension : ExtensionsIn(steps))
    if (KindWithExtension(extension, KindFile::Source) != nullptr) sourcesInSteps.push_back(extension);
  EXPECT_EQ(sourcesInSteps, SourceExtensions());
  // The SOURCE operand.
  EXPECT_EQ(ExtensionsIn(TextBetween(page, "Source files to compile alone", "(in any letter case)", "SOURCE")), SourceExtensions());
  // FILES: one entry for each kind, in the order of the steps, naming its
  // source and its compiled files.
  const std::vector<std::string> heads = TaggedHeads(TextBetween(page, ".SH FILES", ".PP", "FILES"));
  ASSERT_EQ(heads.size(), kKindCount);
  for (std::size_t i = 0; i < kKindCount; ++i) {
    SCOPED_TRACE(heads[i]);
    EXPECT_EQ(Sorted(ExtensionsIn(heads[i])), Sorted(FilesOf(kKinds[i])));
  }
}

TEST(KindLists, TheManualPageOfVelquistDumpNamesEveryCompiledKind) {
  const std::string page = ReadSourceText("man/velquist-dump.1");
  const std::string kinds = TextBetween(page, "The kind of a file is told", "Each printed source", "the kinds");
  std::vector<std::string> read;
  for (const std::string& head : TaggedHeads(kinds)) {
    for (const std::string& extension : ExtensionsIn(head)) read.push_back(extension);
  }
  EXPECT_EQ(Sorted(read), Sorted(CompiledExtensions()));
  const std::string format = TextBetween(page, "\\-\\-format= KIND", ".TP", "--format");
  EXPECT_EQ(Sorted(DistinctMatches(format, R"(\n\.BR? ([a-z]+))")), Sorted(KindWords()));
}

TEST(KindLists, TheCompletionsOfferEveryKind) {
  const std::string velquist = ReadSourceText("completion/velquist.bash");
  const std::vector<std::string> sources = DistinctMatches(velquist, R"(\\\.\(([A-Z|]+)\)\$)");
  ASSERT_EQ(sources.size(), 1u) << "the pattern of source names";
  EXPECT_EQ(WithDots(DistinctMatches("|" + sources.front(), R"(\|([A-Z]+))")), SourceExtensions());

  const std::string dump = ReadSourceText("completion/velquist-dump.bash");
  const std::vector<std::string> words = DistinctMatches(dump, R"(local kinds='([a-z ]+)')");
  ASSERT_EQ(words.size(), 1u) << "the kinds of --format";
  EXPECT_EQ(DistinctMatches(" " + words.front(), R"( ([a-z]+))"), KindWords());
  const std::vector<std::string> compiled = DistinctMatches(dump, R"(\n *([A-Z]{3}(?: \| [A-Z]{3})*)\))");
  ASSERT_EQ(compiled.size(), 1u) << "the case of compiled names";
  EXPECT_EQ(WithDots(DistinctMatches(compiled.front(), R"(([A-Z]{3}))")), CompiledExtensions());
}

TEST(KindLists, TheDocsOfVelquistDumpNameEveryCompiledKind) {
  const std::string doc = ReadSourceText("docs/dump.md");
  EXPECT_EQ(Sorted(DistinctMatches(doc, R"(\n\| `(\.[A-Z]{3})` \|)")), Sorted(CompiledExtensions()));
  const std::string sources = ReadSourceText("docs/options.md");
  EXPECT_EQ(ExtensionsIn(TextBetween(sources, "An operand that names a file with the extension", "is a source",
                                     "Source files as operands")),
            SourceExtensions());
}

}  // namespace
