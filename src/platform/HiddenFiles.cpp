// The names of the hidden files a run makes, the same on every host.
#include "platform/HiddenFiles.h"

#include "platform/HostFiles.h"

namespace {

constexpr std::size_t kTemporaryPrefixLength = sizeof kHiddenPrefix - 1;
constexpr std::size_t kTemporaryLetters = 6;

bool IsLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

bool IsTemporaryName(const std::string& name) {
  if (name.size() != kTemporaryPrefixLength + kTemporaryLetters) return false;
  if (name.compare(0, kTemporaryPrefixLength, kHiddenPrefix) != 0) return false;
  for (std::size_t i = kTemporaryPrefixLength; i < name.size(); ++i) {
    if (!IsLetterOrDigit(name[i])) return false;
  }
  return true;
}

std::string HiddenFileName(const char* suffix) { return std::string(kHiddenPrefix) + suffix; }

std::string NewTemporaryPath(const std::string& directory) {
  static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  static std::uint64_t state = 0;
  if (state == 0) state = TemporaryNameSeed() | 1;
  // A 64-bit linear congruential step: different names in a row and across
  // processes; the file is created exclusively, so a clash is harmless.
  state = state * 6364136223846793005ULL + 1442695040888963407ULL;
  // The path made once with room for the letters, which are put in place.
  static const std::string kPattern = std::string(kHiddenPrefix) + std::string(kTemporaryLetters, '-');
  std::string path = JoinHost(directory, kPattern);
  char* letters = path.data() + path.size() - kTemporaryLetters;
  for (std::size_t i = 0; i < kTemporaryLetters; ++i) letters[i] = kAlphabet[(state >> (16 + 6 * i)) % 36];
  return path;
}
