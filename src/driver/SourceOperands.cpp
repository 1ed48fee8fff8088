// Source files as operands: each named by its extension in any letter case,
// compiled into the file beside it of the same base name, or into -o FILE.
#include "driver/SourceOperands.h"

#include <algorithm>

#include "common/CloseNames.h"
#include "platform/RunHost.h"

namespace {

const KindEntry* KindOf(const std::string& operand) { return KindOfFileName(operand, KindFile::Source); }

// An operand as the compilers name files: slashes and backslashes both
// separate directories.
std::string DosPathOf(const std::string& operand) {
  std::string path = operand;
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

DirectoryState StateOf(const std::string& operand) { return StateOfDirectory((DosPathOf(operand) + "\\").c_str()); }

// A source operand is found as a home run finds a name: the exact spelling
// first, then the one entry of its directory that matches it ignoring case
// (whose name then gives the compiled file's, as in a home run). Empty when
// there is none.
std::string FoundSource(const std::string& operand) {
  const std::string dosPath = DosPathOf(operand);
  if (StateOf(operand) != DirectoryState::Missing) return dosPath;
  const std::string host = HostPath(dosPath.c_str());
  if (host.empty() || StateOfDirectory((host + "\\").c_str()) == DirectoryState::Missing) return {};
  return DosPathOf(host);
}

// An operand named like a file: its last component has an extension.
bool NamedLikeAFile(const std::string& operand) {
  const std::size_t start = operand.find_last_of("/\\") == std::string::npos ? 0 : operand.find_last_of("/\\") + 1;
  const std::size_t dot = operand.rfind('.');
  return dot != std::string::npos && dot > start && dot + 1 < operand.size();
}

// " (did you mean MARLIX.KEY?)" for the source beside a missing operand
// whose name is closest to it, or nothing.
std::string DidYouMean(const std::string& operand) {
  const std::string dosPath = DosPathOf(operand);
  std::vector<std::string> sources;
  for (const std::string& name : NamesBeside(dosPath.c_str()))
    if (KindOf(name) != nullptr) sources.push_back(name);
  const std::string name = SplitPath(dosPath.c_str()).name + SplitPath(dosPath.c_str()).extension;
  const std::string closest = ClosestName(name, sources);
  return closest.empty() ? std::string() : " (did you mean " + closest + "?)";
}

// Where the compiled file goes with -o FILE, or why it cannot.
std::string PlanOutput(const CommandLine& line, PlannedSource& source) {
  const KindEntry& kind = *source.kind;
  if (line.output == "-") {
    if (IsPair(kind)) return std::string("a ") + kind.name + " source compiles into two files: '-o -' cannot take them";
    source.output = std::string(kStandardOutputPath);  // a move: GCC 12 takes the copy from a pointer for an overlap (-Wrestrict)
    return {};
  }
  if (line.output.empty()) return "option '-o' requires a file name";
  const GivenOutput given = ResolveGivenOutput(line.output);
  if (given.kind != GivenOutputKind::File) {
    if (IsPair(kind)) {
      return std::string("a ") + kind.name + " source compiles into two files: '-o " + line.output + "' cannot take them";
    }
    source.output = given.dosPath;
    return {};
  }
  source.output = DosPathOf(given.dosPath);
  const std::string companion = IsPair(kind) ? ReplaceExtension(source.output.c_str(), kind.companion) : std::string();
  if (IsPair(kind)) TakeNameLiterally(companion.c_str());
  const bool replacesSource = SameFile(source.output.c_str(), source.dosPath.c_str()) ||
                              (IsPair(kind) && SameFile(companion.c_str(), source.dosPath.c_str()));
  if (replacesSource) {
    return "the compiled file '" + line.output + "' would replace its source";
  }
  // Nor any other source: a name with a source's extension, of any kind, in
  // any letter case, is never written over (-o MARLIX.LNG for a random
  // source would destroy the language source).
  if (KindOfFileName(source.output, KindFile::Source) != nullptr)
    return "the compiled file '" + line.output + "' would have the name of a source";
  return {};
}


// A source read from standard input ("-"): its kind from --kind or from
// the extension of -o's FILE, which it needs, since nothing names it else.
std::string PlanStandardInput(const CommandLine& line, std::vector<PlannedSource>& sources) {
  if (line.operands.size() != 1) return "'-' (standard input) must be the only SOURCE";
  if (!line.outputGiven) return "a SOURCE read from standard input needs -o FILE (or -o -)";
  const KindEntry* kind = line.kind != nullptr ? line.kind : KindOfFileName(line.output, KindFile::Compiled);
  if (kind == nullptr) {
    return "the kind of the SOURCE read from standard input is unknown: give --kind=KIND, or -o FILE with the "
           "extension of a compiled file (" + KindExtensions(KindFile::Compiled, ", ", " or ") + ")";
  }
  sources.push_back({kind, kStandardInputName, {}});
  return PlanOutput(line, sources.front());
}

}  // namespace

std::string PlanSources(const CommandLine& line, std::vector<PlannedSource>& sources) {
  sources.clear();
  const std::vector<std::string>& operands = line.operands;
  if (std::find(operands.begin(), operands.end(), "-") != operands.end()) return PlanStandardInput(line, sources);
  const bool homeRun = operands.empty() || (operands.size() == 1 && (KindOf(operands.front()) == nullptr ||
                                                                     StateOf(operands.front()) == DirectoryState::Directory));
  // A single operand named like a file that is not there is a mistyped
  // source (MARLIX.KYE), not a home to be told missing.
  if (homeRun && operands.size() == 1 && StateOf(operands.front()) == DirectoryState::Missing &&
      NamedLikeAFile(operands.front())) {
    return "no such source or home '" + operands.front() + "'" + DidYouMean(operands.front());
  }
  if (homeRun) return line.outputGiven ? "option '-o' needs one SOURCE operand, not a HOME" : std::string();
  for (const std::string& operand : operands) {
    const DirectoryState state = StateOf(operand);
    if (state == DirectoryState::Directory) {
      return "'" + operand + "' is a directory: a HOME cannot be given with SOURCE files";
    }
    const KindEntry* kind = KindOf(operand);
    if (kind == nullptr) {
      return "'" + operand + "' is no source: its extension must be " + KindExtensions(KindFile::Source, ", ", " or ");
    }
    const std::string dosPath = FoundSource(operand);
    if (dosPath.empty()) return "cannot find the source '" + operand + "'" + DidYouMean(operand);
    sources.push_back({kind, dosPath, ReplaceExtension(dosPath.c_str(), kind->compiled)});
  }
  if (line.outputGiven) {
    if (sources.size() != 1) return "option '-o' takes exactly one SOURCE operand";
    if (std::string error = PlanOutput(line, sources.front()); !error.empty()) return error;
  }
  std::stable_sort(sources.begin(), sources.end(),
                   [](const PlannedSource& a, const PlannedSource& b) { return a.kind->kind < b.kind->kind; });
  return {};
}
