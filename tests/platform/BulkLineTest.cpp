// Lines read in bulk: wherever a CR LF, a lone CR, a Ctrl-Z, a NUL byte or a
// line too long for the caller's buffer falls against the edges of the
// stream's read buffer, ReadLine delivers what a reader taking one byte at a
// time through a fixed buffer would, and so does ReadLineInPlace. Sizes around every power of two from
// 32 KB to 1 MB are tried, so the check does not depend on the buffer's size.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "TestHome.h"
#include "platform/RunHost.h"

namespace {

using Lines = std::vector<std::string>;

// The line semantics, one byte at a time: at most size-1 bytes a line, the
// line feed included; in text mode every CR dropped and a Ctrl-Z ends all.
Lines ReferenceLines(const std::string& bytes, InputMode mode, std::size_t size) {
  Lines lines;
  std::string line;
  for (char c : bytes) {
    if (mode == InputMode::Text && c == '\r') continue;
    if (mode == InputMode::Text && c == '\x1A') break;
    line += c;
    if (c == '\n' || line.size() == size - 1) {
      lines.push_back(line);
      line.clear();
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

Lines ReadLines(const std::string& dosPath, InputMode mode, std::size_t size) {
  Lines lines;
  InputFile* file = OpenInput(dosPath.c_str(), mode);
  EXPECT_NE(file, nullptr);
  if (file == nullptr) return lines;
  std::vector<char> buffer(size + 1, '#');
  while (std::size_t length = ReadLine(file, buffer.data(), size)) {
    EXPECT_EQ(buffer[length], '\0');
    EXPECT_EQ(buffer[size], '#');
    lines.emplace_back(buffer.data(), length);
  }
  EXPECT_EQ(ReadLine(file, buffer.data(), size), 0u);  // the end stays the end
  EXPECT_FALSE(InputFailed(file));
  CloseInput(file);
  return lines;
}

// The same lines through ReadLineInPlace, in place or through the scratch
// buffer, each with the count of its bytes before a NUL checked.
Lines ReadLinesInPlace(const std::string& dosPath, InputMode mode, std::size_t size) {
  Lines lines;
  InputFile* file = OpenInput(dosPath.c_str(), mode);
  EXPECT_NE(file, nullptr);
  if (file == nullptr) return lines;
  std::vector<char> scratch(size + 1, '#');
  const char* line = nullptr;
  std::size_t beforeNul = 0;
  while (std::size_t length = ReadLineInPlace(file, scratch.data(), size, &line, &beforeNul)) {
    EXPECT_EQ(scratch[size], '#');
    lines.emplace_back(line, length);
    EXPECT_EQ(beforeNul, std::min(lines.back().find('\0'), length));
  }
  EXPECT_EQ(ReadLineInPlace(file, scratch.data(), size, &line, &beforeNul), 0u);
  EXPECT_FALSE(InputFailed(file));
  CloseInput(file);
  return lines;
}

void ExpectLikeTheReference(const TempHome& home, const std::string& bytes,
                            std::vector<std::size_t> sizes = {2, 5, 256, 1024}) {
  home.Write("SOURCE", bytes);
  for (InputMode mode : {InputMode::Text, InputMode::Binary}) {
    for (std::size_t size : sizes) {
      SCOPED_TRACE((mode == InputMode::Text ? "text, size " : "binary, size ") + std::to_string(size));
      const Lines reference = ReferenceLines(bytes, mode, size);
      EXPECT_EQ(ReadLines(home.DosFile("SOURCE"), mode, size), reference);
      EXPECT_EQ(ReadLinesInPlace(home.DosFile("SOURCE"), mode, size), reference) << "in place";
    }
  }
}

TEST(BulkLines, EveryByteOfNoteAtEveryEdgeOfTheReadBuffer) {
  const std::string specials[] = {"\r\n", "\r", "\r\r\r\n", "\n", std::string(1, '\0'), "\x1A", "\r\x1A"};
  TempHome home;
  for (std::size_t edge = 32 * 1024; edge <= 1024 * 1024; edge *= 2) {
    for (const std::string& special : specials) {
      for (std::size_t shift = 0; shift < 4; ++shift) {
        SCOPED_TRACE(testing::PrintToString(special) + " at " + std::to_string(edge) + " - " + std::to_string(shift));
        // Lines of 200 bytes up to the edge, the special bytes beginning on
        // it or just before, and lines behind them again.
        std::string bytes;
        while (bytes.size() + 200 < edge - shift) bytes += std::string(198, 'a') + "\r\n";
        bytes += std::string(edge - shift - bytes.size(), 'b') + special + "tail\r\nend";
        ExpectLikeTheReference(home, bytes, {255, 256, 1024});
      }
    }
  }
}

TEST(BulkLines, LongLinesOfManyCarriageReturnsComeInPieces) {
  TempHome home;
  std::string bytes;
  for (int i = 0; bytes.size() < 300000; ++i) bytes += (i % 3 == 0 ? "\r\r" : "xyz") + std::string(i % 7, 'q');
  ExpectLikeTheReference(home, bytes + "\n" + std::string(200000, 'L') + "\r\n");
  ExpectLikeTheReference(home, std::string(300000, '\r') + "x");  // every byte dropped but one
}

TEST(BulkLines, DenseMixturesLikeTheReference) {
  TempHome home;
  std::mt19937 random(15);
  const char pool[] = {'\r', '\n', '\0', 'a', 'b', ' ', '\x1A', '\xFF'};
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    std::string bytes(400000, 'x');
    for (char& c : bytes) {
      // Ctrl-Z rarely, or text mode would end at once.
      c = pool[random() % (round == 0 ? 8 : 6)];
      if (c == '\x1A' && random() % 50000 != 0) c = 'z';
    }
    ExpectLikeTheReference(home, bytes);
  }
}

TEST(BulkLines, ReadBytesDropsCarriageReturnsAndStopsAtCtrlZInTextMode) {
  TempHome home;
  std::string bytes;
  for (int i = 0; bytes.size() < 500000; ++i) bytes += "line " + std::to_string(i) + "\r\n";
  home.Write("SOURCE", bytes + "\x1A" "after");
  std::string expected;
  for (char c : bytes) {
    if (c != '\r') expected += c;
  }
  for (InputMode mode : {InputMode::Text, InputMode::Binary}) {
    InputFile* file = OpenInput(home.DosFile("SOURCE").c_str(), mode);
    ASSERT_NE(file, nullptr);
    std::string got;
    std::vector<char> chunk(70000);  // not a divisor of any buffer size
    while (std::size_t length = ReadBytes(file, chunk.data(), chunk.size())) got.append(chunk.data(), length);
    CloseInput(file);
    EXPECT_EQ(got, mode == InputMode::Text ? expected : bytes + "\x1A" "after");
  }
}

}  // namespace
