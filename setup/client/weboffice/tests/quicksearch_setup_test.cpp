// The quick-search installer's work without its window, in a private
// machine: the tool written with the address in its slot, the autostart
// entry and the records for the current user and for all users, the
// removal, the failures with their codes, and which running copies of the
// tool are ended.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <signal.h>
#include <sys/wait.h>

#include "foundation/RegValue.h"
#include "setup/client/weboffice/QuickSearchSetup.h"
#include "setup/client/weboffice/QuickSearchSetupStrings.h"
#include "setup/client/weboffice/tests/weboffice_support.h"
#include "setup/common/tests/setup_support.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using weboffice_test::MachineTest;

TEST(QuickSearchSetupSlot, TheAddressLosesTrailingBlanksAndEndsWithASlash) {
  const std::pair<std::string, std::string> cases[] = {
      {"http://intra.example/Kelmorad2012" + std::string(69, ' '), "http://intra.example/Kelmorad2012/"},
      {"https://intra.example/K/   ", "https://intra.example/K/"},
      {"  host/K", "  host/K/"},
      {std::string(102, ' '), "/"},
      {"WOSWOSWOSserverWOSWOSWOS", "WOSWOSWOSserverWOSWOSWOS/"},  // unpatched: used as it stands
  };
  for (const auto& [slot, url] : cases) EXPECT_EQ(CQuickSearchSetup::ServerUrlFromSlot(slot), url) << slot;
}

// Type 0 resolves below the user's home and type 1 below the machine's root. The texts are
// compared exactly: the install folder ends in a slash and the startup folder does not, which
// matters to code that appends a file name.
TEST_F(MachineTest, FoldersFollowTheInstallType) {
  EXPECT_EQ(CQuickSearchSetup::InstallFolderFor(0), (Home() / ".local/share/KELMORAD2012").string() + "/");
  EXPECT_EQ(CQuickSearchSetup::InstallFolderFor(1), (Root() / "usr/local/share/KELMORAD2012").string() + "/");
  EXPECT_EQ(CQuickSearchSetup::StartupFolderFor(0), (Home() / ".config/autostart").string());
  EXPECT_EQ(CQuickSearchSetup::StartupFolderFor(1), (Root() / "etc/xdg/autostart").string());
}

TEST_F(MachineTest, InstallAndUninstallForTheUserAndForAllUsers) {
  struct Case {
    int type;
    platform::RegRoot shortcutRoot;
    fs::path tool;
    fs::path entry;
  };
  const Case cases[] = {
      {0, HKEY_CURRENT_USER, Home() / ".local/share/KELMORAD2012/KelmoradQuickSearch",
       Home() / ".config/autostart/KELMORAD Quick Search.desktop"},
      {1, HKEY_LOCAL_MACHINE, Root() / "usr/local/share/KELMORAD2012/KelmoradQuickSearch",
       Root() / "etc/xdg/autostart/KELMORAD Quick Search.desktop"},
  };
  const std::string url = "http://intranet.example.org/Kelmorad2012/";
  // Both types run on the one machine made by SetUp, so the install for all users begins with the
  // user's Installed record that the first case left behind.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    CQuickSearchSetup setup;
    for (int round = 0; round < 2; ++round) {  // the second install replaces the first
      const QuickSearchSetupResult result = setup.Install(c.type, CQuickSearchSetup::InstallFolderFor(c.type), url);
      ASSERT_TRUE(result.ok) << result.code;
      EXPECT_EQ(result.messageId, IDS_INSTALLED);
      ASSERT_TRUE(fs::exists(c.tool));
      // The address must be padded with blanks to the full slot width: it has 41 characters here,
      // so 97 blanks follow to make 138.
      EXPECT_EQ(weboffice_test::SlotHolding(c.tool, url), url + std::string(138 - url.size(), ' '));
      EXPECT_EQ(fs::status(c.tool).permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
      EXPECT_THAT(setup_test::ReadFile(c.entry), HasSubstr("Name=KELMORAD Quick Search"));
      EXPECT_EQ(weboffice_test::Record(c.shortcutRoot, "QuickSearch"), c.entry.string());
      // Installed is expected in both roots whichever type was installed, whereas the autostart
      // record is looked up in the root belonging to the type.
      EXPECT_EQ(weboffice_test::Record(HKEY_CURRENT_USER, "Installed"), c.tool.string());
      EXPECT_EQ(weboffice_test::Record(HKEY_LOCAL_MACHINE, "Installed"), c.tool.string());
      // The second round must not leave the first round's copy running beside its own. Zero is
      // accepted as well, because a started copy may already have ended.
      EXPECT_LE(setup.FindRunningCopies(c.tool.string(), true).size(), 1u);
    }
    const QuickSearchSetupResult removed = setup.Uninstall();
    EXPECT_TRUE(removed.ok);
    EXPECT_EQ(removed.messageId, IDS_REMOVED);
    EXPECT_FALSE(fs::exists(c.tool));
    EXPECT_FALSE(fs::exists(c.entry));
    EXPECT_TRUE(setup.FindRunningCopies(c.tool.string(), true).empty());
    // The records stay; a removal with nothing left to remove succeeds.
    EXPECT_EQ(weboffice_test::Record(HKEY_CURRENT_USER, "Installed"), c.tool.string());
    EXPECT_TRUE(setup.Uninstall().ok);
  }
}

