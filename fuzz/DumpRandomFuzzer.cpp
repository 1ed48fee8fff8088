// Fuzz target of velquist-dump's random reader: the input is a random index
// and its text file, damaged: two bytes giving the index's length, the index,
// then the text file. An accepted pair's source, compiled, must give the same
// groups in the same order with the same texts.
#include <array>
#include <vector>

#include "DumpFuzz.h"
#include "FuzzHome.h"
#include "random/RandomSystem.h"

namespace {

using Content = std::vector<std::pair<std::string, std::array<std::vector<std::string>, 6>>>;

unsigned U16(std::string_view bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
}

// The groups and the texts their entries point at (up to the line end), read
// without the reader under test; the index is one the reader accepted.
Content ContentOf(std::string_view index, std::string_view texts) {
  Content content(U16(index, 0));
  std::size_t entryAt = 2 + 61 * content.size();
  for (std::size_t i = 0; i < content.size(); ++i) {
    std::size_t at = 2 + 61 * i;
    content[i].first = std::string(index.data() + at);
    for (int list = 0; list < 6; ++list) {
      for (unsigned k = 0; k < U16(index, at + 21 + 2 * list); ++k, entryAt += 4) {
        std::size_t offset = U16(index, entryAt) | static_cast<std::size_t>(U16(index, entryAt + 2)) << 16;
        std::size_t end = texts.find("\r\n", offset);
        content[i].second[list].emplace_back(texts.substr(offset, end == std::string_view::npos ? end : end - offset));
      }
    }
  }
  return content;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  if (size < 2) return 0;
  std::size_t indexSize = U16(input, 0);
  if (indexSize > size - 2) return 0;
  std::string_view index = input.substr(2, indexSize), texts = input.substr(2 + indexSize);
  DumpResult result = DumpRandomIndex(index, "X.RDX", &texts, "X.RLN");
  if (!result.ok && result.message.rfind("X.RLN: offset ", 0) == 0) return 0;  // the text file refused
  if (!RequireMessageOrSource(result, "X.RDX")) return 0;
  PrepareFuzzHome("X.RAN", reinterpret_cast<const std::uint8_t*>(result.text.data()), result.text.size());
  RunFuzzStep(CompileRandomSystem);
  if (ContentOf(ReadFuzzFile("X.RDX"), ReadFuzzFile("X.RLN")) != ContentOf(index, texts))
    RequireNoFault("X.RDX", "the printed source gives other groups or texts; the source:\n" + result.text);
  return 0;
}
