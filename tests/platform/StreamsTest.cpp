// Input and output streams: DOS text and binary input under the fixed-buffer
// line reader, rewinding, DOS text output and its positions, and the atomic
// replacement of outputs (a hidden temporary file renamed into place).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestHome.h"
#include "platform/RunHost.h"

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

// Every line ReadLine delivers through a buffer of size bytes, NUL bytes
// included (the length is the result, not the terminator).
Lines ReadAllLines(InputFile* file, std::size_t size) {
  // A zero length is the only end signal the loop has. An empty source line does not trigger it,
  // because its line feed makes the length 1.
  Lines lines;
  // Eight guard bytes follow the size that ReadLine is told about. The '#' fill makes a write at
  // index size visible below.
  std::vector<char> buffer(size + 8, '#');
  while (std::size_t length = ReadLine(file, buffer.data(), size)) {
    // The terminator needs a place within size, so a buffer of 4 delivers at most 3 characters at
    // a time.
    EXPECT_LT(length, size);
    EXPECT_EQ(buffer[length], '\0');
    EXPECT_EQ(buffer[size], '#');  // nothing past the buffer
    lines.emplace_back(buffer.data(), length);
  }
  return lines;
}

Lines LinesOf(const TempHome& home, const std::string& bytes, InputMode mode, std::size_t size) {
  home.Write("SOURCE", bytes);
  InputFile* file = OpenInput(home.DosFile("SOURCE").c_str(), mode);
  // EXPECT and an explicit return, because the ASSERT macros work only in functions returning
  // void.
  EXPECT_NE(file, nullptr);
  if (file == nullptr) return {};
  Lines lines = ReadAllLines(file, size);
  // Asked after the last read and before the close, while the handle is still valid, so that a
  // read failure cannot pass for an early end of file.
  EXPECT_FALSE(InputFailed(file));
  CloseInput(file);
  return lines;
}

TEST(Input, ReadLineHasTheSemanticsOfAFixedBuffer) {
  // The first case shows the splitting: with size 4, "abcdef\n" yields "abc" and "def", each
  // filling the buffer, and the line feed then arrives alone as a line of length 1. "xy\n" fits
  // whole.
  const struct {
    std::string bytes;
    InputMode mode;
    std::size_t size;
    Lines lines;
  } cases[] = {
      {"abcdef\nxy\n", InputMode::Binary, 4, {"abc", "def", "\n", "xy\n"}},
      {"ab\ncd", InputMode::Binary, 4, {"ab\n", "cd"}},      // the line feed when it fits
      {std::string("a\0b\n", 4), InputMode::Binary, 10, {std::string("a\0b\n", 4)}},  // NUL bytes counted
      {"a\r\nb\rc\n", InputMode::Text, 10, {"a\n", "bc\n"}},  // every CR dropped
      {std::string("a\0\r\n", 4), InputMode::Text, 10, {std::string("a\0\n", 3)}},
      {"ab\r\r\r\ncd\r", InputMode::Text, 4, {"ab\n", "cd"}},  // dropped CRs take no room
      {"one\nt\x1Awo\nthree\n", InputMode::Text, 10, {"one\n", "t"}},  // Ctrl-Z ends the file
      {"\x1A" "after", InputMode::Text, 10, {}},
      {"a\r\n\x1A" "b\n", InputMode::Binary, 10, {"a\r\n", "\x1A" "b\n"}},  // binary keeps both
      {"", InputMode::Text, 10, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes) + " size " + std::to_string(c.size));
    TempHome home;
    EXPECT_EQ(LinesOf(home, c.bytes, c.mode, c.size), c.lines);
  }
}

