// Test helpers for the texts the project ships beside the programs (manual
// pages, completion scripts, docs): reading one, cutting out the part that
// holds a list, and the words of a list, so a test can hold each list to
// the table it must agree with.
#pragma once

#include <string>
#include <vector>

// The file at relative (to the source tree: "man/velquist.1"); a test
// failure and "" when it cannot be read.
std::string ReadSourceText(const std::string& relative);

// The text after the first from up to the next to (to itself excluded); a
// test failure naming what, and "", when either is missing.
std::string TextBetween(const std::string& text, const std::string& from, const std::string& to,
                        const std::string& what);

// The distinct matches of group 1 of pattern (ECMAScript) in text, in the
// order of their first appearance.
std::vector<std::string> DistinctMatches(const std::string& text, const std::string& pattern);

// The file extensions in text: ".CHS", ".RDX" (a dot and three capital
// letters, no letter after them), distinct, in order of first appearance.
std::vector<std::string> ExtensionsIn(const std::string& text);

// The words of a sorted copy, for comparing lists whose order is not theirs
// to keep.
std::vector<std::string> Sorted(std::vector<std::string> words);

// One option as a list names it: its long name (without "--"), its letter
// (0 for none), whether it is shown with a value ("--output=FILE"), and the
// text of its entry, where its values are named.
struct ListedOption {
  std::string name;
  char letter = 0;
  bool takesValue = false;
  std::string text;
};

// The options of a usage text: its lines "  -o, --output=FILE  ..." and
// "      --strict  ...", each with the lines indented under it.
std::vector<ListedOption> OptionsInUsage(const std::string& usage);

// The options of a manual page's OPTIONS section: its tagged paragraphs
// whose tag names a long option (.BR \-n ", " \-\-check).
std::vector<ListedOption> OptionsInManPage(const std::string& page);

// The options of a Markdown table in text: its rows whose first cell begins
// with an option (| `-n`, `--check` | ... |).
std::vector<ListedOption> OptionsInDocTable(const std::string& text);

// The long options that a completion script offers in its one list of
// options (compgen -W '--check --output= ...'); "--" itself left out. The
// letter is unknown there: 0.
std::vector<ListedOption> OptionsInCompletion(const std::string& script);

// The names of listed, sorted.
std::vector<std::string> NamesOf(const std::vector<ListedOption>& listed);
