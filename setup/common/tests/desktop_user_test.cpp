// The user at the desktop a setup runs for: found from sudo's and pkexec's
// traces when the setup runs as root, given an environment of his own, and
// a program started for him running as him.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "setup/common/DesktopUser.h"
#include "setup/common/RunPrograms.h"
#include "setup/common/tests/setup_support.h"

namespace {

namespace fs = std::filesystem;
using setup_test::ScopedEnv;
using ::testing::Contains;
using ::testing::Not;

// nobody's entry, when the machine has that user.
const passwd* Nobody() {
  const passwd* entry = ::getpwnam("nobody");
  // A nobody with user id 0 would be root, and the tests could no longer tell the two apart.
  return entry != nullptr && entry->pw_uid != 0 ? entry : nullptr;
}

TEST(DesktopUserTest, RootRunsForWhoeverElevatedIt) {
  // SUDO_UID names root here, yet the answer has to be the process's own user: the variable counts
  // only for a process that is root.
  if (::geteuid() != 0) {
    // Anybody else runs for himself, whatever the variables say.
    ScopedEnv sudo("SUDO_UID", std::string("0"));
    const std::optional<setup::CDesktopUser> user = setup::DesktopUser();
    ASSERT_TRUE(user.has_value());
    EXPECT_EQ(user->uid, ::geteuid());
    GTEST_SKIP() << "the cases of root need root";
  }
  const passwd* nobody = Nobody();
  if (nobody == nullptr) GTEST_SKIP() << "this machine has no user nobody";
  const std::string id = std::to_string(nobody->pw_uid);
  struct Case {
    std::optional<std::string> pkexec, sudo;
    bool found;  // nobody; else no user
  };
  // Root itself is no desktop user, so 0 finds nobody. A number must be complete, so 65534x is
  // refused rather than read as 65534, and 4000000000 fits a 32-bit user id but needs an account
  // behind it. With both variables set, PKEXEC_UID decides and SUDO_UID is not consulted.
  const Case cases[] = {
      {std::nullopt, id, true},
      {id, std::nullopt, true},
      {id, std::string("0"), true},  // pkexec's word counts
      {std::nullopt, std::string("0"), false},
      {std::nullopt, std::nullopt, false},
      {std::nullopt, std::string(""), false},
      {std::nullopt, std::string("65534x"), false},
      {std::nullopt, std::string("4000000000"), false},  // no such user
  };
  for (const Case& c : cases) {
    ScopedEnv pkexec("PKEXEC_UID", c.pkexec);
    ScopedEnv sudo("SUDO_UID", c.sudo);
    const std::optional<setup::CDesktopUser> user = setup::DesktopUser();
    // This has to be an ASSERT: a row that wrongly finds no user would otherwise skip the checks
    // below through the continue.
    ASSERT_EQ(user.has_value(), c.found) << c.pkexec.value_or("-") << " " << c.sudo.value_or("-");
    if (!user) continue;
    EXPECT_EQ(user->uid, nobody->pw_uid);
    EXPECT_EQ(user->gid, nobody->pw_gid);
    EXPECT_EQ(user->name, nobody->pw_name);
    EXPECT_EQ(user->home, nobody->pw_dir);
  }
}

TEST(DesktopUserTest, HisEnvironmentIsHisOwn) {
  // The user is made up, so HOME, USER and LOGNAME must come from this structure and not from the
  // machine's accounts.
  const setup::CDesktopUser user{4242, 4242, "anna", "/home/anna"};
  // The variables start out as root's own, apart from XDG_DATA_HOME, which already lies in the
  // user's home. That one is kept, while the config folder below /root must go, or his programs
  // would work on root's files. DISPLAY belongs to the screen and is passed on.
  ScopedEnv home("HOME", std::string("/root"));
  ScopedEnv config("XDG_CONFIG_HOME", std::string("/root/.config"));
  ScopedEnv data("XDG_DATA_HOME", std::string("/home/anna/.local/share"));
  ScopedEnv runtime("XDG_RUNTIME_DIR", std::string("/run/user/0"));
  ScopedEnv display("DISPLAY", std::string(":7"));
  const std::vector<std::string> environment = setup::DesktopEnvironment(user);
  EXPECT_THAT(environment, Contains("HOME=/home/anna"));
  EXPECT_THAT(environment, Contains("USER=anna"));
  EXPECT_THAT(environment, Contains("LOGNAME=anna"));
  EXPECT_THAT(environment, Contains("DISPLAY=:7"));
  EXPECT_THAT(environment, Contains("XDG_DATA_HOME=/home/anna/.local/share"));
  EXPECT_THAT(environment, Not(Contains("HOME=/root")));
  EXPECT_THAT(environment, Not(Contains("XDG_CONFIG_HOME=/root/.config")));
  EXPECT_THAT(environment, Not(Contains("XDG_RUNTIME_DIR=/run/user/0")));  // he has no /run/user/4242
  // The count matters because a second HOME entry would leave it to the reading program which of
  // the two it takes.
  EXPECT_EQ(std::count_if(environment.begin(), environment.end(),
                          [](const std::string& s) { return s.rfind("HOME=", 0) == 0; }),
            1);
}

TEST(DesktopUserTest, AProgramStartedForHimRunsAsHim) {
  const passwd* nobody = Nobody();
  if (::geteuid() != 0) GTEST_SKIP() << "only root can start a program as another user";
  if (nobody == nullptr) GTEST_SKIP() << "this machine has no user nobody";
  setup_test::TempFolder temp("desktopuser");
  const fs::path out = temp.Path() / "out";
  // The script runs as nobody and must create files here. The mode is set separately afterwards
  // because the umask applies to folders as they are created.
  fs::create_directories(out);
  ::chmod(out.c_str(), 0777);
  // The text goes to who.tmp first and is then renamed within the same folder, so once who exists
  // it is complete and the wait below cannot catch it half written.
  const fs::path script = setup_test::WriteScript(
      temp.Path() / "who.sh", "echo \"$(id -u) $(id -g) $HOME $(pwd)\" > '" + (out / "who.tmp").string() + "'\nmv '" +
                                  (out / "who.tmp").string() + "' '" + (out / "who").string() + "'\n");
  const std::optional<setup::CDesktopUser> user = setup::CDesktopUser{nobody->pw_uid, nobody->pw_gid, nobody->pw_name,
                                                                      nobody->pw_dir};
  ASSERT_TRUE(setup::StartDetachedAs(*user, {script.string()}, out));
  ASSERT_TRUE(setup_test::WaitUntil([&] { return fs::exists(out / "who"); }));
  // The line holds user id, group id, HOME and working folder. With 65534 for both ids and
  // /nonexistent as home it reads "65534 65534 /nonexistent" followed by the out folder.
  EXPECT_EQ(setup_test::ReadFile(out / "who"), std::to_string(nobody->pw_uid) + " " +
                                                   std::to_string(nobody->pw_gid) + " " + nobody->pw_dir + " " +
                                                   out.string() + "\n");

  // A program he may not run is not started (and nothing runs as root).
  ::chmod(script.c_str(), 0700);
  // The script belongs to root and now has mode 0700, so root could run it but nobody cannot. A
  // false result shows that the rights are judged as the user and that the failure reaches the
  // caller.
  EXPECT_FALSE(setup::StartDetachedAs(*user, {script.string()}, out));
}

}  // namespace
