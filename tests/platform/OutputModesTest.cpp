// Modes and owners of replaced outputs on a POSIX host: nothing is taken
// through a symbolic link, only the permission bits of a replaced file pass
// (never setuid, setgid or sticky), and for root the owner and group stay;
// another user keeps the group where a member of it, and otherwise gives its
// own group no bit to read or write what the old group could not.
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "TestHome.h"
#include "platform/RunHost.h"

namespace fs = std::filesystem;

namespace {

// Commits "new" over each name, with the umask 022.
void CommitOver(const TempHome& home, std::initializer_list<const char*> names) {
  mode_t previousMask = umask(022);
  for (const char* name : names) {
    OutputFile* file = CreateOutput(home.DosFile(name).c_str(), OutputMode::Binary);
    ASSERT_NE(file, nullptr);
    WriteText(file, "new");
    EXPECT_TRUE(CommitOutput(file));
  }
  umask(previousMask);
}

struct stat LinkStatus(const std::string& path) {
  struct stat info {};
  lstat(path.c_str(), &info);
  return info;
}

TEST(Output, NoModeIsTakenThroughALinkAndOnlyPermissionBitsPass) {
  TempHome home;
  home.Write("PROGRAM", "#!/bin/sh\n");
  ASSERT_EQ(chmod(home.File("PROGRAM").c_str(), 06755), 0);  // setuid and setgid
  fs::create_symlink(home.File("PROGRAM"), home.File("LINKED.RLN"));
  home.Write("SETUID.CHX", "old");
  ASSERT_EQ(chmod(home.File("SETUID.CHX").c_str(), 04750), 0);
  CommitOver(home, {"LINKED.RLN", "SETUID.CHX"});
  struct stat linked = LinkStatus(home.File("LINKED.RLN"));
  EXPECT_TRUE(S_ISREG(linked.st_mode)) << "the link is replaced by a file of its own";
  EXPECT_EQ(linked.st_mode & 07777, 0644u) << "the usual mode of a new file";
  EXPECT_EQ(home.Read("LINKED.RLN"), "new");
  EXPECT_EQ(LinkStatus(home.File("PROGRAM")).st_mode & 07777, 06755u);
  EXPECT_EQ(home.Read("PROGRAM"), "#!/bin/sh\n");
  EXPECT_EQ(LinkStatus(home.File("SETUID.CHX")).st_mode & 07777, 0750u);
}

TEST(Output, ForRootAReplacedFileKeepsItsOwnerAndGroup) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  constexpr uid_t kNobody = 65534;
  TempHome home;
  home.Write("USER.HLX", "old");
  ASSERT_EQ(chown(home.File("USER.HLX").c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(chmod(home.File("USER.HLX").c_str(), 0640), 0);
  home.Write("TARGET", "someone's file");
  ASSERT_EQ(chown(home.File("TARGET").c_str(), kNobody, kNobody), 0);
  fs::create_symlink(home.File("TARGET"), home.File("LINKED.HLX"));
  CommitOver(home, {"USER.HLX", "LINKED.HLX"});
  struct stat user = LinkStatus(home.File("USER.HLX"));
  EXPECT_EQ(user.st_uid, kNobody);
  EXPECT_EQ(user.st_gid, kNobody);
  EXPECT_EQ(user.st_mode & 07777, 0640u);
  struct stat linked = LinkStatus(home.File("LINKED.HLX"));
  EXPECT_TRUE(S_ISREG(linked.st_mode));
  EXPECT_EQ(linked.st_uid, 0u) << "nothing is taken from what a link points to";
  EXPECT_EQ(home.Read("TARGET"), "someone's file");
}

TEST(Output, AnotherUserKeepsTheGroupOfAReplacedFileWhereAMemberOfIt) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as a second user of chosen groups";
  constexpr uid_t kUser = 65534;
  constexpr gid_t kSecret = 4242;  // the group of the replaced file
  const struct {
    bool member;
    gid_t group;  // of the new file
    mode_t mode;
  } cases[] = {{true, kSecret, 0640}, {false, kUser, 0600}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.member ? "a member" : "no member");
    TempHome home;
    ASSERT_EQ(chmod(home.path.c_str(), 0777), 0);
    home.Write("SECRET.HLX", "old");
    ASSERT_EQ(chown(home.File("SECRET.HLX").c_str(), kUser, kSecret), 0);
    ASSERT_EQ(chmod(home.File("SECRET.HLX").c_str(), 0640), 0);
    pid_t child = fork();
    if (child == 0) {
      std::vector<gid_t> groups;
      if (c.member) groups.push_back(kSecret);
      if (setgroups(groups.size(), groups.data()) != 0 || setgid(kUser) != 0 || setuid(kUser) != 0) _exit(2);
      OutputFile* file = CreateOutput(home.DosFile("SECRET.HLX").c_str(), OutputMode::Binary);
      if (file == nullptr) _exit(3);
      WriteText(file, "new");
      _exit(CommitOutput(file) ? 0 : 4);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    struct stat replaced = LinkStatus(home.File("SECRET.HLX"));
    EXPECT_EQ(home.Read("SECRET.HLX"), "new");
    EXPECT_EQ(replaced.st_uid, kUser);
    EXPECT_EQ(replaced.st_gid, c.group);
    EXPECT_EQ(replaced.st_mode & 07777, c.mode);
  }
}

}  // namespace
