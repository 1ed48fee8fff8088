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
