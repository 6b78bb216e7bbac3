#include "client/shared/PrivateTempFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "foundation/install/tests/install_support.h"

namespace {

namespace fs = std::filesystem;

using PrivateTempFileTest = installtest::PrivateMachineTest;

TEST_F(PrivateTempFileTest, FilesLiveInPrivateFoldersOfTheirOwn) {
  fs::path first;
  ASSERT_EQ(WritePrivateTempFile("UserDict.csv", "a;b;c;\n", first), "");
  fs::path second;
  ASSERT_EQ(CreatePrivateTempFile("UserDict.csv", second), "");
  EXPECT_NE(first, second);
  EXPECT_EQ(first.filename(), "UserDict.csv");
  EXPECT_EQ(first.parent_path().parent_path(), m_dir / "tmp");
  EXPECT_EQ(Contents(first), "a;b;c;\n");
  EXPECT_EQ(Contents(second), "");
  for (const fs::path& file : {first, second}) {
    struct stat st {};
    ASSERT_EQ(::lstat(file.parent_path().c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(st.st_uid, ::getuid());
    ASSERT_EQ(::lstat(file.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0600u);
  }
  // A name in Windows-1252 becomes a UTF-8 file name.
  fs::path umlaut;
  ASSERT_EQ(CreatePrivateTempFile("W\xF6rter.csv", umlaut), "");
  EXPECT_EQ(umlaut.filename(), "W\xC3\xB6rter.csv");
}

TEST_F(PrivateTempFileTest, OnlyPlainNamesAreTaken) {
  for (const char* name : {"", ".", "..", "../escape.csv", "a/b.csv", "a\\b.csv"}) {
    fs::path path;
    EXPECT_NE(CreatePrivateTempFile(name, path), "") << name;
    EXPECT_TRUE(path.empty()) << name;
  }
  EXPECT_TRUE(FilesBelow(m_dir / "tmp").empty());
  EXPECT_TRUE(fs::is_empty(m_dir / "tmp"));
}

}  // namespace
