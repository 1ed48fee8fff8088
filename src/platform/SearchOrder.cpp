// DOS names compared as the host layer does on every host: the ASCII letters
// a-z taken as A-Z, and the order in which a directory search yields files.
#include <algorithm>

#include "common/Utils.h"
#include "platform/HostFiles.h"

std::string FoldedName(const std::string& name) {
  std::string folded = name;
  std::transform(folded.begin(), folded.end(), folded.begin(),
                 [](char c) { return static_cast<char>(FoldAsciiLetter(static_cast<unsigned char>(c))); });
  return folded;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) { return CompareSearchOrder(a, b, true) == 0; }

int CompareSearchOrder(std::string_view a, std::string_view b, bool foldedOnly) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    const int x = FoldAsciiLetter(static_cast<unsigned char>(a[i]));
    const int y = FoldAsciiLetter(static_cast<unsigned char>(b[i]));
    if (x != y) return x - y;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return foldedOnly ? 0 : a.compare(b);
}

bool SearchOrderLess(const std::string& a, const std::string& b) { return CompareSearchOrder(a, b, false) < 0; }
