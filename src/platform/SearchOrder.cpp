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

bool EqualIgnoringCase(const std::string& a, const std::string& b) { return FoldedName(a) == FoldedName(b); }

bool SearchOrderLess(const std::string& a, const std::string& b) {
  std::string foldedA = FoldedName(a), foldedB = FoldedName(b);
  if (foldedA != foldedB) return foldedA < foldedB;
  return a < b;
}