// The code tells which deletion failed: 2 for the tool an install wants to replace, 4 for the file
// in the machine's record, 5 for the one in the user's record. The path in the result names that
// file.
TEST_F(MachineTest, FailuresGiveTheirMessageAndCode) {
  const fs::path folder = Home() / "qs";
  const fs::path tool = folder / "KelmoradQuickSearch";
  struct Case {
    const char* name;
    std::function<void()> prepare;
    bool install;
    std::string folder;  // of the install
    std::uint32_t message;
    std::uint32_t code;
    std::string path;
  };
  // The paths in these rows are fixed before the loop calls Fresh, so the rows rely on each new
  // machine's home having the same path as the one before.
  const Case cases[] = {
      {"install folder is a file", [&] { setup_test::WriteFile(Home() / "file", "x"); }, true, (Home() / "file").string(),
       IDS_INSTALL_FAILED, 2, (Home() / "file/KelmoradQuickSearch").string()},
      {"old tool cannot be deleted", [&] { setup_test::WriteFile(tool / "keep", "x"); }, true, folder.string(),
       IDS_INSTALL_FAILED, 2, tool.string()},
      {"machine's tool cannot be deleted",
       [&] {
         // A folder with a file in it stands where the tool belongs. Deleting it as a single file
         // fails even for root, whom mere permission bits would not stop.
         setup_test::WriteFile(tool / "keep", "x");
         weboffice_test::SetRecord(HKEY_LOCAL_MACHINE, "Installed", tool.string());
       },
       false, "", IDS_REMOVE_FAILED, 4, tool.string()},
      {"user's tool cannot be deleted",
       [&] {
         setup_test::WriteFile(tool / "keep", "x");
         weboffice_test::SetRecord(HKEY_CURRENT_USER, "Installed", tool.string());
       },
       false, "", IDS_REMOVE_FAILED, 5, tool.string()},
      {"a record naming another file",
       [&] {
         // Nothing prevents deleting this file. The removal has to refuse because the recorded
         // file name is not the tool's, so a wrong record cannot cost the user another file.
         setup_test::WriteFile(Home() / "precious.txt", "x");
         weboffice_test::SetRecord(HKEY_CURRENT_USER, "Installed", (Home() / "precious.txt").string());
       },
       false, "", IDS_REMOVE_FAILED, 5, (Home() / "precious.txt").string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Has to come before prepare, which writes into the new home and registry; it also drops the
    // previous row's obstacle and records.
    Fresh();
    c.prepare();
    CQuickSearchSetup setup;
    const QuickSearchSetupResult result = c.install ? setup.Install(0, c.folder, "http://x/") : setup.Uninstall();
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.messageId, c.message);
    EXPECT_EQ(result.code, c.code);
    EXPECT_EQ(result.path, c.path);
  }
  // Looks at the machine of the last row, which still stands after the loop, so the row with
  // precious.txt must remain the last one.
  EXPECT_TRUE(fs::exists(Home() / "precious.txt"));
}

TEST_F(MachineTest, OnlyCopiesOfTheTargetToolAreEnded) {
  if (::geteuid() != 0) GTEST_SKIP() << "another user's copy is started through setpriv, which needs root";
  // Three programs named like the tool: the target, another folder's and
  // another user's copy of the target.
  const fs::path target = Home() / "a/KelmoradQuickSearch";
  const fs::path other = Home() / "b/KelmoradQuickSearch";
  for (const fs::path& file : {target, other}) {
    fs::create_directories(file.parent_path());
    // A real copy gives the process an executable file at exactly this path, and sleep keeps
    // running without needing a display.
    fs::copy_file("/bin/sleep", file);
  }
  // The other user needs search permission on these folders to start the target. Folder b gets
  // none, as only the test's own user runs the copy there.
  fs::permissions(Home(), fs::perms::others_exec, fs::perm_options::add);
  fs::permissions(Home() / "a", fs::perms::others_exec, fs::perm_options::add);
  weboffice_test::Child mine(target.string(), {"60"});
  weboffice_test::Child elsewhere(other.string(), {"60"});
  weboffice_test::Child foreign("/usr/bin/setpriv",
                                {"--reuid=65534", "--regid=65534", "--clear-groups", target.string(), "60"});
  // A child counts as a copy only once it has executed its program, and setpriv first changes the
  // user and then executes the target under the same process id. Without this wait the counts
  // below could come too early.
  ASSERT_TRUE(setup_test::WaitUntil([&] {
    CQuickSearchSetup probe;
    return probe.FindRunningCopies(target.string(), true).size() == 2 &&
           probe.FindRunningCopies(other.string(), true).size() == 1;
  }));
  CQuickSearchSetup setup;
  // With false only the caller's own processes are considered; with true those of other users
  // count too.
  EXPECT_EQ(setup.FindRunningCopies(target.string(), false), std::vector<pid_t>{mine.Pid()});
  // Ending the own copy first leaves one for the later call with true, so each call must report
  // exactly 1. The copy in folder b has to survive both, although its file name is the same.
  EXPECT_EQ(setup.EndRunningCopies(target.string(), false), 1);
  EXPECT_TRUE(mine.WaitEnded());
  EXPECT_TRUE(setup_test::ProcessAlive(elsewhere.Pid()));
  EXPECT_EQ(setup.FindRunningCopies(target.string(), true).size(), 1u);  // the other user's
  EXPECT_EQ(setup.EndRunningCopies(target.string(), true), 1);
  EXPECT_TRUE(foreign.WaitEnded());
  EXPECT_TRUE(setup_test::ProcessAlive(elsewhere.Pid()));
}

}  // namespace
