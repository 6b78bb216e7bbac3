// The program AdminDesk itself, as the administrator meets it: a real
// DictHost on loopback in a private folder that plays the installation's
// Server/ folder, an Xvfb of the test's own with a small notification area,
// and xdotool for the user's hand. A second console shows the first and
// ends; a console that crashed blocks nothing; a click on the switch reaches
// the server; a quit request by title ends the console.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <sstream>

#include "console/AdminDeskApp.h"
#include "console/tests/program_support.h"
#include "foundation/RegValue.h"
#include "platform/ui/MessageBus.h"
#include "server/DictServer.h"
#include "server/tests/server_support.h"

namespace {

namespace fs = std::filesystem;
using console_test::ChildProcess;
using console_test::PollUntil;
using console_test::RunAndCapture;
using std::chrono::milliseconds;

class AdminDeskProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!console_test::HaveProgram("xdotool") || !fs::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "no Xvfb or xdotool";
    m_folder = std::make_unique<server_test::TempFolder>(
        std::string("admindesk-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    server_test::IsolateEnvironment(m_folder->Path());
    // Socket paths have a length limit that a deep build folder may pass.
    char runtime[] = "/tmp/kelmorad-admindesk-XXXXXX";
    ASSERT_NE(::mkdtemp(runtime), nullptr);
    m_runtime = runtime;
    ::setenv("KELMORAD_RUNTIME_DIR", runtime, 1);
    server_test::EnsureApp();
    fs::create_directories(Program());
    m_host = std::make_unique<server_test::DictHostProcess>(Program(), server_test::FreePort());
    ASSERT_TRUE(m_host->Start());
    ASSERT_TRUE(m_host->WaitListening()) << m_host->ErrorOutput();
    // The console lives beside DictHost.xml, as the setup installs it.
    std::error_code ec;
    fs::create_hard_link(KELMORAD_ADMINDESK, Console(), ec);
    if (ec) fs::copy_file(KELMORAD_ADMINDESK, Console());

    m_xvfb = std::make_unique<console_test::XvfbServer>();
    ASSERT_TRUE(m_xvfb->Started());
    const fs::path xdgRuntime = m_folder->Path() / "xdg";
    fs::create_directories(xdgRuntime);
    fs::permissions(xdgRuntime, fs::perms::owner_all);
    m_env = {{"DISPLAY", m_xvfb->Display()},
             {"QT_QPA_PLATFORM", "xcb"},
             // No session bus: the tray is the X one the test provides.
             {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (m_folder->Path() / "no-bus").string()},
             {"XDG_RUNTIME_DIR", xdgRuntime.string()}};
    m_tray = std::make_unique<ChildProcess>(KELMORAD_FAKE_TRAY_HOST, std::vector<std::string>{}, m_env, true);
    ASSERT_EQ(m_tray->ReadLine(milliseconds(10000)), std::optional<std::string>("ready"));
  }
  void TearDown() override {
    m_consoles.clear();
    m_tray.reset();
    m_xvfb.reset();
    if (m_host) m_host->Stop();
    platform::CMessageBus::Instance().Shutdown();
    std::error_code ec;
    if (!m_runtime.empty()) fs::remove_all(m_runtime, ec);
  }

  fs::path Program() const { return m_folder->Path() / "program"; }
  std::string Console() const { return (Program() / "AdminDesk").string(); }
  ChildProcess& StartConsole(const std::vector<std::string>& args = {}) {
    m_consoles.push_back(std::make_unique<ChildProcess>(Console(), args, m_env));
    return *m_consoles.back();
  }
  // The console's visible main windows (X window ids).
  std::vector<std::string> VisibleConsoleWindows() {
    const auto result = RunAndCapture("/usr/bin/xdotool", {"search", "--onlyvisible", "--name", "^Administration "},
                                      m_env, milliseconds(10000));
    std::vector<std::string> ids;
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);)
      if (!line.empty()) ids.push_back(line);
    return ids;
  }
  std::string RecordedTitle() const {
    return CRegValue(HKEY_CURRENT_USER, kConsoleRegistryBase, CRegValue::KEY_ALL_ACCESS, "Window\\", "title")
        .ReadString("");
  }
  std::uint32_t StoredSwitch(const char* name) const {
    return CRegValue(HKEY_LOCAL_MACHINE, kServerRegistryBase, CRegValue::KEY_ALL_ACCESS, "Settings\\", name)
        .ReadDWord(99);
  }

  std::unique_ptr<server_test::TempFolder> m_folder;
  std::string m_runtime;
  std::unique_ptr<server_test::DictHostProcess> m_host;
  std::unique_ptr<console_test::XvfbServer> m_xvfb;
  std::map<std::string, std::string> m_env;
  std::unique_ptr<ChildProcess> m_tray;
  std::vector<std::unique_ptr<ChildProcess>> m_consoles;
};

TEST_F(AdminDeskProgram, ASecondConsoleShowsTheFirstAndEndsAndACrashedOneBlocksNothing) {
  // Started into the tray, as at log-on: it waits for its server, logs in
  // and hides behind its icon.
  ChildProcess& first = StartConsole({"-RUN", "MINIMIZED"});
  ASSERT_TRUE(PollUntil([&] { return !RecordedTitle().empty(); }, milliseconds(40000))) << "no login";
  EXPECT_EQ(RecordedTitle(), "Administration KELMORAD Test Server V. 2012");
  ASSERT_TRUE(PollUntil([&] { return VisibleConsoleWindows().empty(); }, milliseconds(10000)));
  EXPECT_TRUE(first.Running());

  // The second console asks the first to show itself and ends.
  ChildProcess& second = StartConsole();
  EXPECT_EQ(second.WaitExit(milliseconds(20000)), std::optional<int>(0));
  EXPECT_TRUE(PollUntil([&] { return VisibleConsoleWindows().size() == 1; }, milliseconds(10000)));
  EXPECT_TRUE(first.Running());

  // The first crashes; its record stays behind and names a window nobody has.
  first.Kill();
  ChildProcess& third = StartConsole();
  EXPECT_TRUE(PollUntil([&] { return VisibleConsoleWindows().size() == 1; }, milliseconds(40000)));
  EXPECT_TRUE(third.Running());
}

TEST_F(AdminDeskProgram, AClickOnTheSwitchReachesTheServerAndAQuitRequestEndsTheConsole) {
  ChildProcess& console = StartConsole();
  std::vector<std::string> windows;
  ASSERT_TRUE(PollUntil(
      [&] {
        windows = VisibleConsoleWindows();
        return windows.size() == 1 && !RecordedTitle().empty();
      },
      milliseconds(40000)));
  ASSERT_EQ(StoredSwitch("enableuserdic"), 99u) << "the server starts with its default";

  // The user-dictionary switch sits in the window's top-left corner: the
  // window's margin (12) plus half the button (64 x 36).
  const auto click = RunAndCapture("/usr/bin/xdotool",
                                   {"mousemove", "--window", windows[0], "44", "30", "click", "1"}, m_env);
  ASSERT_EQ(click.exitCode, std::optional<int>(0));
  EXPECT_TRUE(PollUntil([&] { return StoredSwitch("enableuserdic") == 0; }, milliseconds(10000)));

  // The setups' way to end programs before they replace them.
  EXPECT_GE(platform::CMessageBus::Instance().PostQuitToWindows("Administration "), 1);
  EXPECT_EQ(console.WaitExit(milliseconds(15000)), std::optional<int>(0));
  EXPECT_TRUE(VisibleConsoleWindows().empty());
}

}  // namespace
