// The random system compiler: every *.RAN of the home directory becomes its
// random text file (.RLN) and random index (.RDX) beside it.
#include "random/RandomSystem.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "common/Kinds.h"
#include "common/Utils.h"
#include "report/Complaints.h"
#include "platform/Platform.h"
#include "random/RandomGroups.h"
#include "random/RandomIndex.h"
#include "random/RandomSource.h"

namespace {

std::uint64_t randomTextLimit = kMaxRandomTextSize;

// What --verbose says of a committed pair.
void ReportPair(const std::string& textPath, std::uint64_t textBytes, const std::string& indexPath) {
  long long texts = 0;
  for (int group = 0; group < GroupCount(); ++group) {
    // By value: the record is packed, so no reference may bind to its fields.
    for (int list = 0; list < kRandomListCount; ++list) texts += GroupAt(group).record.counts[list];
  }
  ReportCompiledFile(textPath.c_str(), std::to_string(textBytes) + " bytes of texts");
  ReportCompiledFile(indexPath.c_str(), std::to_string(GroupCount()) + (GroupCount() == 1 ? " group, " : " groups, ") +
                                            std::to_string(texts) + (texts == 1 ? " text" : " texts"));
}

// The source at sourcePath into the index at indexPath and the random text
// file beside that, with the extension .RLN. The random text file and the
// index are replaced together, once the whole source has been read and both
// are written: every entry of an index points into its own text file, so an
// old index must never stand beside a new text file, nor a new index beside
// an old one.
void CompileRandomSourceAt(const RunContext& run, const std::string& sourcePath, const std::string& indexPath) {
  const std::string textPath = ReplaceExtension(indexPath.c_str(), EntryOf(FileKind::Random).companion);
  InputFile* source = OpenInput(sourcePath.c_str(), InputMode::Text);
  if (source == nullptr) return;
  OutputFile* textFile = CreateOutput(textPath.c_str(), OutputMode::Text);
  if (textFile == nullptr) {
    CloseInput(source);
    return;
  }
  ReadRandomSource(source, textFile, run.options.warnings);
  if (InputFailed(source)) {
    ReportUnreadable(source);
    DiscardOutput(textFile);
  } else if (OutputPosition(textFile) > randomTextLimit) {
    // Offsets past the limit would wrap in the index: the source is refused
    // whole, and its old pair stays.
    const PathParts source = SplitPath(sourcePath.c_str());
    ReportFailure("Random text file of %s too large: offsets past 4 GB do not fit the index",
                  VisibleName(source.name + source.extension).c_str());
    DiscardOutput(textFile);
  } else if (OutputFile* index = CreateOutput(indexPath.c_str(), OutputMode::Binary)) {
    WriteRandomIndex(index);
    const std::uint64_t textBytes = OutputPosition(textFile);
    if (CommitOutputPair(textFile, index)) ReportPair(textPath, textBytes, indexPath);
  } else {
    DiscardOutput(textFile);
  }
  ReleaseGroupTable();
  CloseInput(source);
}

void CompileRandomSource(const RunContext& run, const char* fileName) {
  const std::string sourcePath = HomePath(run.homeDirectory, fileName);
  const std::string indexName = ReplaceExtension(fileName, EntryOf(FileKind::Random).compiled);
  CompileRandomSourceAt(run, sourcePath, HomePath(OutputDirectoryOf(run), indexName.c_str()));
}

// Deletes the random text files and indexes whose source is known to be
// gone, so none outlives its source: an output stays when a source has its
// base name, spelt the same, or a source of that name is there but cannot be
// looked at. The others are replaced when their source is compiled, and stay
// as they are when it cannot be. When the home cannot be listed, nothing is
// found and nothing deleted.
void DeleteStaleOutputs(const char* home, const std::vector<std::string>& sources,
                        const std::vector<std::string>& unreadable) {
  std::vector<std::string_view> sourceBases;  // views into the names of the sources
  sourceBases.reserve(sources.size() + unreadable.size());
  for (const auto* names : {&sources, &unreadable}) {
    for (const std::string& source : *names) sourceBases.push_back(BaseNameOfPath(source));
  }
  std::sort(sourceBases.begin(), sourceBases.end());
  const KindEntry& kind = EntryOf(FileKind::Random);
  for (const char* extension : {kind.companion, kind.compiled}) {
    for (const std::string& name : FindFiles(HomePath(home, (std::string("*") + extension).c_str()))) {
      if (!std::binary_search(sourceBases.begin(), sourceBases.end(), BaseNameOfPath(name)))
        DeleteFile(HomePath(home, name.c_str()));
    }
  }
}

}  // namespace

void SetRandomTextLimit(std::uint64_t bytes) { randomTextLimit = bytes == 0 ? kMaxRandomTextSize : bytes; }

void CompileRandomSystem(const RunContext& run) {
  std::vector<std::string> unreadable;
  std::vector<std::string> sources = FindFiles(HomePath(run.homeDirectory, HomeSourcePattern(EntryOf(FileKind::Random)).c_str()), &unreadable);
  DeleteStaleOutputs(OutputDirectoryOf(run), sources, unreadable);
  if (sources.empty()) return;
  PrintHeading("\nProcessing Random System.");
  SetStepSources(sources, unreadable);
  for (const std::string& name : sources) CompileRandomSource(run, name.c_str());
  SetStepSources({});
}

void CompileRandomFile(const RunContext& run, const char* sourcePath, const char* indexPath) {
  PrintHeading("\nProcessing Random System.");
  CompileRandomSourceAt(run, sourcePath, indexPath);
}
