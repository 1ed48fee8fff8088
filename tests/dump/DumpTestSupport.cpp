// Helpers of the velquist-dump tests on every host: in-process compiling
// and random content.
#include "DumpTestSupport.h"

#include <cstring>

#include "random/RandomSystem.h"

// Compiles a source in a temporary home and returns the files left there as strings, so nothing
// depends on the home afterwards. RandomContent then decodes such an index and text pair into
// groups that tests can compare by value.
std::string CompileIn(void (*step)(const RunContext&), const std::string& sourceName, const std::string& source,
                      const std::string& compiledName) {
  TempHome home;
  home.Write(sourceName, source);
  RunInHome(home, step);
  return home.Read(compiledName);
}

RandomFiles CompileRandomSource(const std::string& source) {
  TempHome home;
  home.Write("X.RAN", source);
  RunInHome(home, CompileRandomSystem);
  return {home.Read("X.RDX"), home.Read("X.RLN")};
}

std::vector<GroupContent> RandomContent(const RandomFiles& files) {
  const std::string& index = files.index;
  std::vector<GroupContent> groups(index.size() >= 2 ? ReadU16(index, 0) : 0);
  // Entries follow the 61-byte group records: with two groups they start at 2 + 122 = 124. entryAt
  // then runs on across lists and groups without a reset, so the loops must keep index order.
  std::size_t entryAt = 2 + 61 * groups.size();
  for (std::size_t i = 0; i < groups.size(); ++i) {
    std::size_t at = 2 + 61 * i;
    groups[i].name = std::string(index.c_str() + at);
    for (int list = 0; list < 6; ++list) {
      for (unsigned k = 0; k < ReadU16(index, at + 21 + 2 * list); ++k, entryAt += 4) {
        std::size_t offset = ReadU32(index, entryAt);
        std::size_t end = files.texts.find("\r\n", offset);
        groups[i].lists[list].push_back(files.texts.substr(offset, end == std::string::npos ? end : end - offset));
      }
    }
  }
  return groups;
}
