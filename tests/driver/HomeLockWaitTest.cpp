// One run at a time in a home directory, on every host: a run that finds the
// lock taken says so, waits up to its limit and gives up touching nothing; a
// run that only checks shares the lock with others like it, never with a run
// that writes.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "TestHome.h"

namespace {

const std::string kWaiting = "\n  Another run of Velquist is using ";

TEST(HomeLock, AWaitingRunGivesUpAtItsLimitAndChecksShareTheLock) {
  TempHome home;
  home.Write("A.TXT", "a file to find");
  const std::string where = home.File("");
  // A wait is said once it has lasted a second; one that ends sooner (here
  // at its limit of a second) is not.
  const std::string gaveUp = kWaiting + where + "; waiting up to 2 seconds for it to end" +
                             "\n  The other run still uses " + where + " after 2 seconds: nothing is compiled";
  {
    HeldLock writer(home, true);
    for (bool shared : {false, true}) {
      SCOPED_TRACE(shared);
      auto start = std::chrono::steady_clock::now();
      Begun run = BeginIn(home, shared, 2);
      EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1900));
      EXPECT_FALSE(run.begun);
      EXPECT_EQ(run.console, gaveUp);
      EXPECT_TRUE(run.failed);
      EXPECT_FALSE(run.reachable) << "a run that gave up must touch nothing";
    }
    Begun brief = BeginIn(home, false, 1);
    EXPECT_EQ(brief.console, "\n  The other run still uses " + where + " after 1 seconds: nothing is compiled");
  }
  {
    HeldLock checker(home, false);
    Begun check = BeginIn(home, true, 1);  // another check: no wait at all
    EXPECT_TRUE(check.begun);
    EXPECT_EQ(check.console, "");
    EXPECT_FALSE(check.failed);
    EXPECT_TRUE(check.reachable);
    Begun write = BeginIn(home, false, 0);
    EXPECT_FALSE(write.begun);
    EXPECT_TRUE(write.failed);
  }
  Begun alone = BeginIn(home, false, 1);
  EXPECT_TRUE(alone.begun);
  EXPECT_EQ(alone.console, "");
}

}  // namespace
