// What velquist-dump writes and reads, as carefully as velquist: -o replaces
// its file only when the new one is complete (a full disk, a file-size
// limit), replaces the file a link leads to (never the link), keeps the mode of
// the file it replaces and never names a file that the run reads; a file is
// refused by its size before it is read, a random text file is read only
// where its index points, and a failed allocation is a message, not an abort.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "DumpTestSupport.h"
#include "HostSeam.h"
#include "dump/Dump.h"
#include "help/HelpFile.h"
#include "keyboard/Keyboard.h"
#include "platform/RunHost.h"
#include "platform/HostContract.h"
#include "random/RandomSystem.h"

#if defined(__SANITIZE_ADDRESS__)
#define DUMP_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DUMP_TEST_SANITIZED 1
#endif
#endif

namespace {

#ifdef DUMP_TEST_SANITIZED
constexpr bool kSanitized = true;  // the sanitizer reserves more address space than any limit here
#else
constexpr bool kSanitized = false;
#endif

constexpr unsigned long long kMegabyte = 1024 * 1024;

// A home with a keyboard file and a random pair compiled from small sources.
struct SmallHome {
  TempHome home;
  SmallHome() {
    home.Write("MARLIX.KEY", "F1 Help\n");
    RunInHome(home, CompileKeyboard);
    home.Write("X.RAN", "Greeting\n-Hello\n-Hi there\n");
    RunInHome(home, CompileRandomSystem);
  }
  std::string Hidden() const {
    std::string names;
    for (const std::string& name : home.List())
      if (name[0] == '.') names += name + " ";
    return names;
  }
};

// A sparse file of size bytes that begins with head.
void WriteSparse(const std::string& path, const std::string& head, unsigned long long size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fwrite(head.data(), 1, head.size(), file);
  std::fclose(file);
  ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(size)), 0);
}

TEST(DumpOutput, ReplacesTheFileALinkLeadsToAndKeepsTheModeOfAFile) {
  SmallHome small;
  const TempHome& home = small.home;
  std::string source = RunDump({"MARLIX.KBD"}, home.path).out;
  home.Write("target", "the link's target\n");
  std::filesystem::create_symlink("target", home.File("link.txt"));
  DumpRun viaLink = RunDump({"-o", "link.txt", "MARLIX.KBD"}, home.path);
  EXPECT_EQ(viaLink.exitCode, 0) << viaLink.err;
  EXPECT_TRUE(std::filesystem::is_symlink(home.File("link.txt"))) << "the file it leads to is replaced, not the link";
  EXPECT_EQ(home.Read("target"), source);

  home.Write("MARLIX.KEY.txt", "old\n");
  ASSERT_EQ(chmod(home.File("MARLIX.KEY.txt").c_str(), 0640), 0);
  EXPECT_EQ(RunDump({"-o", "MARLIX.KEY.txt", "MARLIX.KBD"}, home.path).exitCode, 0);
  EXPECT_EQ(home.Read("MARLIX.KEY.txt"), source);
  struct stat info;
  ASSERT_EQ(stat(home.File("MARLIX.KEY.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(small.Hidden(), "");
}

// A write that fails (a full disk through the fault seam of the system calls, a
// file-size limit in a child) leaves the old file as it was and no temporary
// file.
int NoSpace(std::string_view call, const std::string&) { return KindOfCall(call) == CallKind::Write ? ENOSPC : 0; }

TEST(DumpOutput, AFailedWriteKeepsTheOldFile) {
  SmallHome small;
  const TempHome& home = small.home;
  home.Write("keys.txt", "the old source\n");
  SystemCallFault previous = SetSystemCallFault(NoSpace);
  int error = WriteDumpOutput(home.File("keys.txt"), std::string(200000, 'k'));
  SetSystemCallFault(previous);
  EXPECT_EQ(error, ENOSPC);
  EXPECT_EQ(home.Read("keys.txt"), "the old source\n");
  EXPECT_EQ(small.Hidden(), "");

  // A source of more than the limit: the program is refused the write, says so and keeps the file.
  home.Write("MARLIX.HLP", "*B 1,Big\r\n" + std::string(100000, 'h') + "\r\n*E\r\n");
  RunInHome(home, CompileHelpFile);
  DumpRun limited = RunDumpLimited({"-o", "keys.txt", "MARLIX.HLX"}, home.path, RLIMIT_FSIZE, 50000);
  EXPECT_EQ(limited.signal, 0);
  EXPECT_EQ(limited.exitCode, 1);
  EXPECT_EQ(limited.err, "velquist-dump: keys.txt: File too large; nothing was written to it\n");
  EXPECT_EQ(home.Read("keys.txt"), "the old source\n");
  EXPECT_EQ(small.Hidden(), "");
}

// -o is refused when it names a file the run reads, in any letter case: the
// file itself, or the random text file beside an index (each case twin).
TEST(DumpOutput, NeverNamesAFileThatIsRead) {
  SmallHome small;
  const TempHome& home = small.home;
  home.Write("x.Rln", home.Read("X.RLN"));  // a case twin that could be the index's text file
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"-o", "marlix.kbd", "MARLIX.KBD"}, "velquist-dump: MARLIX.KBD: -o names this file itself; its source would replace it\n"},
      {{"-o", "x.RLN", "X.RDX"}, "velquist-dump: X.RDX: -o names its random text file X.RLN; the source would replace it\n"},
      {{"-o", "X.rln", "MARLIX.KBD", "x.rdx"},
       "velquist-dump: x.rdx: -o names its random text file X.RLN; the source would replace it\n"},
      {{"-o", "T.TXT", "--text", "t.txt", "X.RDX"},
       "velquist-dump: X.RDX: -o names its random text file t.txt; the source would replace it\n"},
  };
  home.Write("t.txt", home.Read("X.RLN"));
  const auto before = home.Snapshot();
  for (const Case& c : cases) {
    DumpRun run = RunDump(c.args, home.path);
    EXPECT_EQ(run.exitCode, 1) << c.message;
    EXPECT_EQ(run.err, c.message);
  }
  EXPECT_EQ(home.Snapshot(), before);
}

