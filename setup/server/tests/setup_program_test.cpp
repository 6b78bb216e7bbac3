// The program KelmoradNWEPSetup itself, as an administrator meets it: it
// stands on a copy of the test medium (network edition), runs on an Xvfb of
// the test's own and is driven through every page by xdotool's keys, on a
// private machine (platform root, registry, stand-in services). Afterwards
// the installation is there: DictHost.xml with the chosen port, the service
// in the stand-in table answering on that port, the install records and
// install.log.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <sstream>

#include "platform/testing/ProgramSupport.h"
#include "foundation/RegValue.h"
#include "platform/fs/Locations.h"
#include "setup/common/ProgramControl.h"
#include "setup/common/ServiceControl.h"
#include "setup/server/tests/installer_support.h"
#include "setup/server/wizard/ServerSetupApp.h"
#include "testing/ServerSupport.h"

namespace setup_test {
namespace {

namespace fs = std::filesystem;
using platform::testing::ChildProcess;
using platform::testing::PollUntil;
using platform::testing::RunAndCapture;
using std::chrono::milliseconds;
using ::testing::HasSubstr;

class SetupProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!platform::testing::HaveProgram("xdotool") || !fs::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "no Xvfb or xdotool";
    m_temp = std::make_unique<TempFolder>("setup-program");
    m_machine = std::make_unique<IsolatedMachine>(m_temp->Path());
    ExpectPrivateMachine(*m_machine);
    // The program stands on its medium, as on the installation disc.
    m_medium = CopyTestMedium(m_temp->Path() / "medium");
    std::error_code ec;
    fs::create_hard_link(KELMORAD_NWEPSETUP, m_medium / "KelmoradNWEPSetup", ec);
    if (ec) fs::copy_file(KELMORAD_NWEPSETUP, m_medium / "KelmoradNWEPSetup");
    m_xvfb = std::make_unique<platform::testing::XvfbServer>();
    ASSERT_TRUE(m_xvfb->Started());
    m_env = {{"DISPLAY", m_xvfb->Display()},
             {"QT_QPA_PLATFORM", "xcb"},
             {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (m_temp->Path() / "no-bus").string()}};
  }

  void TearDown() override {
    m_setup.reset();
    if (m_machine) {
      // What the installation started (the service's server, the console)
      // ends with the test; only the copies below the test's root.
      CStandInServiceManager().Remove("KelmoradService2012");
      CSystemProgramControl().EndPrograms({"AdminDesk.exe", "DictHost.exe", "Kelmorad.exe"});
    }
    m_xvfb.reset();
    m_machine.reset();
    m_temp.reset();
  }

  // The visible windows whose title matches `pattern` (X window ids).
  std::vector<std::string> Windows(const std::string& pattern) {
    const auto result =
        RunAndCapture("/usr/bin/xdotool", {"search", "--onlyvisible", "--name", pattern}, m_env, milliseconds(30000));
    std::vector<std::string> ids;
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);)
      if (!line.empty()) ids.push_back(line);
    return ids;
  }
  std::string WaitForWindow(const std::string& pattern, milliseconds timeout) {
    std::vector<std::string> ids;
    PollUntil([&] { return !(ids = Windows(pattern)).empty(); }, timeout);
    return ids.empty() ? std::string() : ids.front();
  }
  // Gives `window` the keyboard, then runs xdotool with `args` (keys, text).
  void Keys(const std::string& window, const std::vector<std::string>& args) {
    ASSERT_EQ(RunAndCapture("/usr/bin/xdotool", {"windowfocus", "--sync", window}, m_env).exitCode,
              std::optional<int>(0));
    ASSERT_EQ(RunAndCapture("/usr/bin/xdotool", args, m_env).exitCode, std::optional<int>(0));
  }
  void Type(const std::string& window, const std::string& text) { Keys(window, {"type", "--delay", "20", text}); }

  std::unique_ptr<TempFolder> m_temp;
  std::unique_ptr<IsolatedMachine> m_machine;
  fs::path m_medium;
  std::unique_ptr<platform::testing::XvfbServer> m_xvfb;
  std::map<std::string, std::string> m_env;
  std::unique_ptr<ChildProcess> m_setup;
};

