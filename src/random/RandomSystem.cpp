// The random system compiler: every *.RAN of the home directory becomes its
// random text file (.RLN) and random index (.RDX) beside it.
#include "random/RandomSystem.h"

#include <string>
#include <vector>

#include "common/Utils.h"
#include "driver/Driver.h"
#include "platform/Platform.h"
#include "random/RandomGroups.h"
#include "random/RandomIndex.h"
#include "random/RandomSource.h"

namespace {

// One source: the text file is committed once the source has been read; the
// index follows only when the text file it points into was written.
void CompileRandomSource(const char* fileName) {
  std::string sourcePath = HomePath(HomeDirectory, fileName);
  InputFile* source = OpenInput(sourcePath.c_str(), InputMode::Text);
  if (source == nullptr) return;
  OutputFile* textFile = CreateOutput(ReplaceExtension(sourcePath.c_str(), ".RLN").c_str(), OutputMode::Text);
  if (textFile == nullptr) {
    CloseInput(source);
    return;
  }
  ReadRandomSource(source, textFile, fileName);
  bool textWritten = false;
  if (InputFailed(source)) {
    ReportUnreadable(source);
    DiscardOutput(textFile);
  } else {
    textWritten = CommitOutput(textFile);
  }
  if (textWritten) WriteRandomIndex(ReplaceExtension(sourcePath.c_str(), ".RDX").c_str());
  ReleaseGroupTable();
  CloseInput(source);
}

}  // namespace

void CompileRandomSystem() {
  // Old outputs go first, so none survives the source it was made from.
  DeleteMatching(HomePath(HomeDirectory, "*.RLN"));
  DeleteMatching(HomePath(HomeDirectory, "*.RDX"));
  std::vector<std::string> sources = FindFiles(HomePath(HomeDirectory, "*.RAN"));
  if (sources.empty()) return;
  ConsolePrint("\nProcessing Random System.");
  for (const std::string& name : sources) CompileRandomSource(name.c_str());
}
