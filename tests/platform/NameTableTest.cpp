// The flat table of a directory's names: after any sequence of additions and
// removals (the removals that shift the hash's slots back, and those that
// compact the table) every name there is found, spelt exactly and by its
// key, and no name removed is.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/NameTable.h"

namespace {

// The names of the table: n % 3 picks one of three spellings of one key,
// n / 3 the key (s12.RAN, S12.RAN and S12.ran are one key on POSIX).
std::string NameOf(unsigned n) {
  return (n % 3 == 0 ? "s" : "S") + std::to_string(n / 3 % 9000) + (n % 3 == 2 ? ".ran" : ".RAN");
}

// The names of the model whose key is that of name n, sorted.
std::vector<std::string> SameKey(const std::map<std::string, NameId>& model, unsigned n) {
  std::vector<std::string> names;
  for (unsigned spelling = n - n % 3; spelling < n - n % 3 + 3; ++spelling) {
    if (model.count(NameOf(spelling)) != 0) names.push_back(NameOf(spelling));
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(NameTable, EveryNameThereIsFoundAndNoNameRemovedAfterAddsRemovalsAndCompaction) {
#if defined(_WIN32)
  GTEST_SKIP() << "the model folds names as POSIX does";
#endif
  NameTable table;
  std::map<std::string, NameId> model;  // the names there and their places
  unsigned seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) % 27000u; };
  for (unsigned n = 0; n < 6000; ++n) model[NameOf(n)] = AddName(table, NameOf(n), 0);  // listed, not hashed yet
  std::vector<NameId> found;
  int compactions = 0;
  for (int step = 0; step < 60000; ++step) {
    const std::string name = NameOf(next());
    auto there = model.find(name);
    if (there == model.end()) {
      model[name] = AddName(table, name, kNameOrdinary);
    } else if (step % 7 != 0) {
      RemoveName(table, there->second);
      model.erase(there);
      // A removal may compact the table: the places are taken anew.
      if (table.gone == 0) {
        ++compactions;
        for (auto& entry : model) entry.second = FindExactName(table, entry.first);
      }
    }
    if (step % 997 != 0) continue;
    for (unsigned n = 0; n < 27000; n += 13) {
      const std::string probe = NameOf(n);
      const NameId id = FindExactName(table, probe);
      ASSERT_EQ(id != kNoName, model.count(probe) != 0) << probe << " at step " << step;
      if (id != kNoName) {
        ASSERT_EQ(NameAt(table, id), probe);
      }
      FindNamesOfKey(table, probe, found);
      std::vector<std::string> names;
      for (NameId each : found) names.emplace_back(NameAt(table, each));
      std::sort(names.begin(), names.end());
      ASSERT_EQ(names, SameKey(model, n)) << probe << " at step " << step;
    }
  }
  std::size_t present = 0;
  for (NameId id = 0; id < table.records.size(); ++id) present += NamePresent(table, id) ? 1 : 0;
  EXPECT_EQ(present, model.size());
  EXPECT_GE(compactions, 1);
}

}  // namespace
