// The warning about a source line taken in pieces by the line reader.
#include "report/LongLines.h"

#include <string>

#include "report/Complaints.h"

void WatchLongLine(LongLineWatch& watch, bool warnings, const char* path, long long lineNumber, const char* piece,
                   std::size_t stored, std::size_t bufferSize) {
  if (watch.previousCut && warnings) {
    const std::string problem =
        "Line longer than " + std::to_string(bufferSize - 1) + " characters: the rest is read as the next line";
    WarnAboutLine(path, lineNumber - 1, problem.c_str(), "");
  }
  watch.previousCut = stored == bufferSize - 1 && piece[stored - 1] != '\n';
}
