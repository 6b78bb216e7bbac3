/*
 * Checks how Windows program names become local ones and where the install, autostart and
 * application folders are placed. The folder tests change environment variables between calls in
 * one process, so the functions must follow a change at once.
 */
#include "platform/fs/Locations.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The ending counts only at the very end and in any case; a name that is nothing but the ending
// becomes empty.
TEST(LocationsTest, ProgramFileNameDropsTheWindowsEnding) {
  struct Case {
    const char* name;
    const char* expected;
  } cases[] = {
      {"KelmoradQuickSearch.exe", "KelmoradQuickSearch"},
      {"DICTHOST.EXE", "DICTHOST"},
      {"Uninstall.Exe", "Uninstall"},
      {"DictHost", "DictHost"},
      {".exe", ""},
      {"exe", "exe"},
      {"Kelmorad.exe.txt", "Kelmorad.exe.txt"},
      {"Help\\Client\\Index.htm", "Help\\Client\\Index.htm"},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::ProgramFileName(c.name), c.expected) << c.name;
}

TEST(LocationsTest, MachinePathsHangBelowThePlatformRoot) {
  ::setenv("KELMORAD_PLATFORM_ROOT", "/tmp/root-x", 1);
  EXPECT_EQ(platform::InstallFolder(), "/tmp/root-x/opt/Kelmorad2012");
  EXPECT_EQ(platform::AllUsersAutostartFolder(), "/tmp/root-x/etc/xdg/autostart");
  EXPECT_EQ(platform::UnderPlatformRoot("var/lib"), "/tmp/root-x/var/lib");
  ::unsetenv("KELMORAD_PLATFORM_ROOT");
  // With the variable gone, the same call answers with the real root again.
  EXPECT_EQ(platform::InstallFolder(), "/opt/Kelmorad2012");
  EXPECT_EQ(platform::AllUsersApplicationsFolder(), "/usr/local/share/applications");
}

TEST(LocationsTest, UserFoldersFollowXdgThenHome) {
  ::setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
  EXPECT_EQ(platform::UserAutostartFolder(), "/tmp/cfg/autostart");
  ::unsetenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  // Without a usable HOME there is no expected path to build, so the check is left out.
  if (home && *home) {
    EXPECT_EQ(platform::UserAutostartFolder(), std::filesystem::path(home) / ".config/autostart");
  }
}

}  // namespace