// The i % 97 padding varies the line lengths, so line ends and CR LF pairs fall at shifting
// offsets in the stream. The longest line is about 107 bytes, far below the 1024 passed as size,
// so none is split for lack of room.
TEST(Input, LinesAcrossManyBufferRefillsArriveWhole) {
  std::string binary;
  std::string text;
  for (int i = 0; binary.size() < 300000; ++i) {
    std::string line = "line " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 97), 'x');
    binary += line + "\r\n";
    text += line + "\n";
  }
  TempHome home;
  std::string joined;
  for (const std::string& line : LinesOf(home, binary, InputMode::Text, 1024)) joined += line;
  EXPECT_EQ(joined, text);
  joined.clear();
  for (const std::string& line : LinesOf(home, binary, InputMode::Binary, 1024)) joined += line;
  EXPECT_EQ(joined, binary);
}

// The first pass runs to the end, which in text mode is the Ctrl-Z and in binary mode the last
// byte of "tail". Rewinding must therefore clear the end state as well as move the position.
TEST(Input, RewindStartsAgainAtTheFirstByte) {
  for (InputMode mode : {InputMode::Text, InputMode::Binary}) {
    TempHome home;
    home.Write("SOURCE", "first\r\nsecond\r\n\x1A" "tail");
    InputFile* file = OpenInput(home.DosFile("SOURCE").c_str(), mode);
    ASSERT_NE(file, nullptr);
    Lines once = ReadAllLines(file, 64);
    RewindInput(file);
    EXPECT_EQ(ReadAllLines(file, 64), once);
    RewindInput(file);
    char bytes[3];
    // The three bytes come before the first CR, so both modes must deliver the same ones.
    // ReadBytes is given no room for a terminator, hence the explicit length below.
    EXPECT_EQ(ReadBytes(file, bytes, 3), 3u);
    EXPECT_EQ(std::string(bytes, 3), "fir");
    CloseInput(file);
  }
}

TEST(Input, MissingSourceIsSilentAndOneThatIsNoFileIsUnreadable) {
  TempHome home;
  fs::create_directory(home.File("MARLIX.HLP"));
  bool pipe = MakeNamedPipe(home.File("MARLIX.KEY"));  // must not block the run
  // Only a Windows host may go without the pipe; the loop below then skips that name.
  ASSERT_TRUE(pipe || kWindowsHost);
  // The run status is not tied to a stream, so it is cleared before each part whose RunFailed
  // result is checked.
  ResetRunStatus();
  ConsoleCaptureBegin();
  EXPECT_EQ(OpenInput(home.DosFile("MARLIX.LNG").c_str(), InputMode::Text), nullptr);
  EXPECT_EQ(OpenInput(home.DosFile("nodir\\MARLIX.LNG").c_str(), InputMode::Text), nullptr);
  EXPECT_EQ(ConsoleCaptureEnd(), "");
  EXPECT_FALSE(RunFailed());
  for (const char* name : {"MARLIX.HLP", "MARLIX.KEY"}) {
    SCOPED_TRACE(name);
    if (!pipe && std::string(name) == "MARLIX.KEY") continue;
    ResetRunStatus();
    ConsoleCaptureBegin();
    EXPECT_EQ(OpenInput(home.DosFile(name).c_str(), InputMode::Binary), nullptr);
    const std::string reason = std::string(name) == "MARLIX.HLP" ? "Is a directory" : "Not a regular file";
    // The message starts with a line break and ends without one, and it names the host path, not
    // the DOS name given to OpenInput.
    EXPECT_EQ(ConsoleCaptureEnd(), "\n  Cannot read " + home.File(name) + ": " + reason);
    EXPECT_TRUE(RunFailed());
  }
  ResetRunStatus();
}

// ---------------------------------------------------------------------------
// Output

bool NoTemporaryFile(const TempHome& home) {
  for (const std::string& name : home.List()) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    if (name.rfind(".velquist-", 0) == 0) return false;
  }
  return true;
}

unsigned PermissionBits(const std::string& path) {
  // Zeroed, so a failed stat yields 0, which equals none of the modes expected below.
  struct stat info {};
  stat(path.c_str(), &info);
  // The mask drops the file type, which st_mode also holds.
  return info.st_mode & 07777;
}

