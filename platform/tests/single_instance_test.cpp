/*
 * Exercises a named lock that lets one holder at a time run: taking it, refusing a second holder,
 * releasing it by destruction or by the death of the process, and waiting for its release. The
 * fixture points KELMORAD_RUNTIME_DIR at a folder of its own, so locks of programs really running
 * on the machine do not matter.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/instance/SingleInstance.h"

namespace {

class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = std::filesystem::temp_directory_path() / ("kelmorad-instance-" + std::to_string(::getpid()));
    // Process ids are reused, so a folder left by an earlier run could carry the same name.
    std::filesystem::remove_all(m_dir);
    ::setenv("KELMORAD_RUNTIME_DIR", m_dir.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("KELMORAD_RUNTIME_DIR");
    std::filesystem::remove_all(m_dir);
  }
  std::filesystem::path m_dir;
};

TEST_F(SingleInstanceTest, OneHolderAtATimeAndReleasedOnDestruction) {
  EXPECT_FALSE(platform::SingleInstanceLock::IsHeld("Probe"));
  {
    platform::SingleInstanceLock first("Probe");
    ASSERT_TRUE(first.Acquired());
    EXPECT_EQ(platform::RuntimeFolder(), m_dir);
    EXPECT_TRUE(platform::SingleInstanceLock::IsHeld("Probe"));
    // The refusal holds for a second object in the same process too, not just for another process,
    // while a different name is free.
    platform::SingleInstanceLock second("Probe");
    EXPECT_EQ(second.GetState(), platform::SingleInstanceLock::State::HeldElsewhere);
    platform::SingleInstanceLock other("OtherName");
    EXPECT_TRUE(other.Acquired());
  }
  EXPECT_FALSE(platform::SingleInstanceLock::IsHeld("Probe"));
  platform::SingleInstanceLock again("Probe");
  EXPECT_TRUE(again.Acquired());
}

TEST_F(SingleInstanceTest, AHolderThatDiesReleasesTheLock) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // SIGKILL ends the child without running the lock's destructor, so only the system can free
    // the lock. If the lock was not acquired, the child exits with 3 and the WIFSIGNALED check in
    // the parent fails.
    platform::SingleInstanceLock lock("Crash");
    ::_exit(lock.Acquired() ? (::kill(::getpid(), SIGKILL), 0) : 3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_FALSE(platform::SingleInstanceLock::IsHeld("Crash"));
  platform::SingleInstanceLock lock("Crash");
  EXPECT_TRUE(lock.Acquired());
}

}  // namespace

namespace {

TEST_F(SingleInstanceTest, WaitReleasedEndsWhenTheHolderLetsGoOrAfterItsChecks) {
  using std::chrono::milliseconds;
  // Free from the start: no pause at all.
  int pauses = 0;
  const auto count = [&](milliseconds) { ++pauses; };
  EXPECT_TRUE(platform::SingleInstanceLock::WaitReleased("Probe", 5, milliseconds(1), count));
  EXPECT_EQ(pauses, 0);

  // Held for good: every check is made, then false.
  auto holder = std::make_unique<platform::SingleInstanceLock>("Probe");
  ASSERT_TRUE(holder->Acquired());
  EXPECT_FALSE(platform::SingleInstanceLock::WaitReleased("Probe", 3, milliseconds(1), count));
  EXPECT_EQ(pauses, 3);

  // Released during the third pause: the wait ends there, with the interval asked for.
  pauses = 0;
  // The third pause destroys the holder, so the next check succeeds and seven of the ten allowed
  // rounds go unused. That leaves three entries of 7 ms.
  std::vector<milliseconds> asked;
  EXPECT_TRUE(platform::SingleInstanceLock::WaitReleased("Probe", 10, milliseconds(7), [&](milliseconds pause) {
    asked.push_back(pause);
    if (++pauses == 3) holder.reset();
  }));
  EXPECT_EQ(asked, std::vector<milliseconds>(3, milliseconds(7)));
}

}  // namespace
