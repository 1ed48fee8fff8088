// The name a mistyped word most likely meant, for the "did you mean ...?"
// of messages outside the bare run: the fewest edits (a letter put in, left
// out, changed, or two neighbours swapped), with names compared as the
// compilers compare them (ASCII letters folded).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The edits between a and b, letters folded (Damerau-Levenshtein, neighbours
// swapped counting one).
std::size_t EditsBetween(std::string_view a, std::string_view b);

// The candidate fewest edits away from word, when it is close: at most two
// edits, and fewer than half the word's length (so that a short word is not
// taken for any other short word); of several equally close, the first.
// Empty when none is close, or when word is one of them itself.
std::string ClosestName(std::string_view word, const std::vector<std::string>& candidates);
