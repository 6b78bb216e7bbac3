#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/instance/SingleInstance.h"

namespace {

class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = std::filesystem::temp_directory_path() / ("kelmorad-instance-" + std::to_string(::getpid()));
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
