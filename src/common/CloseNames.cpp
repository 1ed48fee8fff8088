// The name a mistyped word most likely meant (CloseNames.h).
#include "common/CloseNames.h"

#include <algorithm>

#include "common/Utils.h"

// Works out edit distances row by row, row[j] being the cost of turning the first i bytes of a
// into the first j of b; ClosestName keeps the candidate with the lowest result.
std::size_t EditsBetween(std::string_view a, std::string_view b) {
  auto fold = [](char c) { return FoldAsciiLetter(static_cast<unsigned char>(c)); };
  const std::size_t n = a.size(), m = b.size();
  // Three rows of the table: two back (for a swap), one back, this one.
  std::vector<std::size_t> before(m + 1), last(m + 1), row(m + 1);
  for (std::size_t j = 0; j <= m; ++j) last[j] = j;
  for (std::size_t i = 1; i <= n; ++i) {
    row[0] = i;
    for (std::size_t j = 1; j <= m; ++j) {
      const std::size_t change = fold(a[i - 1]) == fold(b[j - 1]) ? 0 : 1;
      row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + change});
      // AB against BA: before[0] + 1 gives 1, where two changes would give 2.
      if (i > 1 && j > 1 && fold(a[i - 1]) == fold(b[j - 2]) && fold(a[i - 2]) == fold(b[j - 1]))
        row[j] = std::min(row[j], before[j - 2] + 1);
    }
    std::swap(before, last);
    // After both swaps last holds the row just filled, and row the oldest one, to be overwritten.
    std::swap(last, row);
  }
  return last[m];
}

std::string ClosestName(std::string_view word, const std::vector<std::string>& candidates) {
  // Words of 1 or 2 bytes allow no edit, 3 or 4 one, longer ones two.
  const std::size_t most = std::min<std::size_t>(2, word.empty() ? 0 : (word.size() - 1) / 2);
  std::string closest;
  std::size_t fewest = most + 1;
  for (const std::string& candidate : candidates) {
    const std::size_t edits = EditsBetween(word, candidate);
    // An exact match drops even a close name found earlier.
    if (edits == 0) return {};
    if (edits < fewest) {
      fewest = edits;
      closest = candidate;
    }
  }
  return closest;
}