TEST(DumpReading, AFileLargerThanItsKindIsRefusedBeforeItIsRead) {
  TempHome home;
  std::string keyboardHead = std::string("\x01\x00", 2);
  WriteSparse(home.File("S.KBD"), keyboardHead, 10ull * 1024 * kMegabyte);
  WriteSparse(home.File("S.CHX"), "", 1067);
  struct Case {
    const char* file;
    std::string message;
  };
  const Case cases[] = {
      {"S.KBD", "velquist-dump: S.KBD: offset 14184: the file has 10737418240 bytes; a keyboard file that the compiler "
                "writes has at most 14184 bytes\n"},
      {"S.CHX", "velquist-dump: S.CHX: offset 1066: the file has 1067 bytes; a charset table that the compiler writes "
                "has at most 1066 bytes\n"},
  };
  for (const Case& c : cases) {
    // With too little memory to hold the file, a reading would fail otherwise.
    DumpRun run = RunDumpLimited({"--check", c.file}, home.path, kSanitized ? -1 : RLIMIT_AS, 512 * kMegabyte);
    EXPECT_EQ(run.exitCode, 1) << c.file;
    EXPECT_EQ(run.err, c.message);
  }
}

// A file of a size its kind allows but that memory cannot hold is a message
// and exit status 1, never an abort.
TEST(DumpReading, NoMemoryForAFileIsAMessage) {
  if (kSanitized) GTEST_SKIP() << "the sanitizer reserves more address space than the limit";
  TempHome home;
  WriteSparse(home.File("BIG.HLX"), "*I\r\n", 1024 * kMegabyte);
  DumpRun run = RunDumpLimited({"--check", "BIG.HLX"}, home.path, RLIMIT_AS, 256 * kMegabyte);
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "velquist-dump: BIG.HLX: not enough memory to read it\n");
}

// The text file is read where the entries point, to the ends of their
// lines: what lies behind (a gigabyte of NUL bytes here, which no text file
// holds) is never read, nor held in memory.
TEST(DumpReading, ARandomTextFileIsReadOnlyWhereTheIndexPoints) {
  SmallHome small;
  const TempHome& home = small.home;
  std::string expected = RunDump({"X.RDX"}, home.path).out;
  ASSERT_NE(expected.find("Hi there"), std::string::npos);
  WriteSparse(home.File("X.RLN"), home.Read("X.RLN"), 1024 * kMegabyte);
  DumpRun run = RunDumpLimited({"X.RDX"}, home.path, kSanitized ? -1 : RLIMIT_AS, 256 * kMegabyte);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, expected);
}

}  // namespace
