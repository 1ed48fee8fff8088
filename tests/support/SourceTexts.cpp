// Reading the shipped texts and the lists in them, for the tests that hold
// them to the program's tables.
#include "SourceTexts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

std::string ReadSourceText(const std::string& relative) {
  std::ifstream in(std::string(VELQUIST_SOURCE_DIR) + "/" + relative, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "cannot read " << relative;
    return {};
  }
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string TextBetween(const std::string& text, const std::string& from, const std::string& to,
                        const std::string& what) {
  const std::size_t start = text.find(from);
  if (start == std::string::npos) {
    ADD_FAILURE() << what << ": no \"" << from << "\"";
    return {};
  }
  const std::size_t end = text.find(to, start + from.size());
  if (end == std::string::npos) {
    ADD_FAILURE() << what << ": no \"" << to << "\" after \"" << from << "\"";
    return {};
  }
  return text.substr(start + from.size(), end - start - from.size());
}

std::vector<std::string> DistinctMatches(const std::string& text, const std::string& pattern) {
  std::vector<std::string> found;
  const std::regex expression(pattern);
  for (auto match = std::sregex_iterator(text.begin(), text.end(), expression); match != std::sregex_iterator();
       ++match) {
    const std::string word = (*match)[1].str();
    if (std::find(found.begin(), found.end(), word) == found.end()) found.push_back(word);
  }
  return found;
}

std::vector<std::string> ExtensionsIn(const std::string& text) {
  return DistinctMatches(text, R"((\.[A-Z]{3})(?![A-Za-z]))");
}

std::vector<std::string> Sorted(std::vector<std::string> words) {
  std::sort(words.begin(), words.end());
  return words;
}

namespace {

// The long option and letter that a head names ("-o, --output=FILE",
// ".BR \-o ... \-\-output= ..."), with dashes written as dash (a manual
// page's "\-" or "-").
bool OptionOfHead(const std::string& head, const std::string& dash, ListedOption& option) {
  const std::regex longForm(dash + dash + "([a-z][a-z-]*)(=?)");
  std::smatch match;
  if (!std::regex_search(head, match, longForm)) return false;
  option.name = match[1].str();
  option.takesValue = match[2].length() > 0;
  const std::regex letterForm("(?:^|[\\s`\"])" + dash + "([A-Za-z])(?![A-Za-z])");
  if (std::regex_search(head, match, letterForm)) option.letter = match[1].str()[0];
  return true;
}

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

std::vector<ListedOption> OptionsInUsage(const std::string& usage) {
  std::vector<ListedOption> found;
  const std::regex optionLine(R"(^  (?:-[A-Za-z], |    )--[a-z].*)");
  bool inEntry = false;
  for (const std::string& line : LinesOf(usage)) {
    ListedOption option;
    const std::size_t start = line.find_first_not_of(' ');
    const std::string head = start == std::string::npos ? "" : line.substr(start, line.find("  ", start) - start);
    if (std::regex_match(line, optionLine) && OptionOfHead(head, "-", option)) {
      option.text = line;
      found.push_back(option);
      inEntry = true;
    } else if (inEntry && line.rfind("        ", 0) == 0) {
      found.back().text += "\n" + line;
    } else {
      inEntry = false;
    }
  }
  return found;
}

std::vector<ListedOption> OptionsInManPage(const std::string& page) {
  std::vector<ListedOption> found;
  const std::string section = "\n" + TextBetween(page, "\n.SH OPTIONS\n", "\n.SH ", "OPTIONS");
  std::size_t at = 0;
  while ((at = section.find("\n.TP\n", at)) != std::string::npos) {
    at += 5;
    const std::size_t end = std::min(section.find("\n.TP\n", at), section.size());
    const std::string entry = section.substr(at, end - at);
    ListedOption option;
    if (OptionOfHead(entry.substr(0, entry.find('\n')), R"(\\-)", option)) {
      option.text = entry;
      found.push_back(option);
    }
  }
  return found;
}

std::vector<ListedOption> OptionsInDocTable(const std::string& text) {
  std::vector<ListedOption> found;
  for (const std::string& line : LinesOf(text)) {
    if (line.rfind("| `-", 0) != 0) continue;
    ListedOption option;
    if (OptionOfHead(line.substr(0, line.find(" |", 2)), "-", option)) {
      option.text = line;
      found.push_back(option);
    }
  }
  return found;
}

std::vector<ListedOption> OptionsInCompletion(const std::string& script) {
  std::vector<ListedOption> found;
  const std::vector<std::string> lists = DistinctMatches(script, R"(compgen -W '(-[^']*)')");
  if (lists.size() != 1) {
    ADD_FAILURE() << "not one list of options in the completion: " << lists.size();
    return found;
  }
  for (const std::string& word : DistinctMatches(" " + lists.front(), R"(\s--([a-z][a-z=-]*))")) {
    ListedOption option;
    option.takesValue = word.back() == '=';
    option.name = option.takesValue ? word.substr(0, word.size() - 1) : word;
    found.push_back(option);
  }
  return found;
}

std::vector<std::string> NamesOf(const std::vector<ListedOption>& listed) {
  std::vector<std::string> names;
  for (const ListedOption& option : listed) names.push_back(option.name);
  return Sorted(names);
}
