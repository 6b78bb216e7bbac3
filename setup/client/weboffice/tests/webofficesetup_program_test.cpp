// The real KelmoradWebOfficeSetup as users get it: written out by DictHost's
// buildwebofficesetup with the intranet address in its slot, run under an
// Xvfb of the test's own and clicked with xdotool where the window's own
// controls stand (asked of the same window class in the test). It installs the
// quick-search tool with the address in the tool's slot for an unprivileged
// user (run through setpriv) and for all users (as root), and removes it
// again.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <sstream>

#include "foundation/desktop/SkinRules.h"
#include "foundation/desktop/tests/dialog_support.h"
#include "platform/testing/ProgramSupport.h"
#include "foundation/HexCodec.h"
#include "foundation/RegValue.h"
#include "setup/client/weboffice/QuickSearchSetup.h"
#include "setup/client/weboffice/QuickSearchSetupDlg.h"
#include "setup/client/weboffice/tests/weboffice_support.h"
#include "setup/common/AdminCheck.h"
#include "testing/ServerSupport.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::RunAndCapture;
using std::chrono::milliseconds;

constexpr uid_t kNobody = 65534;
const std::string kUrl = "http://intranet.example.org/Kelmorad2012";

class WebOfficeSetupProgramTest : public weboffice_test::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    if (!platform::testing::HaveProgram("xdotool") || !fs::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "no Xvfb or xdotool";
  }

  // The installer DictHost writes with kUrl in its slot.
  fs::path BuildInstallerWithDictHost() {
    const fs::path serverRoot = Folder() / "srv";
    CRegValue(HKEY_LOCAL_MACHINE, "Software\\Dravelmonsen\\Kelmorad\\2012\\Server\\", CRegValue::KEY_ALL_ACCESS, "",
              "RootDir")
        .WriteString(serverRoot.string() + "/", "", "RootDir");
    fs::create_directories(Folder() / "host");
    server_test::DictHostProcess host(Folder() / "host", server_test::FreePort());
    EXPECT_TRUE(host.Start());
    EXPECT_TRUE(host.WaitListening()) << host.ErrorOutput();
    server_test::TestClient admin;
    EXPECT_TRUE(admin.Connect(host.Port()));
    EXPECT_TRUE(admin.Send(host.SysLogin()));
    EXPECT_TRUE(admin.ReceiveContaining("type=\"syslogin\"").has_value());
    EXPECT_TRUE(admin.Send(
        server_test::SystemRequest("buildwebofficesetup", "server=\"" + HexEncode(kUrl) + "\"", "41")));
    // Writing the installer takes a while on a busy machine.
    EXPECT_EQ(admin.Receive(milliseconds(60000)),
              std::optional<std::string>("<xml><confirmation></confirmation><session>41</session></xml>"));
    return serverRoot / "Web/downloads/ClientDeploy";
  }

  // Where the control `id` of the installer's window stands (its centre, in
  // the window): the same window class shown here, in German as the program
  // runs, tells.
  static std::pair<int, int> ControlCentre(int id) {
    class AnyAdmin : public CAdminCheck {
     public:
      bool IsUserAdministrator() override { return true; }
    } admin;
    CRegValue(HKEY_CURRENT_USER, kSharedRegistryBase, CRegValue::KEY_ALL_ACCESS, kLanguageSubKey, kLanguageValueName)
        .WriteString("DE");
    CQuickSearchSetupDlg dialog(kUrl, 0, nullptr, &admin);
    std::pair<int, int> centre{-1, -1};
    desktop_testing::RunModal(dialog, "webofficesetup-program", "de", [&](platform::CDialog& shown) {
      const QWidget* control = shown.GetDlgItem(id);
      if (control == nullptr) return;
      const QPoint point = control->mapTo(&shown, control->rect().center());
      centre = {point.x(), point.y()};
      shown.EndDialog(platform::IDCANCEL);
    });
    return centre;
  }

  // Runs the installer with `env` (through setpriv as `uid` when not root's),
  // clicks the controls `ids` of its window one after the other, then closes
  // the information dialog that proves the work done with Enter; its exit
  // code.
  std::optional<int> RunAndClick(const fs::path& installer, std::map<std::string, std::string> env, uid_t uid,
                                 const std::vector<int>& ids) {
    std::vector<std::pair<int, int>> clicks;
    for (int id : ids) {
      clicks.push_back(ControlCentre(id));
      EXPECT_GE(clicks.back().first, 0) << "no control " << id;
    }
    env["DISPLAY"] = m_xvfb->Display();
    env["QT_QPA_PLATFORM"] = "xcb";
    env["LANG"] = "de_DE.UTF-8";
    // No session bus, as on the other program tests: the installer's Qt
    // would otherwise try the machine's one, and libdbus leaks on that path,
    // which fails the run in the sanitizer build.
    env["DBUS_SESSION_BUS_ADDRESS"] = "disabled:";
    std::string program = installer.string();
    std::vector<std::string> args;
    if (uid != 0) {
      args = {"--reuid=" + std::to_string(uid), "--regid=" + std::to_string(uid), "--clear-groups", program};
      program = "/usr/bin/setpriv";
    }
    platform::testing::ChildProcess child(program, args, env);
    EXPECT_TRUE(child.Started());
    const std::string main = WaitWindow("^KELMORAD Office Integration");
    EXPECT_FALSE(main.empty()) << "the installer's window did not show";
    if (main.empty()) return std::nullopt;
    for (const auto& [x, y] : clicks) Click(main, x, y);
    const std::string info = WaitWindow("^Fertig!$");
    EXPECT_FALSE(info.empty()) << "no information dialog";
    if (!info.empty()) CloseWithEnter(info);
    return child.WaitExit(milliseconds(60000));
  }

  // Closes the information dialog `window` with Enter. An install starts the
  // quick-search tool on the same display, and its window takes the keyboard
  // focus when it shows, which may fall between focusing the dialog and the
  // key: while the dialog still shows, it is focused and Enter is given again.
  void CloseWithEnter(const std::string& window) {
    for (int attempt = 0; attempt < 5 && Visible(window); ++attempt) {
      // Fails when the dialog has just gone: nothing to close then.
      RunAndCapture("/usr/bin/xdotool", {"windowfocus", "--sync", window, "key", "Return"}, XEnv(),
                    milliseconds(30000));
      platform::testing::PollUntil([&] { return !Visible(window); }, milliseconds(30000));
    }
    EXPECT_FALSE(Visible(window)) << "the information dialog did not close";
  }

  // Whether the window `id` is mapped on the test's display.
  bool Visible(const std::string& id) {
    const auto found = RunAndCapture("/usr/bin/xdotool", {"search", "--onlyvisible", "--name", "."}, XEnv(),
                                     milliseconds(30000));
    std::istringstream lines(found.output);
    for (std::string line; std::getline(lines, line);) {
      if (line == id) return true;
    }
    return false;
  }

  std::string WaitWindow(const std::string& title) {
    std::string id;
    platform::testing::PollUntil(
        [&] {
          const auto found =
              RunAndCapture("/usr/bin/xdotool", {"search", "--onlyvisible", "--name", title}, XEnv(), milliseconds(30000));
          std::istringstream lines(found.output);
          std::getline(lines, id);
          return !id.empty();
        },
        milliseconds(90000));
    return id;
  }

  // X delivers the clicks in order, and the window handles them in that order.
  void Click(const std::string& window, int x, int y) {
    const auto click = RunAndCapture(
        "/usr/bin/xdotool", {"mousemove", "--sync", "--window", window, std::to_string(x), std::to_string(y), "click", "1"},
        XEnv(), milliseconds(30000));
    EXPECT_EQ(click.exitCode, std::optional<int>(0));
  }

  std::map<std::string, std::string> XEnv() const { return {{"DISPLAY", m_xvfb->Display()}}; }

  void StartXvfb() {
    m_xvfb = std::make_unique<platform::testing::XvfbServer>();
    ASSERT_TRUE(m_xvfb->Started());
  }

  std::unique_ptr<platform::testing::XvfbServer> m_xvfb;
};

