// examples/Makefile run by make itself on a temporary home: a source with a
// bad line fails the rule at every make, not only the first; after a touch
// of a source whose compiled file does not change, one make brings it up to
// date (make -q then succeeds); and sources of any letter case are compiled.
#include <gtest/gtest.h>

#ifndef _WIN32  // make and a POSIX shell
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "TestHome.h"

namespace {

struct MakeRun {
  int status = -1;
  std::string output;
};

// make on the example Makefile with home as HOME_DIR (and the working
// directory), the built velquist as VELQUIST; extra goes after them.
MakeRun Make(const TempHome& home, const std::string& extra = "") {
  const std::string command = "cd '" + home.path + "' && make -f '" VELQUIST_SOURCE_DIR "/examples/Makefile' VELQUIST='" +
                              VELQUIST_BINARY "' HOME_DIR=. " + extra + " 2>&1";
  MakeRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char chunk[4096];
  for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) run.output.append(chunk, got);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

void Later() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }

TEST(MakeRule, TheExampleMakefileTellsTheTruth) {
  TempHome home;
  home.Write("MARLIX.KEY", "F1 Help\n");
  home.Write("koi8.chs", "0\n0\n2\nA\nB\na\n");
  home.Write("NEWS.RAN", "News\n- one\n");
  MakeRun first = Make(home);
  ASSERT_EQ(first.status, 0) << first.output;
  for (const char* name : {"MARLIX.KBD", "koi8.CHX", "NEWS.RDX", "NEWS.RLN"}) EXPECT_TRUE(home.Exists(name)) << name;
  EXPECT_EQ(Make(home, "-q").status, 0) << "up to date";

  // A bad line fails the rule, and keeps failing it.
  Later();
  const std::string good = home.Read("MARLIX.KBD");
  home.Write("MARLIX.KEY", "F1 Help\nF2 Nonsense\n");
  for (int attempt = 0; attempt < 2; ++attempt) {
    MakeRun bad = Make(home);
    EXPECT_NE(bad.status, 0) << "make number " << attempt + 1 << ": " << bad.output;
    EXPECT_NE(bad.output.find("Invalid command in line 2 of MARLIX.KEY: Nonsense"), std::string::npos) << bad.output;
    EXPECT_EQ(home.Read("MARLIX.KBD"), good);
  }

  // Mended back to the same bytes, then touched: one make, then up to date.
  home.Write("MARLIX.KEY", "F1 Help\n");
  EXPECT_EQ(Make(home).status, 0);
  Later();
  std::filesystem::last_write_time(home.File("koi8.chs"), std::filesystem::file_time_type::clock::now());
  EXPECT_EQ(Make(home, "-q").status, 1) << "the touched source wants its rule";
  MakeRun again = Make(home);
  EXPECT_EQ(again.status, 0) << again.output;
  EXPECT_EQ(Make(home, "-q").status, 0) << "an unchanged compiled file still counts as made";
}

}  // namespace
#endif