TEST(Output, TextModeStoresCrLfAndThePositionCountsStoredBytes) {
  TempHome home;
  OutputFile* text = CreateOutput(home.DosFile("OUT.TXT").c_str(), OutputMode::Text);
  OutputFile* binary = CreateOutput(home.DosFile("OUT.BIN").c_str(), OutputMode::Binary);
  ASSERT_NE(text, nullptr);
  ASSERT_NE(binary, nullptr);
  WriteText(text, "a\nb\n");
  WriteText(binary, "a\nb\n");
  // Four characters were passed to each stream; the two line feeds gain a CR in text mode only,
  // giving 6 against 4. The position is already exact before the commit.
  EXPECT_EQ(OutputPosition(text), 6u);
  EXPECT_EQ(OutputPosition(binary), 4u);
  // Across the stream buffer: 100,000 line feeds become 200,000 bytes.
  std::string lineFeeds(100000, '\n');
  WriteBytes(text, lineFeeds.data(), lineFeeds.size());
  EXPECT_EQ(OutputPosition(text), 200006u);
  EXPECT_TRUE(CommitOutput(text));
  EXPECT_TRUE(CommitOutput(binary));
  std::string expected = "a\r\nb\r\n";
  for (int i = 0; i < 100000; ++i) expected += "\r\n";
  EXPECT_EQ(home.Read("OUT.TXT"), expected);
  EXPECT_EQ(home.Read("OUT.BIN"), "a\nb\n");
}

TEST(Output, RewindOverwritesFromTheFirstByte) {
  // The short length can still sit in the stream buffer when the rewind comes, while the long one
  // has partly reached the disk.
  for (std::size_t length : {std::size_t{11}, std::size_t{200000}}) {
    SCOPED_TRACE(length);
    TempHome home;
    OutputFile* file = CreateOutput(home.DosFile("OUT.BIN").c_str(), OutputMode::Binary);
    ASSERT_NE(file, nullptr);
    std::string first(length, 'o');
    WriteBytes(file, first.data(), first.size());
    RewindOutput(file);
    EXPECT_EQ(OutputPosition(file), 0u);
    WriteText(file, "HE");
    EXPECT_EQ(OutputPosition(file), 2u);
    EXPECT_TRUE(CommitOutput(file));
    // Rewinding does not truncate: of 11 bytes the first two become "HE" and the other nine stay
    // 'o'.
    EXPECT_EQ(home.Read("OUT.BIN"), "HE" + first.substr(2));
  }
}

TEST(Output, TheOldFileSurvivesUntilCommit) {
  TempHome home;
  home.Write("MARLIX.HLX", "old");
  OutputFile* file = CreateOutput(home.DosFile("MARLIX.HLX").c_str(), OutputMode::Binary);
  ASSERT_NE(file, nullptr);
  std::string bytes(300000, 'n');  // more than a stream buffer: written to disk already
  WriteBytes(file, bytes.data(), bytes.size());
  EXPECT_EQ(home.Read("MARLIX.HLX"), "old");
  EXPECT_EQ(home.List().size(), 2u);  // the temporary file beside it...
  EXPECT_EQ(FindFiles(home.DosFile("*.HLX").c_str()), Lines{"MARLIX.HLX"});  // ...is never found
  EXPECT_TRUE(CommitOutput(file));
  EXPECT_EQ(home.Read("MARLIX.HLX"), bytes);
  EXPECT_EQ(home.List(), Lines{"MARLIX.HLX"});
}

TEST(Output, DiscardLeavesTheOldFileAndNoTemporaryFile) {
  TempHome home;
  home.Write("MARLIX.HLX", "old");
  OutputFile* file = CreateOutput(home.DosFile("MARLIX.HLX").c_str(), OutputMode::Binary);
  ASSERT_NE(file, nullptr);
  std::string bytes(300000, 'n');
  WriteBytes(file, bytes.data(), bytes.size());
  DiscardOutput(file);
  EXPECT_EQ(home.Read("MARLIX.HLX"), "old");
  EXPECT_EQ(home.List(), Lines{"MARLIX.HLX"});
  // Null must be accepted, so callers can discard without checking whether the creation succeeded.
  DiscardOutput(nullptr);
}

