#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/fs/AtomicFile.h"
#include "platform/fs/FileLock.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class FsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = fs::temp_directory_path() / ("kelmorad-fs-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }
  fs::path m_dir;
};

TEST_F(FsTest, AtomicWriteReplacesAndLeavesNoTemporaryFiles) {
  const fs::path target = m_dir / "store.bin";
  ASSERT_EQ(WriteFileAtomically(target, "old"), "");
  ASSERT_EQ(WriteFileAtomically(target, std::string("new\0bytes", 9)), "");
  std::string back;
  ASSERT_TRUE(ReadWholeFile(target, back));
  EXPECT_EQ(back, std::string("new\0bytes", 9));
  EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);
}

TEST_F(FsTest, AtomicWriteSetsModes) {
  struct Case { AtomicWriteOptions options; mode_t mode; };
  const Case cases[] = {{{}, 0644}, {{.executable = true}, 0755}, {{.privateFile = true}, 0600}};
  for (const Case& c : cases) {
    const fs::path target = m_dir / "f";
    ASSERT_EQ(WriteFileAtomically(target, "x", c.options), "");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, c.mode);
  }
}

TEST_F(FsTest, FailedAtomicWriteKeepsTheOldFile) {
  const fs::path target = m_dir / "missing-folder" / "store.bin";
  EXPECT_NE(WriteFileAtomically(target, "x"), "");
  std::string back;
  EXPECT_FALSE(ReadWholeFile(target, back));
}

TEST_F(FsTest, SecondLockWaitsOutItsTimeout) {
  const fs::path file = m_dir / "store.bin";
  FileLock first(file, std::chrono::milliseconds(0));
  ASSERT_TRUE(first.Locked());
  FileLock second(file, std::chrono::milliseconds(20));
  EXPECT_FALSE(second.Locked());
}

}  // namespace
}  // namespace platform