// A folder owned by `uid`, private to it.
fs::path OwnedFolder(const fs::path& folder, uid_t uid) {
  fs::create_directories(folder);
  EXPECT_EQ(::chown(folder.c_str(), uid, uid), 0);
  fs::permissions(folder, fs::perms::owner_all);
  return folder;
}

TEST_F(WebOfficeSetupProgramTest, PatchedByDictHostItInstallsAndRemovesTheToolForAnUnprivilegedUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "running the installer as another user through setpriv needs root";
  const fs::path installer = BuildInstallerWithDictHost();
  ASSERT_TRUE(fs::exists(installer));
  StartXvfb();
  // The user's own home, registry (the machine hive is root's: not writable
  // for the user) and runtime folder.
  for (const fs::path& folder : {Folder(), Folder() / "srv", Folder() / "srv/Web", Folder() / "srv/Web/downloads"}) {
    fs::permissions(folder, fs::perms::others_exec, fs::perm_options::add);
  }
  const fs::path home = OwnedFolder(Folder() / "user-home", kNobody);
  const fs::path registry = OwnedFolder(Folder() / "user-registry", kNobody);
  setup_test::WriteFile(registry / "machine.registry", "");
  const fs::path runtime = OwnedFolder(Folder() / "user-run", kNobody);
  const std::map<std::string, std::string> env = {{"HOME", home.string()},
                                                  {"KELMORAD_REGISTRY_DIR", registry.string()},
                                                  {"KELMORAD_RUNTIME_DIR", runtime.string()},
                                                  {"XDG_RUNTIME_DIR", runtime.string()}};

  // The per-user install type is checked at start: Install at once.
  ASSERT_EQ(RunAndClick(installer, env, kNobody, {CQuickSearchSetupDlg::IDC_INSTALL_DE}), std::optional<int>(0));
  const fs::path tool = home / ".local/share/KELMORAD2012/KelmoradQuickSearch";
  ASSERT_TRUE(fs::exists(tool));
  EXPECT_EQ(weboffice_test::SlotHolding(tool, kUrl + "/"), kUrl + "/" + std::string(138 - kUrl.size() - 1, ' '));
  struct stat st {};
  ASSERT_EQ(::stat(tool.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kNobody);
  EXPECT_TRUE(fs::exists(home / ".config/autostart/KELMORAD Quick Search.desktop"));
  {
    setup_test::ScopedEnv asUser("KELMORAD_REGISTRY_DIR", registry.string());
    EXPECT_EQ(weboffice_test::Record(HKEY_CURRENT_USER, "Installed"), tool.string());
    EXPECT_EQ(weboffice_test::Record(HKEY_LOCAL_MACHINE, "Installed"), "");  // not the user's to write
  }

  // Uninstall.
  ASSERT_EQ(RunAndClick(installer, env, kNobody, {CQuickSearchSetupDlg::IDC_UNINSTALL_DE}), std::optional<int>(0));
  EXPECT_FALSE(fs::exists(tool));
  EXPECT_FALSE(fs::exists(home / ".config/autostart/KELMORAD Quick Search.desktop"));
  CQuickSearchSetup probe;
  EXPECT_TRUE(probe.FindRunningCopies(tool.string(), true).empty());
}

TEST_F(WebOfficeSetupProgramTest, PatchedByDictHostItInstallsAndRemovesTheToolForAllUsersAsRoot) {
  if (::geteuid() != 0) GTEST_SKIP() << "an install for all users needs root";
  const fs::path installer = BuildInstallerWithDictHost();
  ASSERT_TRUE(fs::exists(installer));
  StartXvfb();
  // Choose all users, then Install.
  ASSERT_EQ(RunAndClick(installer, {}, 0, {CQuickSearchSetupDlg::IDC_ALL_USERS, CQuickSearchSetupDlg::IDC_INSTALL_DE}),
            std::optional<int>(0));
  const fs::path tool = Root() / "usr/local/share/KELMORAD2012/KelmoradQuickSearch";
  ASSERT_TRUE(fs::exists(tool));
  EXPECT_EQ(weboffice_test::SlotHolding(tool, kUrl + "/").size(), 138u);
  const fs::path entry = Root() / "etc/xdg/autostart/KELMORAD Quick Search.desktop";
  EXPECT_TRUE(fs::exists(entry));
  EXPECT_EQ(weboffice_test::Record(HKEY_LOCAL_MACHINE, "QuickSearch"), entry.string());
  EXPECT_EQ(weboffice_test::Record(HKEY_LOCAL_MACHINE, "Installed"), tool.string());

  ASSERT_EQ(RunAndClick(installer, {}, 0, {CQuickSearchSetupDlg::IDC_UNINSTALL_DE}), std::optional<int>(0));
  EXPECT_FALSE(fs::exists(tool));
  EXPECT_FALSE(fs::exists(entry));
  CQuickSearchSetup probe;
  EXPECT_TRUE(probe.FindRunningCopies(tool.string(), true).empty());
}

class WebOfficeSetupWithoutDisplayTest : public weboffice_test::MachineTest {};

TEST_F(WebOfficeSetupWithoutDisplayTest, SaysItNeedsADisplayUnlessSilent) {
  CRegValue(HKEY_CURRENT_USER, kSharedRegistryBase, CRegValue::KEY_ALL_ACCESS, kLanguageSubKey, kLanguageValueName)
      .WriteString("DE");
  const struct {
    std::vector<std::string> args;
    bool display;  // DISPLAY names one nobody answers at
    int exitCode;
  } cases[] = {{{}, false, 1}, {{}, true, 1}, {{"-SILENT", "1"}, false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args) + (c.display ? " DISPLAY=:59999" : ""));
    const platform::testing::RunResult run = setup_test::RunWithoutDisplay(KELMORAD_WEBOFFICESETUP, c.args, c.display);
    EXPECT_EQ(run.exitCode, std::optional<int>(c.exitCode)) << run.output;
    if (c.exitCode == 1) {
      EXPECT_THAT(run.output, ::testing::HasSubstr("Das Setup der Schnellsuche zeigt ein Fenster und braucht dazu "
                                                   "eine grafische Anzeige"));
    } else {
      EXPECT_EQ(run.output, "");  // a silent start does nothing, with or without a window
    }
    EXPECT_FALSE(fs::exists(Home() / ".local/share/KELMORAD2012"));
  }
}

}  // namespace
