#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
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
  const Case cases[] = {{{}, 0644},
                        {{.executable = true}, 0755},
                        {{.privateFile = true}, 0600},
                        {{.executable = true, .mode = 0750}, 0750},  // a given mode wins
                        {{.mode = 0}, 0}};
  for (const Case& c : cases) {
    const fs::path target = m_dir / "f";
    ASSERT_EQ(WriteFileAtomically(target, "x", c.options), "");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, c.mode);
  }
}

TEST_F(FsTest, AtomicWriteGivesTheFileItsGroupOrFailsWithoutWriting) {
  const fs::path target = m_dir / "token";
  ASSERT_EQ(WriteFileAtomically(target, "old"), "");
  // Root may give any group, others one of their own.
  const gid_t group = ::geteuid() == 0 ? 4242 : ::getegid();
  ASSERT_EQ(WriteFileAtomically(target, "x", {.mode = 0640, .group = static_cast<long>(group)}), "");
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_gid, group);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  if (::geteuid() != 0) {
    // A group this user is not in: refused, the old file stays.
    EXPECT_NE(WriteFileAtomically(target, "y", {.group = 0}), "");
    std::string back;
    ASSERT_TRUE(ReadWholeFile(target, back));
    EXPECT_EQ(back, "x");
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);
}

TEST_F(FsTest, FailedAtomicWriteKeepsTheOldFile) {
  const fs::path target = m_dir / "missing-folder" / "store.bin";
  EXPECT_NE(WriteFileAtomically(target, "x"), "");
  std::string back;
  EXPECT_FALSE(ReadWholeFile(target, back));
}

// The caller may tell the failure in its own words: it learns the system's code.
TEST_F(FsTest, AFailedWriteOrCopyGivesTheSystemsErrorCode) {
  ASSERT_EQ(WriteFileAtomically(m_dir / "file", "x"), "");
  int error = -1;
  struct Case {
    fs::path target;
    int error;
  };
  const Case cases[] = {{m_dir / "missing-folder" / "a", ENOENT}, {m_dir / "file" / "a", ENOTDIR}, {m_dir / "b", 0}};
  for (const Case& c : cases) {
    error = -1;
    EXPECT_EQ(WriteFileAtomically(c.target, "x", {.systemError = &error}).empty(), c.error == 0) << c.target;
    EXPECT_EQ(error, c.error) << c.target;
    error = -1;
    EXPECT_EQ(CopyFileAtomically(m_dir / "file", c.target, {.systemError = &error}).empty(), c.error == 0)
        << c.target;
    EXPECT_EQ(error, c.error) << c.target;
  }
  error = -1;
  EXPECT_NE(CopyFileAtomically(m_dir / "missing", m_dir / "c", {.systemError = &error}), "");
  EXPECT_EQ(error, ENOENT);
}

// Neither a folder nor a missing file reads; an empty file reads as empty.
TEST_F(FsTest, OnlyFilesRead) {
  std::string back = "stale";
  EXPECT_FALSE(ReadWholeFile(m_dir, back));
  EXPECT_EQ(back, "");
  back = "stale";
  EXPECT_FALSE(ReadWholeFile(m_dir / "missing", back));
  EXPECT_EQ(back, "");
  ASSERT_EQ(WriteFileAtomically(m_dir / "empty", ""), "");
  back = "stale";
  EXPECT_TRUE(ReadWholeFile(m_dir / "empty", back));
  EXPECT_EQ(back, "");
}

TEST_F(FsTest, AtomicCopyReplacesOnlyAfterAWholeCopy) {
  std::string big(300000, 'b');
  for (std::size_t i = 0; i < big.size(); i += 7) big[i] = static_cast<char>(i % 251);
  ASSERT_EQ(WriteFileAtomically(m_dir / "source.bin", big), "");
  ASSERT_EQ(WriteFileAtomically(m_dir / "target.bin", "old"), "");
  ::chmod((m_dir / "target.bin").c_str(), 0444);
  ASSERT_EQ(CopyFileAtomically(m_dir / "source.bin", m_dir / "target.bin", {.executable = true}), "");
  std::string back;
  ASSERT_TRUE(ReadWholeFile(m_dir / "target.bin", back));
  EXPECT_EQ(back, big);
  struct stat st {};
  ASSERT_EQ(::stat((m_dir / "target.bin").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);

  // A missing source or a folder as source leaves the target alone.
  EXPECT_NE(CopyFileAtomically(m_dir / "missing", m_dir / "target.bin"), "");
  fs::create_directory(m_dir / "folder");
  EXPECT_NE(CopyFileAtomically(m_dir / "folder", m_dir / "target.bin"), "");
  ASSERT_TRUE(ReadWholeFile(m_dir / "target.bin", back));
  EXPECT_EQ(back, big);
  EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 3);
}

TEST_F(FsTest, SecondLockWaitsOutItsTimeout) {
  const fs::path file = m_dir / "store.bin";
  FileLock first(file, std::chrono::milliseconds(0));
  ASSERT_TRUE(first.Locked());
  FileLock second(file, std::chrono::milliseconds(20));
  EXPECT_FALSE(second.Locked());
}

// A lock taken again and again on the file kept open: it excludes others
// while held, lets them in when released, and follows a lock file that was
// deleted or replaced in between, so it never locks a file nobody else sees.
TEST_F(FsTest, HeldLockExcludesOthersAndFollowsTheLockFile) {
  const fs::path file = m_dir / "store.bin";
  const fs::path lockFile = m_dir / "store.bin.lock";
  enum class Between { Nothing, Deleted, Replaced };
  for (const Between between : {Between::Nothing, Between::Deleted, Between::Replaced}) {
    SCOPED_TRACE(static_cast<int>(between));
    HeldFileLock held(file);
    ASSERT_TRUE(held.Acquire(std::chrono::milliseconds(0)));
    EXPECT_TRUE(held.Acquire(std::chrono::milliseconds(0)));  // already held: stays held
    EXPECT_FALSE(FileLock(file, std::chrono::milliseconds(0)).Locked());
    held.Release();
    EXPECT_FALSE(held.Locked());
    EXPECT_TRUE(FileLock(file, std::chrono::milliseconds(0)).Locked());
    if (between == Between::Deleted) fs::remove(lockFile);
    if (between == Between::Replaced) {
      { FileLock other(m_dir / "other", std::chrono::milliseconds(0)); }
      fs::rename(m_dir / "other.lock", lockFile);
    }
    ASSERT_TRUE(held.Acquire(std::chrono::milliseconds(0)));
    EXPECT_FALSE(FileLock(file, std::chrono::milliseconds(0)).Locked());
    {
      // While another holds it, the held lock waits out its time-out.
      held.Release();
      FileLock other(file, std::chrono::milliseconds(0));
      ASSERT_TRUE(other.Locked());
      EXPECT_FALSE(held.Acquire(std::chrono::milliseconds(20)));
    }
    EXPECT_TRUE(held.Acquire(std::chrono::milliseconds(0)));
  }
}

// A forked child does not count its parent's lock as its own.
TEST_F(FsTest, HeldLockOfTheParentIsNotTheChilds) {
  const fs::path file = m_dir / "store.bin";
  HeldFileLock held(file);
  ASSERT_TRUE(held.Acquire(std::chrono::milliseconds(0)));
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(held.Acquire(std::chrono::milliseconds(0)) ? 1 : 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The child's closing its copy left the parent's lock in place.
  EXPECT_FALSE(FileLock(file, std::chrono::milliseconds(0)).Locked());
}

}  // namespace
}  // namespace platform
