// What velquist's -o does with each kind of name (velquist-dump's: its
// OperandsTest):
// a device, a fifo and standard output (directly or through a link) written
// straight; a link to a regular file elsewhere replaced at the file it leads
// to, the link kept; a name taken as it is spelt, never for its case twin.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "TestHome.h"

namespace fs = std::filesystem;

namespace {

const std::string kKeySource = "F1 Help\nF2 Macro \"macro\"\n";

ProgramResult RunIn(const TempHome& home, std::vector<std::string> arguments) {
  ProgramOptions options;
  options.setMarlix = false;
  options.workingDirectory = home.path;
  options.captureErrors = true;
  options.arguments = std::move(arguments);
  return RunProgram(options);
}

// The compiled keyboard file of kKeySource, as a run beside its source writes it.
std::string CompiledKeys() {
  TempHome home;
  home.Write("MARLIX.KEY", kKeySource);
  EXPECT_EQ(RunIn(home, {"-q", "MARLIX.KEY"}).exitCode, 0);
  return home.Read("MARLIX.KBD");
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(OutputNames, EachKindOfNameIsWrittenWhereItLeads) {
  POSIX_ONLY("links, fifos and devices");
  const std::string compiled = CompiledKeys();
  const struct {
    const char* name;
    std::function<void(const TempHome&)> setUp;
    std::vector<std::string> arguments;
    std::string onStandardOutput;  // "K": the compiled file
    std::vector<std::pair<std::string, std::string>> files;  // name and bytes afterwards ("K": compiled)
    const char* linkStays;  // a link that must still be a link, or null
  } cases[] = {
      {"standard output", [](const TempHome&) {}, {"-q", "-o", "/dev/stdout", "MARLIX.KEY"}, "K", {}, nullptr},
      {"a link to standard output",
       [](const TempHome& home) { fs::create_symlink("/proc/self/fd/1", home.File("out")); },
       {"-q", "-o", "out", "MARLIX.KEY"}, "K", {}, "out"},
      {"the null device", [](const TempHome&) {}, {"-o", "/dev/null", "MARLIX.KEY"}, "console", {}, nullptr},
      {"a link to a regular file elsewhere",
       [](const TempHome& home) {
         fs::create_directory(home.File("elsewhere"));
         home.Write("elsewhere/real.kbd", "old");
         fs::permissions(home.File("elsewhere/real.kbd"), fs::perms(0640));
         fs::create_symlink("elsewhere/real.kbd", home.File("link.kbd"));
       },
       {"-q", "-o", "link.kbd", "MARLIX.KEY"}, "", {{"elsewhere/real.kbd", "K"}}, "link.kbd"},
      {"a case twin of the name",
       [](const TempHome& home) { home.Write("notes.txt", "keep\n"); },
       {"-q", "-o", "NOTES.TXT", "MARLIX.KEY"}, "", {{"notes.txt", "keep\n"}, {"NOTES.TXT", "K"}}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempHome home;
    home.Write("MARLIX.KEY", kKeySource);
    c.setUp(home);
    ProgramResult result = RunIn(home, c.arguments);
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    if (c.onStandardOutput == "K") {
      EXPECT_EQ(result.output, compiled);
    } else if (c.onStandardOutput == "console") {
      EXPECT_NE(result.output.find("Finished!"), std::string::npos);
    } else {
      EXPECT_EQ(result.output, c.onStandardOutput);
    }
    for (const auto& [name, bytes] : c.files) EXPECT_EQ(home.Read(name), bytes == "K" ? compiled : bytes) << name;
    if (c.linkStays != nullptr) {
      EXPECT_TRUE(fs::is_symlink(home.File(c.linkStays)));
    }
    EXPECT_FALSE(home.Exists("MARLIX.KBD")) << "nothing beside the source";
  }
  EXPECT_TRUE(fs::is_symlink("/dev/stdout") || !fs::exists("/dev/stdout")) << "no system link replaced";
}

TEST(OutputNames, TheFileALinkLeadsToKeepsItsMode) {
  POSIX_ONLY("links and permission bits");
  TempHome home;
  home.Write("MARLIX.KEY", kKeySource);
  home.Write("real.kbd", "old");
  fs::permissions(home.File("real.kbd"), fs::perms(0640));
  fs::create_symlink(home.File("real.kbd"), home.File("link.kbd"));
  EXPECT_EQ(RunIn(home, {"-q", "-o", "link.kbd", "MARLIX.KEY"}).exitCode, 0);
  EXPECT_EQ(fs::status(home.File("real.kbd")).permissions(), fs::perms(0640));
  EXPECT_NE(home.Read("real.kbd"), "old");
}

TEST(OutputNames, AFifoIsWrittenStraightAndStaysAFifo) {
  POSIX_ONLY("fifos");
  const std::string compiled = CompiledKeys();
  TempHome home;
  home.Write("MARLIX.KEY", kKeySource);
  ASSERT_TRUE(MakeNamedPipe(home.File("pipe")));
  std::string read;
  std::thread reader([&] { read = ReadWhole(home.File("pipe")); });
  ProgramResult result = RunIn(home, {"-q", "-o", "pipe", "MARLIX.KEY"});
  reader.join();
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_EQ(read, compiled);
  EXPECT_EQ(fs::symlink_status(home.File("pipe")).type(), fs::file_type::fifo);
}

TEST(OutputNames, ARandomSourceCannotGoToAStream) {
  POSIX_ONLY("devices");
  TempHome home;
  home.Write("A.RAN", "G\n- x\n");
  ProgramResult result = RunIn(home, {"-o", "/dev/null", "A.RAN"});
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.errors,
            "velquist: a random source compiles into two files: '-o /dev/null' cannot take them\n"
            "Try 'velquist --help' for more information.\n");
}

// A source read from standard input ("-"), as msgfmt - reads one: its kind
// from -o's extension or --kind, its compiled file the same bytes as a
// compile of the file, its complaints naming <stdin>.
TEST(OutputNames, ASourceFromStandardInputIsCompiled) {
  POSIX_ONLY("a shell's redirections");
  const std::string compiled = CompiledKeys();
  TempHome home;
  home.Write("keys", kKeySource);
  home.Write("bad", "F1 ReadReplyMgs\n");
  const std::string velquist = VELQUIST_BINARY;
  const std::string cd = "cd '" + home.path + "' && ";
  EXPECT_EQ(std::system((cd + velquist + " -q -o OUT.KBD - < keys").c_str()), 0);
  EXPECT_EQ(home.Read("OUT.KBD"), compiled);
  EXPECT_EQ(std::system((cd + velquist + " -q --kind=Keyboard -o - - < keys > piped").c_str()), 0);
  EXPECT_EQ(home.Read("piped"), compiled);
  EXPECT_EQ(std::system((cd + velquist + " -q -o B.KBD - < bad > said 2>&1").c_str()), 0);
  EXPECT_EQ(home.Read("said"), "  Invalid command in line 1 of <stdin>: ReadReplyMgs (did you mean ReadReplyMsg?)\n");
}

}  // namespace
