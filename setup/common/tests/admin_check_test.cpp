// The administrator check: root passes; a user who is only a member of the
// group "sudo" does not (every write of a setup below /opt, /etc or the
// machine's registry would fail for that user).
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "setup/common/AdminCheck.h"

namespace {

TEST(AdminCheckTest, OnlyRootIsAnAdministrator) {
  if (::geteuid() != 0) {
    EXPECT_FALSE(CAdminCheck().IsUserAdministrator());
    GTEST_SKIP() << "the member of group sudo needs root to be made";
  }
  EXPECT_TRUE(CAdminCheck().IsUserAdministrator());
  const group* sudo = ::getgrnam("sudo");
  const gid_t groups[] = {sudo != nullptr ? sudo->gr_gid : 27};
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // An ordinary user in group sudo, as a desktop administrator logs on.
    if (::setgroups(1, groups) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(100);
    ::_exit(CAdminCheck().IsUserAdministrator() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
