// Every list of velquist's options written out by hand (the usage text and
// its copy in the README, the manual page, docs/options.md, the completion)
// names the options of the one table in Options.cpp, with the same letters,
// the same values, and a value where the option takes one; and the command
// line takes every option of the table by its name, its letter and each of
// its values.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "SourceTexts.h"
#include "driver/Options.h"

namespace {

std::vector<std::string> TableNames() {
  std::vector<std::string> names;
  for (const OptionSpec& spec : VelquistOptions()) names.push_back(spec.name);
  return Sorted(names);
}

std::vector<std::string> ValuesOf(const OptionSpec& spec) {
  std::vector<std::string> values;
  std::istringstream in(spec.values != nullptr ? spec.values : "");
  for (std::string value; in >> value;) values.push_back(value);
  return values;
}

// A manual page writes a dash in a value as "\-".
bool NamesValue(const std::string& text, const std::string& value) {
  std::string written;
  for (char c : value) written += c == '-' ? std::string(R"(\\?-)") : std::string(1, c);
  return std::regex_search(text, std::regex("(^|[^a-z0-9-])" + written + "($|[^a-z0-9-])"));
}

// Which of a list's facts to hold to the table: not every list shows
// letters or values.
struct Shown {
  bool letters = true;
  bool values = true;
};

void ExpectAgreesWithTable(const std::vector<ListedOption>& listed, const std::string& where, Shown shown) {
  SCOPED_TRACE(where);
  EXPECT_EQ(NamesOf(listed), TableNames());
  for (const OptionSpec& spec : VelquistOptions()) {
    SCOPED_TRACE(spec.name);
    const ListedOption* entry = nullptr;
    for (const ListedOption& option : listed)
      if (option.name == spec.name) entry = &option;
    if (entry == nullptr) continue;  // told above
    if (shown.letters) {
      EXPECT_EQ(entry->letter, spec.letter);
    }
    EXPECT_EQ(entry->takesValue, spec.argument != nullptr);
    if (!shown.values) continue;
    for (const std::string& value : ValuesOf(spec)) EXPECT_TRUE(NamesValue(entry->text, value)) << value;
  }
}

TEST(OptionLists, TheUsageTextAndItsCopyInTheReadmeNameEveryOption) {
  ExpectAgreesWithTable(OptionsInUsage(HelpText()), "--help", {});
  const std::string block = TextBetween(HelpText(), "\n\n", "\n\nExit status", "the options of --help");
  const std::string options = block.substr(block.find("\n  -"));
  EXPECT_NE(ReadSourceText("README.md").find(options), std::string::npos)
      << "the README shows the options of --help as they are:" << options;
}

TEST(OptionLists, TheManualPageAndTheDocsNameEveryOption) {
  ExpectAgreesWithTable(OptionsInManPage(ReadSourceText("man/velquist.1")), "velquist(1)", {});
  ExpectAgreesWithTable(OptionsInDocTable(ReadSourceText("docs/options.md")), "docs/options.md", {});
}

TEST(OptionLists, TheCompletionOffersEveryOptionAndItsValues) {
  const std::string script = ReadSourceText("completion/velquist.bash");
  ExpectAgreesWithTable(OptionsInCompletion(script), "completion", {.letters = false, .values = false});
  // The values it offers after an option: "--console) echo cp437 utf-8 ascii ;;".
  std::map<std::string, std::string> offered;
  const std::regex offer(R"(\n\s*--([a-z-]+)\) echo ([^;\n]*) ;;)");
  for (auto match = std::sregex_iterator(script.begin(), script.end(), offer); match != std::sregex_iterator(); ++match)
    offered[(*match)[1].str()] = (*match)[2].str();
  std::map<std::string, std::string> values;
  for (const OptionSpec& spec : VelquistOptions())
    if (spec.values != nullptr) values[spec.name] = spec.values;
  EXPECT_EQ(offered, values);
}

TEST(OptionLists, TheCommandLineTakesEveryOptionOfTheTable) {
  for (const OptionSpec& spec : VelquistOptions()) {
    std::vector<std::string> values = ValuesOf(spec);
    if (values.empty()) values.push_back(spec.argument != nullptr ? "out.kbd" : "");
    for (const std::string& value : values) {
      std::vector<std::vector<std::string>> forms{{"--" + std::string(spec.name) + (value.empty() ? "" : "=" + value)}};
      if (spec.letter != 0) forms.push_back({std::string("-") + spec.letter});
      if (spec.letter != 0 && !value.empty()) forms.back().push_back(value);
      for (std::vector<std::string> arguments : forms) {
        SCOPED_TRACE(arguments.front());
        arguments.insert(arguments.begin(), "velquist");
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        const CommandLine line = ParseCommandLine(static_cast<int>(arguments.size()), argv.data());
        EXPECT_NE(line.action, CommandAction::UsageError) << line.error;
      }
    }
  }
}

}  // namespace
