// Reading the shipped texts and the lists in them, for the tests that hold
// them to the program's tables.
#include "SourceTexts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

std::string ReadSourceText(const std::string& relative) {
  // Binary mode keeps the bytes as they are in the file, so a carriage return isn't removed on any
  // host.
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
  // The search starts behind from, so the two marks can't overlap. In "a[b]c" with "[" and "]",
  // start is 1 and end is 3, which cuts 3 - 1 - 1 = 1 character, "b".
  const std::size_t end = text.find(to, start + from.size());
  if (end == std::string::npos) {
    ADD_FAILURE() << what << ": no \"" << to << "\" after \"" << from << "\"";
    return {};
  }
  return text.substr(start + from.size(), end - start - from.size());
}

std::vector<std::string> DistinctMatches(const std::string& text, const std::string& pattern) {
  std::vector<std::string> found;
  // The iterators refer to this object and to text, so both must outlive the loop; a temporary
  // regex would not.
  const std::regex expression(pattern);
  for (auto match = std::sregex_iterator(text.begin(), text.end(), expression); match != std::sregex_iterator();
       ++match) {
    const std::string word = (*match)[1].str();
    if (std::find(found.begin(), found.end(), word) == found.end()) found.push_back(word);
  }
  return found;
}

std::vector<std::string> ExtensionsIn(const std::string& text) {
  // The lookahead refuses a longer word: ".RDX" and ".RDX," give ".RDX", while ".RDXA" and ".RDXs"
  // give nothing.
  return DistinctMatches(text, R"((\.[A-Z]{3})(?![A-Za-z]))");
}

std::vector<std::string> Sorted(std::vector<std::string> words) {
  std::sort(words.begin(), words.end());
  return words;
}

namespace {

// The long options that a head names ("-o, --output=FILE", "--number-a=N,
// --number-b=N"), each with the text of its entry; the letter only where the
// head names one long option. A manual page's "\-" is read as "-".
std::vector<ListedOption> OptionsOfHead(std::string head, const std::string& text) {
  // Each round removes one backslash, so "\-\-check" becomes "--check" and the loop ends. This is
  // why head is taken by value.
  for (std::size_t at; (at = head.find("\\-")) != std::string::npos;) head.erase(at, 1);
  std::vector<ListedOption> found;
  // A long option must not follow a small letter or another dash. "-o, --output=FILE" gives the
  // name "output", and the "=" caught by group 2 marks it as taking a value.
  const std::regex longForm(R"((?:^|[^a-z-])--([a-z][a-z0-9-]*)(=?))");
  for (auto match = std::sregex_iterator(head.begin(), head.end(), longForm); match != std::sregex_iterator(); ++match) {
    ListedOption option;
    option.name = (*match)[1].str();
    option.takesValue = (*match)[2].length() > 0;
    option.text = text;
    found.push_back(option);
  }
  std::smatch letter;
  // With two long options in the head, a letter couldn't be assigned to one of them. Besides white
  // space, a backtick or a quote may stand before the dash, as in table cells and manual page
  // tags.
  if (found.size() == 1 && std::regex_search(head, letter, std::regex(R"((?:^|[\s`"])-([A-Za-z])(?![A-Za-z]))")))
    found.front().letter = letter[1].str()[0];
  return found;
}

// The two must be different vectors, since insert may not take its range from the vector it grows.
void Append(std::vector<ListedOption>& to, const std::vector<ListedOption>& more) {
  to.insert(to.end(), more.begin(), more.end());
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
  std::size_t entry = std::string::npos;  // where the options of the entry being read begin
  for (const std::string& line : LinesOf(usage)) {
    const std::size_t start = line.find_first_not_of(' ');
    // The head ends at the first double blank, so options mentioned in the description aren't
    // taken for named ones. Without a double blank the count is huge and substr stops at the end
    // of the line.
    const std::string head = start == std::string::npos ? "" : line.substr(start, line.find("  ", start) - start);
    const std::vector<ListedOption> named =
        std::regex_match(line, optionLine) ? OptionsOfHead(head, line) : std::vector<ListedOption>();
    if (!named.empty()) {
      entry = found.size();
      Append(found, named);
    } else if (entry != std::string::npos && line.rfind("        ", 0) == 0) {
      for (std::size_t i = entry; i < found.size(); ++i) found[i].text += "\n" + line;
    } else {
      entry = std::string::npos;
    }
  }
  return found;
}

std::vector<ListedOption> OptionsInManPage(const std::string& page) {
  std::vector<ListedOption> found;
  // The line feed in front replaces the one that TextBetween cut off with the section's title, so
  // a .TP directly under the title is found as well.
  const std::string section = "\n" + TextBetween(page, "\n.SH OPTIONS\n", "\n.SH ", "OPTIONS");
  std::size_t at = 0;
  while ((at = section.find("\n.TP\n", at)) != std::string::npos) {
    // Past the five characters of "\n.TP\n". The next marker is left in place at end, where the
    // following search finds it; the last entry runs to the end of the section.
    at += 5;
    const std::size_t end = std::min(section.find("\n.TP\n", at), section.size());
    const std::string entry = section.substr(at, end - at);
    Append(found, OptionsOfHead(entry.substr(0, entry.find('\n')), entry));
  }
  return found;
}

std::vector<ListedOption> OptionsInDocTable(const std::string& text) {
  std::vector<ListedOption> found;
  for (const std::string& line : LinesOf(text)) {
    if (line.rfind("| `-", 0) != 0) continue;
    // Only the first cell is the head, so an option named in a later cell isn't counted; the whole
    // row becomes the text.
    Append(found, OptionsOfHead(line.substr(0, line.find(" |", 2)), line));
  }
  return found;
}

std::vector<ListedOption> OptionsInCompletion(const std::string& script) {
  std::vector<ListedOption> found;
  // The list has to begin with a dash, which leaves out word lists of other kinds. The same list
  // offered twice counts as one.
  const std::vector<std::string> lists = DistinctMatches(script, R"(compgen -W '(-[^']*)')");
  if (lists.size() != 1) {
    ADD_FAILURE() << "not one list of options in the completion: " << lists.size();
    return found;
  }
  // The blank in front lets the first word match, as the pattern wants white space before "--".
  // "--output=" is caught as "output=", whose last character sets takesValue and is then cut off.
  for (const std::string& word : DistinctMatches(" " + lists.front(), R"(\s--([a-z][a-z0-9=-]*))")) {
    ListedOption option;
    option.takesValue = word.back() == '=';
    option.name = option.takesValue ? word.substr(0, word.size() - 1) : word;
    found.push_back(option);
  }
  return found;
}

// Duplicates are kept, so an option listed twice shows as a difference when the names are
// compared.
std::vector<std::string> NamesOf(const std::vector<ListedOption>& listed) {
  std::vector<std::string> names;
  for (const ListedOption& option : listed) names.push_back(option.name);
  return Sorted(names);
}
