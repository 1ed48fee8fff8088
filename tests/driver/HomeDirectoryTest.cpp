// The home directory that a value of MARLIX gives: empty for the current
// directory, otherwise the value in backslashes ending in one backslash; a
// value too long for the buffer is refused without writing past it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "driver/Driver.h"

namespace {

constexpr char kGuard = 0x55;
constexpr std::size_t kGuardBytes = 16;

struct Outcome {
  bool accepted;
  std::string home;
  bool guardIntact;
};

// ComputeHomeDirectory into a buffer of size bytes followed by guard bytes.
Outcome Compute(const char* value, std::size_t size) {
  std::vector<char> buffer(size + kGuardBytes, kGuard);
  bool accepted = ComputeHomeDirectory(value, buffer.data(), size);
  bool intact = true;
  for (std::size_t i = size; i < buffer.size(); ++i) intact = intact && buffer[i] == kGuard;
  return {accepted, std::string(buffer.data(), strnlen(buffer.data(), size)), intact};
}

TEST(HomeDirectory, ValuesOfMarlix) {
  const struct {
    const char* value;  // null: unset
    const char* home;
  } cases[] = {
      {nullptr, ""},                      // unset: the current directory
      {"", ""},                           // empty: the same
      {"C:\\MAIL", "C:\\MAIL\\"},         // one backslash appended
      {"C:/MAIL/", "C:\\MAIL\\"},         // slashes turned, no second backslash
      {"D:", "D:\\"},                     // the root of the drive
      {"\\", "\\"},                       // a single backslash stays one
      {"/home/ann/marlix", "\\home\\ann\\marlix\\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value == nullptr ? "(unset)" : c.value);
    Outcome outcome = Compute(c.value, kHomeDirectorySize);
    EXPECT_TRUE(outcome.accepted);
    EXPECT_EQ(outcome.home, c.home);
    EXPECT_TRUE(outcome.guardIntact);
  }
}

TEST(HomeDirectory, ALongValueIsTakenWhole) {
  std::string value = "/" + std::string(3999, 'm');
  Outcome outcome = Compute(value.c_str(), kHomeDirectorySize);
  EXPECT_TRUE(outcome.accepted);
  EXPECT_EQ(outcome.home, "\\" + std::string(3999, 'm') + "\\");
}

TEST(HomeDirectory, AValueThatDoesNotFitIsRefusedAndNothingIsWrittenPastTheBuffer) {
  const struct {
    std::string value;
    std::size_t size;
    bool accepted;
  } cases[] = {
      {"abcdef", 8, true},       // six characters, backslash and terminator: exactly full
      {"abcdef\\", 8, true},     // ends in a backslash already
      {"abcdef/", 8, true},
      {"abcdefg", 8, false},     // the appended backslash would not fit
      {"abcdefgh", 8, false},
      {std::string(kHomeDirectorySize - 2, 'a'), kHomeDirectorySize, true},
      {std::string(kHomeDirectorySize - 1, 'a'), kHomeDirectorySize, false},
      {std::string(kHomeDirectorySize + 500, 'a'), kHomeDirectorySize, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.value.size()) + " in " + std::to_string(c.size));
    Outcome outcome = Compute(c.value.c_str(), c.size);
    EXPECT_EQ(outcome.accepted, c.accepted);
    EXPECT_TRUE(outcome.guardIntact);
    if (c.accepted) {
      EXPECT_EQ(outcome.home.back(), '\\');
      EXPECT_EQ(outcome.home.find('/'), std::string::npos);
    } else {
      EXPECT_EQ(outcome.home, "");  // refused: the home directory stays empty
    }
  }
}

TEST(HomeDirectory, TheLongestHomeWithAFileNameFitsThePathBuffer) {
  std::string value(kHomeDirectorySize - 2, 'a');
  ASSERT_TRUE(ComputeHomeDirectory(value.c_str(), HomeDirectory, sizeof HomeDirectory));
  EXPECT_EQ(std::strlen(HomeDirectory), kHomeDirectorySize - 1);
  std::string name(kMaxFileNameLength, 'N');  // the longest name a directory search delivers
  EXPECT_EQ(std::string(HomePath(HomeDirectory, name.c_str())), value + "\\" + name);
  HomeDirectory[0] = '\0';
}

}  // namespace
