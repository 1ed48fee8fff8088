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