TEST_F(SetupProgram, NetworkEditionThroughAllPages) {
  if (::geteuid() != 0) GTEST_SKIP() << "the setup runs only as root";
  const int port = server_test::FreePort();
  m_setup =
      std::make_unique<ChildProcess>((m_medium / "KelmoradNWEPSetup").string(), std::vector<std::string>{}, m_env);
  const std::string sheet = WaitForWindow("^SETUP - KELMORAD 2012$", milliseconds(60000));
  ASSERT_FALSE(sheet.empty()) << "no wizard";

  // Welcome, requirements, licence (ticked), destination (the default below
  // the machine's root), then the connection.
  Keys(sheet, {"key", "--delay", "50", "Return", "Return", "space", "Return", "Return"});
  Type(sheet, "127.0.0.1");
  Keys(sheet, {"key", "--delay", "50", "Tab", "ctrl+a"});
  Type(sheet, std::to_string(port));
  Keys(sheet, {"key", "Return"});
  // The IP check's wait window takes the keys while it is open (on a busy
  // machine it may come late; on a quiet one it may be gone before it is seen).
  WaitForWindow("^IP-Check$", milliseconds(15000));
  ASSERT_TRUE(PollUntil([&] { return Windows("^IP-Check$").empty(); }, milliseconds(60000)));

  // The contact, the start page, and the installation runs.
  Type(sheet, "Anna Admin");
  Keys(sheet, {"key", "Tab"});
  Type(sheet, "anna@example.org");
  Keys(sheet, {"key", "Tab"});
  Type(sheet, "+49 30 1234");
  Keys(sheet, {"key", "--delay", "50", "Return", "Return"});

  // The finished page tells where the client setup was made.
  const std::string note = WaitForWindow("^Wichtiger Hinweis!$", milliseconds(180000));
  ASSERT_FALSE(note.empty()) << "no end of the installation; install.log:\n"
                             << ReadFile(platform::InstallFolder() / "install.log");
  Keys(note, {"key", "Return"});
  ASSERT_TRUE(PollUntil([&] { return Windows("^Wichtiger Hinweis!$").empty(); }, milliseconds(60000)));
  // Not starting the client, Finish.
  Keys(sheet, {"key", "--delay", "50", "space", "Return"});
  EXPECT_EQ(m_setup->WaitExit(milliseconds(60000)), std::optional<int>(0));

  // The installation is there.
  const fs::path install = platform::InstallFolder();
  EXPECT_THAT(ReadFile(install / "Server/DictHost.xml"), HasSubstr("port=\"" + std::to_string(port) + "\""));
  EXPECT_THAT(ReadFile(install / "Server/DictHost.xml"), HasSubstr("server=\"127.0.0.1\""));
  EXPECT_THAT(ReadFile(install / "install.log"), HasSubstr("Variablen richtig bef\xFCllt..."));
  EXPECT_EQ(CRegValue(HKEY_LOCAL_MACHINE, kSetupRegistryBase, CRegValue::KEY_ALL_ACCESS, "Server\\InstalledFiles\\",
                      "LogFile")
                .ReadString(""),
            (install / "install.log").string());
  EXPECT_EQ(CRegValue(HKEY_LOCAL_MACHINE, kSetupRegistryBase, CRegValue::KEY_ALL_ACCESS, "Server\\UserInfo\\", "saname")
                .ReadString(""),
            "Anna Admin");
  EXPECT_TRUE(fs::exists(install / "Server/ClientDeploy"));
  CStandInServiceManager services;
  EXPECT_TRUE(services.RunningPid("KelmoradService2012").has_value());
  server_test::TestClient client;
  EXPECT_TRUE(client.Connect(port, milliseconds(60000)));
}

TEST(SetupProgramWithoutDisplay, SaysAfterTheStartCheckThatItNeedsADisplay) {
  // No display at all, or one nobody answers at: the start check first (an
  // administrator?), then the setup's own words instead of Qt's end.
  TempFolder temp("setup-program-nodisplay");
  IsolatedMachine machine(temp.Path());
  const std::string command = "sudo " + std::string(KELMORAD_NWEPSETUP);
  const struct {
    bool display;  // DISPLAY names one nobody answers at
    bool asNobody;
    const char* told;
    const char* notTold;
  } cases[] = {
      {false, false, "braucht dazu eine grafische Anzeige", "Administrationsrechte"},
      {true, false, "braucht dazu eine grafische Anzeige", "Administrationsrechte"},
      {false, true, "Sie m\xC3\xBCssen Administrationsrechte besitzen", "grafische Anzeige"},
      {true, true, "Sie m\xC3\xBCssen Administrationsrechte besitzen", "grafische Anzeige"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.display ? "DISPLAY=:59999" : "no display") + (c.asNobody ? " nobody" : " root"));
    // Who is not root meets the start check as nobody does.
    if (::geteuid() != 0 && !c.asNobody) continue;
    const platform::testing::RunResult run =
        RunWithoutDisplay(KELMORAD_NWEPSETUP, {}, c.display, c.asNobody && ::geteuid() == 0);
    EXPECT_EQ(run.exitCode, std::optional<int>(CServerSetupApp::kRefused)) << run.output;
    EXPECT_THAT(run.output, HasSubstr(c.told));
    EXPECT_THAT(run.output, HasSubstr(command));
    EXPECT_THAT(run.output, ::testing::Not(HasSubstr(c.notTold)));
    EXPECT_THAT(run.output, ::testing::Not(HasSubstr("could not connect")));
  }
}

}  // namespace
}  // namespace setup_test
