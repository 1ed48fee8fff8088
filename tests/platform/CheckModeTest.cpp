// Check mode in the host layer: outputs compiled into nowhere (no temporary
// file, no rename, positions still counted) and deletions that delete
// nothing; and what StateOfDirectory sees at a home directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TestHome.h"
#include "platform/RunHost.h"

namespace fs = std::filesystem;

namespace {

TEST(CheckMode, OutputsGoNowhereAndDeletionsDeleteNothing) {
  TempHome home;
  home.Write("OLD.HLX", "old");
  home.Write("A.RLN", "a");
  home.Write("B.RLN", "b");
  const auto before = home.Snapshot();
  ResetRunStatus();
  SetCheckMode(true);

  OutputFile* text = CreateOutput(home.DosFile("NEW.RLN").c_str(), OutputMode::Text);
  ASSERT_NE(text, nullptr);
  WriteText(text, "one\ntwo\n");
  EXPECT_EQ(OutputPosition(text), 10u) << "CR LF counted as in a real text file";
  EXPECT_EQ(home.Snapshot(), before) << "no temporary file";
  OutputFile* binary = CreateOutput(home.DosFile("OLD.HLX").c_str(), OutputMode::Binary);
  WriteBytes(binary, "header..", 8);
  RewindOutput(binary);
  EXPECT_EQ(OutputPosition(binary), 0u);
  WriteBytes(binary, "head", 4);
  EXPECT_EQ(OutputPosition(binary), 4u);
  EXPECT_TRUE(CommitOutputPair(text, binary));
  OutputFile* discarded = CreateOutput(home.DosFile("X.KBD").c_str(), OutputMode::Binary);
  DiscardOutput(discarded);
  OutputFile* single = CreateOutput(home.DosFile("Y.KBD").c_str(), OutputMode::Binary);
  EXPECT_TRUE(CommitOutput(single));

  EXPECT_TRUE(DeleteFile(home.DosFile("A.RLN").c_str()));
  EXPECT_EQ(DeleteMatching(home.DosFile("*.RLN").c_str()), 2);
  SetCheckMode(false);
  EXPECT_EQ(home.Snapshot(), before);
  EXPECT_FALSE(RunFailed());

  OutputFile* real = CreateOutput(home.DosFile("NEW.RLN").c_str(), OutputMode::Text);
  WriteText(real, "x\n");
  EXPECT_TRUE(CommitOutput(real));
  EXPECT_EQ(home.Read("NEW.RLN"), "x\r\n") << "out of check mode, outputs are written again";
}

TEST(CheckMode, StateOfDirectory) {
  TempHome home;
  home.Write("file", "x");
  fs::create_directory(HostFsPath(home.File("dir")));
  // A link to a directory is one (Windows gives a directory link the
  // directory attribute itself; the cross-built runtime makes no links).
  if (!kWindowsHost) fs::create_directory_symlink(home.File("dir"), home.File("link"));
  const struct {
    std::string name;
    DirectoryState state;
  } cases[] = {
      {"dir\\", DirectoryState::Directory},
      {"link\\", DirectoryState::Directory},
      {"missing\\", DirectoryState::Missing},
      {"file\\", DirectoryState::NotDirectory},
      {"file\\below\\", DirectoryState::Missing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (kWindowsHost && c.name == "link\\") continue;
    EXPECT_EQ(StateOfDirectory(home.DosFile(c.name).c_str()), c.state);
  }
  EXPECT_EQ(StateOfDirectory("\\"), DirectoryState::Directory);
}

}  // namespace
