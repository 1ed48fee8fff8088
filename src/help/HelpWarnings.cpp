// Warnings about a help source, met line by line in the copying pass.
#include "help/HelpWarnings.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <string>

#include "common/Utils.h"
#include "help/HelpFile.h"
#include "report/Complaints.h"

namespace {

constexpr long long kLowestNumber = -32768;  // a 16-bit number, signed or not
constexpr long long kHighestNumber = 65535;

const char* sourcePath = "";
long long openBlockLine = 0;  // the start line of the block open now; 0 outside blocks
std::string openBlockText;
// Keyed by the number after its cut to 16 bits, so two spellings that store alike, such as -1 and
// 65535, count as the same number.
std::map<std::uint16_t, long long> numberFirstLine;

// The line as a message shows it: without its line end and trailing blanks.
std::string Shown(const char* line, std::size_t length) {
  std::string text(line, length);
  text.resize(std::strlen(text.c_str()));  // a NUL byte ends it, as it ends a title
  while (!text.empty() && IsWhiteSpace(static_cast<unsigned char>(text.back()))) text.pop_back();
  return text;
}

void Warn(long long lineNumber, const std::string& problem, const std::string& text) {
  WarnAboutLine(sourcePath, lineNumber, problem.c_str(), text.c_str());
}

void CheckNumber(const char* line, long long lineNumber, const std::string& shown) {
  // CheckHelpLine lets only lines with a blank at line[2] come this far, so the number is sought
  // from line + 3.
  const DecimalShape number = ScanDecimal(line + 3);
  const auto stored = static_cast<std::uint16_t>(ParseDecimal(line + 3));
  if (!number.hasDigits) {
    Warn(lineNumber, "Help block number is no number (the block is number 0)", shown);
  } else if (number.value < kLowestNumber || number.value > kHighestNumber) {
    Warn(lineNumber, "Help block number out of range (stored as " + std::to_string(stored) + ")", shown);
  }
  // emplace leaves an existing entry alone, so a third use of a number still names the line of the
  // first.
  auto [place, isNew] = numberFirstLine.emplace(stored, lineNumber);
  if (!isNew) {
    Warn(lineNumber, "Help block number " + std::to_string(stored) + " given twice (first in line " +
                         std::to_string(place->second) + ")", shown);
  }
}

void CheckTitle(const char* line, std::size_t length, long long lineNumber, const std::string& shown) {
  // The first comma ends the number part; later commas belong to the title.
  const void* comma = std::memchr(line, ',', length);
  if (comma == nullptr) {
    Warn(lineNumber, "Help block without a title (no comma)", shown);
    return;
  }
  std::string title(static_cast<const char*>(comma) + 1, line + length);
  title.resize(std::strlen(title.c_str()));
  std::size_t first = 0;
  while (first < title.size() && IsWhiteSpace(static_cast<unsigned char>(title[first]))) ++first;
  std::size_t last = title.size();
  while (last > first && IsWhiteSpace(static_cast<unsigned char>(title[last - 1]))) --last;
  // Blanks at either end don't count: behind the comma, two blanks, "Intro", a blank and the line
  // feed give first 2 and last 7, so a length of 5.
  if (last - first > kHelpTitleLength) {
    Warn(lineNumber, "Help block title cut to " + std::to_string(kHelpTitleLength) + " characters", shown);
  }
}

void WarnNoEndLine() {
  // Reported at the block's start line, not at the line where the lack was noticed.
  if (openBlockLine != 0) Warn(openBlockLine, "Help block without an end line", openBlockText);
  openBlockLine = 0;
}

}  // namespace

// Only the pointer is kept, so path must stay valid until FinishHelpWarnings.
void StartHelpWarnings(const char* path) {
  sourcePath = path;
  openBlockLine = 0;
  openBlockText.clear();
  numberFirstLine.clear();
}

void CheckHelpLine(const char* line, std::size_t length, long long lineNumber, bool inside) {
  if (length < 2 || line[0] != '*') return;
  const char marker = line[1];
  if (marker == 'B' || marker == 'b') {
    const std::string shown = Shown(line, length);
    // Returns before any state changes, so a block already open stays open.
    if (length < 3 || line[2] != ' ') {
      Warn(lineNumber, "Not a help block start line (no blank after *B)", shown);
      return;
    }
    WarnNoEndLine();
    CheckNumber(line, lineNumber, shown);
    CheckTitle(line, length, lineNumber, shown);
    openBlockLine = lineNumber;
    openBlockText = shown;
  } else if (marker == 'E' || marker == 'e') {
    // Relies on the caller's inside, not on openBlockLine, which is cleared either way.
    if (!inside) Warn(lineNumber, "End line outside a help block", Shown(line, length));
    openBlockLine = 0;
  }
}

// sourcePath is reset last because WarnNoEndLine still needs it.
void FinishHelpWarnings(bool sourceEnded) {
  if (sourceEnded) WarnNoEndLine();
  FlushWarnings();
  sourcePath = "";
}
