// The main dialog's shortcuts to the maker's web site and the server help,
// in process on a private folder and registry: recorded shortcuts are
// pointed at their target again, missing ones are made in the folder of the
// server's own shortcut and recorded; without that folder nothing is made.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include <QCoreApplication>

#include "foundation/install/DesktopEntry.h"
#include "foundation/RegValue.h"
#include "platform/fs/AtomicFile.h"
#include "server/DictServer.h"
#include "server/ServerApp.h"
#include "server/ServerDlg.h"
#include "foundation/serveradmin/WaitCursor.h"
#include "testing/ServerSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace server_test;

// The application with its program folder set by the test.
class TestServerApp : public CServerApp {
 public:
  explicit TestServerApp(std::string folder) : m_folder(std::move(folder)) {}
  std::string GetProgramFolder() const override { return m_folder; }

 private:
  std::string m_folder;
};

class ServerShortcutsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApp();
    m_folder = std::make_unique<TempFolder>(::testing::UnitTest::GetInstance()->current_test_info()->name());
    IsolateEnvironment(m_folder->Path());
    InitDefaultRegistryBase(kServerRegistryBase);
    m_menu = m_folder->Path() / "menu" / "KELMORAD 2012";
    fs::create_directories(m_menu);
    fs::create_directories(m_folder->Path() / "install" / "Server");
    m_app = std::make_unique<TestServerApp>((m_folder->Path() / "install" / "Server").string() + "/");
  }

  static void Record(const std::string& name, const std::string& path) {
    CRegValue(HKEY_LOCAL_MACHINE, CServerDlg::kShortcutRecords, name).WriteString(path);
  }
  static std::string Recorded(const std::string& name) {
    return CRegValue(HKEY_LOCAL_MACHINE, CServerDlg::kShortcutRecords, name).ReadString(std::string());
  }
  // The command line of a shortcut file, split ("" items when unreadable).
  static std::vector<std::string> Command(const fs::path& file) {
    std::string text;
    std::string exec;
    std::vector<std::string> argv;
    if (!platform::ReadWholeFile(file, text) || !GetDesktopEntryValue(text, "Exec", exec) ||
        !ParseExecLine(exec, argv)) {
      return {};
    }
    return argv;
  }
  static void WriteShortcut(const fs::path& file, const std::string& name, const std::vector<std::string>& argv) {
    CDesktopEntry entry;
    entry.m_name = name;
    entry.m_comment = "kept";
    entry.m_exec = argv;
    std::ofstream(file, std::ios::binary) << FormatDesktopEntry(entry);
  }

  std::unique_ptr<TempFolder> m_folder;
  fs::path m_menu;
  std::unique_ptr<TestServerApp> m_app;
};

TEST_F(ServerShortcutsTest, RecordedShortcutsArePointedAtTheirTargetsAgain) {
  const fs::path help = m_menu / "Hilfe zum Server.desktop";
  const fs::path site = m_menu / "www.kelmorad.example.desktop";
  WriteShortcut(help, "Hilfe zum Server", {"xdg-open", "/old/Index.htm"});
  WriteShortcut(site, "www.kelmorad.example", {"xdg-open", "http://old.example"});
  Record("ServerHelp", help.string());
  Record(CServerDlg::kWebSiteHost, site.string());

  CServerDlg dialog(*m_app);
  dialog.CreateShortcuts();

  const std::string index = (m_folder->Path() / "install" / "Help" / "Server" / "Index.htm").string();
  EXPECT_EQ(Command(help), (std::vector<std::string>{"xdg-open", index}));
  EXPECT_EQ(Command(site), (std::vector<std::string>{"xdg-open", CServerDlg::kWebSiteAddress}));
  std::string text;
  ASSERT_TRUE(platform::ReadWholeFile(site, text));
  std::string comment;
  EXPECT_TRUE(GetDesktopEntryValue(text, "Comment", comment));
  EXPECT_EQ(comment, "kept");
  // Nothing else was made.
  EXPECT_EQ(std::distance(fs::directory_iterator(m_menu), fs::directory_iterator()), 2);
  EXPECT_EQ(Recorded(CServerDlg::kWebSiteHost), site.string());
}

TEST_F(ServerShortcutsTest, AMissingShortcutIsMadeBesideTheServersOwnAndRecorded) {
  Record("Server", (m_menu / "Server.desktop").string());
  WriteShortcut(m_menu / "Hilfe.desktop", "Hilfe", {"xdg-open", "/old/Index.htm"});
  Record("ServerHelp", (m_menu / "Hilfe.desktop").string());

  CServerDlg dialog(*m_app);
  dialog.CreateShortcuts();
  const fs::path site = m_menu / "www.kelmorad.example.desktop";
  EXPECT_EQ(Command(site), (std::vector<std::string>{"xdg-open", CServerDlg::kWebSiteAddress}));
  EXPECT_EQ(Recorded(CServerDlg::kWebSiteHost), site.string());

  // A second start finds the record and makes no second shortcut.
  dialog.CreateShortcuts();
  EXPECT_EQ(std::distance(fs::directory_iterator(m_menu), fs::directory_iterator()), 2);
}

TEST_F(ServerShortcutsTest, WithoutTheServersShortcutFolderOrATitleNothingIsMade) {
  CServerDlg dialog(*m_app);
  dialog.CreateShortcuts();  // no records at all
  EXPECT_TRUE(Recorded(CServerDlg::kWebSiteHost).empty());
  EXPECT_TRUE(Recorded("ServerHelp").empty());

  // A help record whose file is gone: no title and no shortcut named ".desktop".
  Record("Server", (m_menu / "Server.desktop").string());
  EXPECT_FALSE(dialog.CreateShellLink("ServerHelp", "", "/x/Index.htm", 0));
  EXPECT_FALSE(fs::exists(m_menu / ".desktop"));
  // A recorded shortcut that is no file is not replaced.
  fs::create_directory(m_menu / "folder.desktop");
  Record("Odd", (m_menu / "folder.desktop").string());
  EXPECT_FALSE(dialog.CreateShellLink("Odd", "Odd", "http://x.example", 0));
  EXPECT_TRUE(fs::is_directory(m_menu / "folder.desktop"));
}

// Switches the wait cursor as the server program does, nested and with one
// "off" too many, in a process without a graphical application: none at all
// (`plain` false) or the plain one DictHost has. Ends the process: 0 when
// nothing happened, not even a message of Qt; a call into the graphical
// part would end it (a cursor needs a graphical application) or complain.
[[noreturn]] void SwitchTheWaitCursorAndEnd(bool plain) {
  static int messages = 0;
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) { ++messages; });
  static int argc = 1;
  static char name[] = "server_tests";
  static char* argv[] = {name, nullptr};
  std::unique_ptr<QCoreApplication> application;
  if (plain) application = std::make_unique<QCoreApplication>(argc, argv);
  DoWaitCursor(true);
  DoWaitCursor(true);
  DoWaitCursor(false);
  DoWaitCursor(false);
  DoWaitCursor(false);
  std::_Exit(messages == 0 ? 0 : 1);
}

TEST(ServerWaitCursorTest, WithoutAGraphicalApplicationNothingHappens) {
  // Each case in a program of its own, started afresh: no application yet.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const bool plain : {false, true}) {
    EXPECT_EXIT(SwitchTheWaitCursorAndEnd(plain), ::testing::ExitedWithCode(0), "") << plain;
  }
}

}  // namespace
