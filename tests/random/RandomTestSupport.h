// Helpers of the random system tests: compiling a source in a temporary home
// and reading a random index back, with every structural rule of the index
// checked on the way (lengths, entries offsets, zero reserved bytes).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "TestHome.h"
#include "random/RandomSystem.h"

const std::string kRandomHeading = "\nProcessing Random System.";

struct IndexedGroup {
  std::string name;
  std::array<std::vector<unsigned long>, 6> entries;  // offsets, lists 0 to 5
};

// Writes source as MARLIX.RAN, compiles and returns the console output with
// the heading removed (the complaints, if any).
inline std::string CompileRandom(const TempHome& home, const std::string& source) {
  home.Write("MARLIX.RAN", source);
  std::string console = RunInHome(home, CompileRandomSystem);
  EXPECT_EQ(console.substr(0, kRandomHeading.size()), kRandomHeading);
  return console.substr(std::min(console.size(), kRandomHeading.size()));
}

// The groups of an index, in file order.
inline std::vector<IndexedGroup> ReadIndex(const std::string& index) {
  std::vector<IndexedGroup> groups;
  if (index.size() < 2) {
    ADD_FAILURE() << "index of " << index.size() << " bytes";
    return groups;
  }
  std::size_t count = ReadU16(index, 0);
  unsigned long offset = 2 + 61 * count;
  for (std::size_t at = 2; groups.size() < count && at + 61 <= index.size(); at += 61) {
    IndexedGroup group;
    group.name = std::string(index.c_str() + at);
    EXPECT_LE(group.name.size(), 20u);
    EXPECT_EQ(index.substr(at + 33, 24), std::string(24, '\0')) << group.name;
    EXPECT_EQ(ReadU32(index, at + 57), offset) << group.name;
    for (int list = 0; list < 6; ++list) {
      unsigned entries = ReadU16(index, at + 21 + 2 * list);
      for (unsigned i = 0; i < entries && offset + 4 <= index.size(); ++i, offset += 4)
        group.entries[list].push_back(ReadU32(index, offset));
    }
    groups.push_back(group);
  }
  EXPECT_EQ(groups.size(), count);
  EXPECT_EQ(index.size(), offset);
  return groups;
}

inline std::vector<std::string> Names(const std::vector<IndexedGroup>& groups) {
  std::vector<std::string> names;
  for (const IndexedGroup& group : groups) names.push_back(group.name);
  return names;
}

// The text at offset in a random text file: up to its CR LF or the end.
inline std::string TextAt(const std::string& texts, unsigned long offset) {
  if (offset > texts.size()) return "<offset " + std::to_string(offset) + " past the end>";
  std::size_t end = texts.find("\r\n", offset);
  return texts.substr(offset, end == std::string::npos ? std::string::npos : end - offset);
}

// The texts of one list of a group.
inline std::vector<std::string> Texts(const std::string& texts, const IndexedGroup& group, int list) {
  std::vector<std::string> result;
  for (unsigned long offset : group.entries[list]) result.push_back(TextAt(texts, offset));
  return result;
}

using TextList = std::vector<std::string>;
