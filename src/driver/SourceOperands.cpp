// Source files as operands: each named by its extension in any letter case,
// compiled into the file beside it of the same base name, or into -o FILE.
#include "driver/SourceOperands.h"

#include <algorithm>
#include <cctype>

#include "chartables/CharTables.h"
#include "help/HelpFile.h"
#include "keyboard/Keyboard.h"
#include "language/Language.h"
#include "platform/RunHost.h"
#include "random/RandomSystem.h"

namespace {

// In the order of the steps of a run.
constexpr SourceKind kSourceKinds[] = {
    {".CHS", ".CHX", CompileCharsetFile}, {".ESC", ".ESX", CompileEscapeFile},   {".LNG", ".LNX", CompileLanguageFile},
    {".KEY", ".KBD", CompileKeyboardFile}, {".RAN", ".RDX", CompileRandomFile}, {".HLP", ".HLX", CompileHelpFileAt},
};

const SourceKind* KindOf(const std::string& operand) {
  if (!HasSourceExtension(operand)) return nullptr;
  std::string extension = operand.substr(operand.size() - 4);
  for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const SourceKind& kind : kSourceKinds) {
    if (extension == kind.extension) return &kind;
  }
  return nullptr;
}

// An operand as the compilers name files: slashes and backslashes both
// separate directories.
std::string DosPathOf(const std::string& operand) {
  std::string path = operand;
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

DirectoryState StateOf(const std::string& operand) { return StateOfDirectory((DosPathOf(operand) + "\\").c_str()); }

// Where the compiled file goes with -o FILE, or why it cannot.
std::string PlanOutput(const CommandLine& line, PlannedSource& source) {
  if (line.output == "-") {
    if (std::string(source.kind->extension) == ".RAN") {
      return "a random source compiles into two files: '-o -' cannot take them";
    }
    source.output = std::string(kStandardOutputPath);  // a move: GCC 12 takes the copy from a pointer for an overlap (-Wrestrict)
    return {};
  }
  if (line.output.empty()) return "option '-o' requires a file name";
  const bool random = std::string(source.kind->extension) == ".RAN";
  const GivenOutput given = ResolveGivenOutput(line.output);
  if (given.kind != GivenOutputKind::File) {
    if (random) return "a random source compiles into two files: '-o " + line.output + "' cannot take them";
    source.output = given.dosPath;
    return {};
  }
  source.output = DosPathOf(given.dosPath);
  const std::string textFile = ReplaceExtension(source.output.c_str(), ".RLN");
  if (random) TakeNameLiterally(textFile.c_str());
  if (SameFile(source.output.c_str(), source.dosPath.c_str()) ||
      (random && SameFile(textFile.c_str(), source.dosPath.c_str()))) {
    return "the compiled file '" + line.output + "' would replace its source";
  }
  return {};
}

}  // namespace

std::string PlanSources(const CommandLine& line, std::vector<PlannedSource>& sources) {
  sources.clear();
  const std::vector<std::string>& operands = line.operands;
  const bool homeRun = operands.empty() || (operands.size() == 1 && (KindOf(operands.front()) == nullptr ||
                                                                     StateOf(operands.front()) == DirectoryState::Directory));
  if (homeRun) return line.outputGiven ? "option '-o' needs one SOURCE operand, not a HOME" : std::string();
  for (const std::string& operand : operands) {
    const DirectoryState state = StateOf(operand);
    if (state == DirectoryState::Directory) {
      return "'" + operand + "' is a directory: a HOME cannot be given with SOURCE files";
    }
    const SourceKind* kind = KindOf(operand);
    if (kind == nullptr) {
      return "'" + operand + "' is no source: its extension must be .CHS, .ESC, .LNG, .KEY, .RAN or .HLP";
    }
    if (state == DirectoryState::Missing) return "cannot find the source '" + operand + "'";
    const std::string dosPath = DosPathOf(operand);
    sources.push_back({kind, dosPath, ReplaceExtension(dosPath.c_str(), kind->compiled)});
  }
  if (line.outputGiven) {
    if (sources.size() != 1) return "option '-o' takes exactly one SOURCE operand";
    if (std::string error = PlanOutput(line, sources.front()); !error.empty()) return error;
  }
  std::stable_sort(sources.begin(), sources.end(),
                   [](const PlannedSource& a, const PlannedSource& b) { return a.kind < b.kind; });
  return {};
}
