// Shared checks of the velquist-dump fuzz targets.
#include "DumpFuzz.h"

#include "FuzzHome.h"

bool RequireMessageOrSource(const DumpResult& result, const std::string& name) {
  if (result.ok) {
    if (result.text.empty() || !result.message.empty()) RequireNoFault(name.c_str(), "accepted without a source, or with a message");
    return true;
  }
  std::string prefix = name + ": offset ";
  // Searching backwards from position 0 matches the prefix only at the very start. For X.ESX the
  // prefix is 14 characters, so a message needs at least 15, and no partial source may come with
  // it.
  if (result.message.rfind(prefix, 0) != 0 || result.message.size() <= prefix.size() || !result.text.empty())
    RequireNoFault(name.c_str(), "refused without a message naming it and an offset: " + result.message);
  return false;
}

void RequireSameFile(const char* sourceName, void (*step)(const RunContext&), const char* compiledName,
                     const std::string& source, std::string_view file) {
  PrepareFuzzHome(sourceName, reinterpret_cast<const std::uint8_t*>(source.data()), source.size());
  RunFuzzStep(step);
  // The comparison is exact, so a reader that accepts bytes its printed source cannot reproduce
  // ends up here too.
  if (ReadFuzzFile(compiledName) != file)
    RequireNoFault(compiledName, "the printed source compiles to another file; the source:\n" + source);
}