TEST(Output, AnExistingNameOfOtherCaseIsReplaced) {
  TempHome home;
  home.Write("marlix.hlx", "old");
  OutputFile* file = CreateOutput(home.DosFile("MARLIX.HLX").c_str(), OutputMode::Binary);
  ASSERT_NE(file, nullptr);
  WriteText(file, "new");
  EXPECT_TRUE(CommitOutput(file));
  // On a case-sensitive host, renaming to the requested spelling would leave two files. The single
  // entry shows that the existing name was looked up and kept.
  EXPECT_EQ(home.List(), Lines{"marlix.hlx"});
  EXPECT_EQ(home.Read("marlix.hlx"), "new");
}

TEST(Output, TheReplacedFileKeepsItsPermissionBits) {
  POSIX_ONLY("permission bits and the umask (on Windows the attributes: WindowsHost tests)");
  TempHome home;
  home.Write("KEPT.CHX", "old");
  // Set explicitly, and different from the 0644 a new file gets here, so kept bits cannot be
  // confused with default ones.
  fs::permissions(home.File("KEPT.CHX"), static_cast<fs::perms>(0640));
  // The umask belongs to the whole process; it is fixed here for a predictable result and put back
  // after the loop.
  mode_t previousMask = umask(022);
  for (const char* name : {"KEPT.CHX", "NEW.CHX"}) {
    OutputFile* file = CreateOutput(home.DosFile(name).c_str(), OutputMode::Binary);
    ASSERT_NE(file, nullptr);
    WriteText(file, "new");
    EXPECT_TRUE(CommitOutput(file));
  }
  umask(previousMask);
  EXPECT_EQ(PermissionBits(home.File("KEPT.CHX")), 0640u);
  EXPECT_EQ(PermissionBits(home.File("NEW.CHX")), 0644u);  // a new file: 0666 less the umask
  EXPECT_TRUE(NoTemporaryFile(home));
}

TEST(Output, FailuresComplainKeepTheOldStateAndLeaveNoTemporaryFile) {
  TempHome home;
  fs::create_directory(home.File("OUT.BIN"));  // a directory cannot be replaced by a file
  ResetRunStatus();
  ConsoleCaptureBegin();
  OutputFile* file = CreateOutput(home.DosFile("OUT.BIN").c_str(), OutputMode::Binary);
  // The directory in the way may be noticed at creation or only at the rename, and either is
  // accepted. After a failed commit no discard follows, so CommitOutput itself has to remove the
  // temporary file.
  if (file != nullptr) {
    WriteText(file, "new");
    EXPECT_FALSE(CommitOutput(file));
  }
  EXPECT_EQ(CreateOutput(home.DosFile("nodir\\OUT.BIN").c_str(), OutputMode::Binary), nullptr);
  const std::string console = ConsoleCaptureEnd();
  // The reasons are cut off here because their wording depends on the host; the exact words are
  // compared on POSIX only.
  EXPECT_EQ(WithoutReasons(console),
            "\n  Cannot write " + home.File("OUT.BIN") + "\n  Cannot write " + home.File("nodir/OUT.BIN"));
  EXPECT_TRUE(HasFailureReasons(console)) << console;
  if (!kWindowsHost) {  // the words of the system's own reasons
    EXPECT_EQ(console, "\n  Cannot write " + home.File("OUT.BIN") + ": Is a directory\n  Cannot write " +
                           home.File("nodir/OUT.BIN") + ": No such file or directory");
  }
  EXPECT_TRUE(RunFailed());
  EXPECT_TRUE(fs::is_directory(home.File("OUT.BIN")));
  EXPECT_EQ(home.List(), Lines{"OUT.BIN"});
  ResetRunStatus();
}

}  // namespace
