// The network server's folder for a service under its own account: the
// programs and the folder stay root's, only data, run and logs are the
// account's, and nothing the account (or a member of its group) placed
// there leads root's changes anywhere else.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "setup/common/ServiceFolders.h"
#include "setup/common/tests/setup_support.h"

namespace {

namespace fs = std::filesystem;

struct Owner {
  uid_t uid;
  gid_t gid;
  mode_t mode;
};

Owner OwnerOf(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return {static_cast<uid_t>(-1), static_cast<gid_t>(-1), 0};
  return {st.st_uid, st.st_gid, static_cast<mode_t>(st.st_mode & 07777)};
}

TEST(ServiceFoldersTest, OnlyTheServiceFoldersBelongToTheServiceAccount) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root gives files to another account";
  const passwd* account = ::getpwnam("nobody");
  if (account == nullptr || account->pw_uid == 0) GTEST_SKIP() << "this machine has no user nobody";
  const uid_t uid = account->pw_uid;
  const gid_t gid = account->pw_gid;

  // The folder as an earlier installation left it: the account's group could
  // write the folder and a program, and a member of it placed a link and a
  // file where the service's folders belong.
  setup_test::TempFolder temp("servicefolders");
  const fs::path server = temp.Path() / "Server";
  const fs::path outside = temp.Path() / "outside";
  fs::create_directories(server);
  fs::create_directories(outside);
  setup_test::WriteFile(outside / "secret", "secret", 0600);
  setup_test::WriteFile(server / "AdminDesk", "#!/bin/sh\n", 0775);
  setup_test::WriteFile(server / "Uninstall", "#!/bin/sh\n", 0755);
  setup_test::WriteFile(server / "DictHost.xml", "<xml></xml>", 0664);
  setup_test::WriteFile(server / "Kelmorad.key", "key", 0660);
  setup_test::WriteFile(server / "userdeen.txt", "old words\r\n", 0660);
  setup_test::WriteFile(server / "logs", "not a folder", 0644);
  fs::create_symlink(outside, server / "data");
  fs::create_symlink(outside / "secret", server / "link-to-secret");
  fs::create_directories(server / "run");
  fs::create_symlink(outside / "secret", server / "run/AdminToken");
  for (const char* name : {"AdminDesk", "DictHost.xml", "Kelmorad.key", "userdeen.txt"}) {
    ASSERT_EQ(::chown((server / name).c_str(), 0, gid), 0);
  }
  ASSERT_EQ(::chown(server.c_str(), 0, gid), 0);
  ASSERT_EQ(::chmod(server.c_str(), 02775), 0);

  std::string note;
  EXPECT_TRUE(setup::PrepareServiceFolders(server, uid, gid, note)) << note;

  // The folder and the programs: root's, written by nobody else.
  struct Expected {
    const char* name;
    uid_t uid;
    gid_t gid;
    mode_t mode;
  };
  const Expected expected[] = {
      {"", 0, 0, 0755},
      {"AdminDesk", 0, 0, 0755},
      {"Uninstall", 0, 0, 0755},
      {"DictHost.xml", 0, 0, 0644},
      {"Kelmorad.key", 0, gid, 0640},
      {"data", uid, gid, 0750},
      {"run", uid, gid, 0750},
      {"logs", uid, gid, 0750},
      {"data/userdeen.txt", uid, gid, 0600},
  };
  for (const Expected& e : expected) {
    const Owner owner = OwnerOf(server / e.name);
    EXPECT_EQ(owner.uid, e.uid) << e.name;
    EXPECT_EQ(owner.gid, e.gid) << e.name;
    EXPECT_EQ(owner.mode, e.mode) << e.name << " " << std::oct << owner.mode;
  }
  EXPECT_TRUE(fs::is_directory(fs::symlink_status(server / "data")));
  EXPECT_TRUE(fs::is_directory(fs::symlink_status(server / "logs")));
  EXPECT_EQ(setup_test::ReadFile(server / "data/userdeen.txt"), "old words\r\n");
  EXPECT_FALSE(fs::exists(server / "userdeen.txt"));
  // The links led nothing anywhere: what they pointed at is as it was.
  const Owner secret = OwnerOf(outside / "secret");
  EXPECT_EQ(secret.uid, 0u);
  EXPECT_EQ(secret.mode, 0600u);
  EXPECT_EQ(OwnerOf(outside).uid, 0u);
  EXPECT_TRUE(fs::is_symlink(server / "link-to-secret"));

  // Again on the prepared folder: nothing to change, nothing fails.
  EXPECT_TRUE(setup::PrepareServiceFolders(server, uid, gid, note)) << note;
  EXPECT_EQ(OwnerOf(server / "data/userdeen.txt").uid, uid);
}

TEST(ServiceFoldersTest, AFileWithASecondLinkIsLeftAloneAndNamed) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root gives files to another account";
  const passwd* account = ::getpwnam("nobody");
  if (account == nullptr || account->pw_uid == 0) GTEST_SKIP() << "this machine has no user nobody";
  const uid_t uid = account->pw_uid;
  const gid_t gid = account->pw_gid;

  // A file of root's elsewhere with one second name, as the account (or a
  // group that could write the folder) would place it: in the service's
  // folders, in the place of an earlier installation's user dictionary, or
  // of the key, which the account's group gets to read.
  const char* const places[] = {"data/userdeen.txt.bak", "logs/trace/kelmorad.log", "userdeen.txt", "Kelmorad.key"};
  for (const char* place : places) {
    SCOPED_TRACE(place);
    setup_test::TempFolder temp("servicefolders-links");
    const fs::path server = temp.Path() / "Server";
    const fs::path secret = temp.Path() / "secret";
    fs::create_directories(server / "data");
    fs::create_directories(server / "logs/trace");
    setup_test::WriteFile(secret, "secret", 0600);
    setup_test::WriteFile(server / "data/own.txt", "the service's", 0600);
    fs::create_hard_link(secret, server / place);
    ASSERT_EQ(fs::hard_link_count(secret), 2u);

    std::string note;
    EXPECT_TRUE(setup::PrepareServiceFolders(server, uid, gid, note)) << note;

    const Owner left = OwnerOf(secret);
    EXPECT_EQ(left.uid, 0u);
    EXPECT_EQ(left.gid, 0u);
    EXPECT_EQ(left.mode, 0600u);
    EXPECT_NE(note.find((server / place).string() + ": "), std::string::npos) << note;
    EXPECT_NE(note.find("more than one link"), std::string::npos) << note;
    EXPECT_FALSE(fs::exists(server / "data/userdeen.txt"));
    // What has one name is the account's as before.
    EXPECT_EQ(OwnerOf(server / "data/own.txt").uid, uid);
    EXPECT_EQ(OwnerOf(server / "logs/trace").uid, uid);
  }
}

}  // namespace
