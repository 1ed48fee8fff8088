// The names of the hidden files a run makes, the same on every host.
#include "platform/HiddenFiles.h"

namespace {

constexpr char kTemporaryPrefix[] = ".velquist-";
constexpr std::size_t kTemporaryPrefixLength = sizeof kTemporaryPrefix - 1;
constexpr std::size_t kTemporaryLetters = 6;

bool IsLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

bool IsTemporaryName(const std::string& name) {
  if (name.size() != kTemporaryPrefixLength + kTemporaryLetters) return false;
  if (name.compare(0, kTemporaryPrefixLength, kTemporaryPrefix) != 0) return false;
  for (std::size_t i = kTemporaryPrefixLength; i < name.size(); ++i) {
    if (!IsLetterOrDigit(name[i])) return false;
  }
  return true;
}
