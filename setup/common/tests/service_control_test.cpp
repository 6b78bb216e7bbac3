// Service control: the stand-in service table with its pid files, the
// systemd unit file and commands, and the control by name.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/fs/Locations.h"
#include "setup/common/ServiceControl.h"
#include "setup/common/tests/setup_support.h"

namespace fs = std::filesystem;
using setup_test::IsolatedMachine;
using setup_test::TempFolder;
using ::testing::ElementsAre;

namespace {

// Each test gets a machine root of its own with a copy of the service program in it, so the tests
// share neither service table nor processes.
class StandInServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A service program that records its arguments and waits to be stopped.
    m_program = m_machine.Root() / "opt/svc/Server/service";
    fs::create_directories(m_program.parent_path());
    // The program writes args.txt into its own folder, so it runs from a copy below the temporary
    // root.
    fs::copy_file(KELMORAD_TEST_SERVICE, m_program);
    m_definition.m_name = "KelmoradService2012";
    m_definition.m_description = "KELMORAD 2012 Server";
    m_definition.m_program = m_program;
    m_definition.m_arguments = {"-run", "minimized"};
  }
  // A failed ASSERT can leave a test with its service still running. Removing it here ends it
  // while the machine root still exists, since the members are destroyed only after TearDown.
  void TearDown() override { m_manager.Remove(m_definition.m_name); }

  // The order of the members matters: the machine is built from the temporary folder's path, so
  // that folder must be constructed before it and destroyed after it.
  TempFolder m_temp{"service"};
  IsolatedMachine m_machine{m_temp.Path()};
  fs::path m_program;
  CServiceDefinition m_definition;
  CStandInServiceManager m_manager;
};

// Takes one service through its whole life. StartService and StopService return true only when
// they change something, so each is also called in a state where it has nothing to do.
TEST_F(StandInServiceTest, StartStopAndRemoveByName) {
  CServiceControl control(&m_manager);
  EXPECT_FALSE(control.StopService("KelmoradService2012"));  // not installed
  EXPECT_FALSE(control.StartService("KelmoradService2012"));

  ASSERT_TRUE(m_manager.Install(m_definition));
  // The name was installed in mixed case and is found in lower case, as service names on Windows
  // ignore case.
  const std::optional<CServiceDefinition> read = m_manager.Lookup("kelmoradservice2012");
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->m_program, m_program);
  EXPECT_THAT(read->m_arguments, ElementsAre("-run", "minimized"));
  EXPECT_FALSE(control.StopService("KelmoradService2012"));  // installed, not running

  ASSERT_TRUE(control.StartService("KelmoradService2012"));
  const std::optional<pid_t> pid = m_manager.RunningPid("KelmoradService2012");
  ASSERT_TRUE(pid.has_value());
  EXPECT_TRUE(fs::exists(m_machine.Root() / "run/kelmorad/services/KelmoradService2012.pid"));
  // Started in the program's folder with its arguments, not as our child.
  EXPECT_TRUE(setup_test::WaitUntil([&] { return fs::exists(m_program.parent_path() / "args.txt"); }));
  // The file can exist before its text is in it, so the content gets a wait of its own.
  EXPECT_TRUE(setup_test::WaitUntil(
      [&] { return setup_test::ReadFile(m_program.parent_path() / "args.txt") == "-run minimized\n"; }));
  EXPECT_FALSE(control.StartService("KelmoradService2012"));  // runs already

  EXPECT_TRUE(control.StopService("KelmoradService2012"));
  // The manager's view and the process are checked separately, because a lost pid file alone would
  // also make the service look stopped.
  EXPECT_TRUE(setup_test::WaitUntil([&] { return !m_manager.IsRunning("KelmoradService2012"); }));
  EXPECT_TRUE(setup_test::WaitUntil([&] { return !setup_test::ProcessAlive(*pid); }));
  EXPECT_FALSE(control.StopService("KelmoradService2012"));  // stopped already

  ASSERT_TRUE(control.StartService("KelmoradService2012"));
  const std::optional<pid_t> again = m_manager.RunningPid("KelmoradService2012");
  ASSERT_TRUE(again.has_value());
  EXPECT_TRUE(m_manager.Remove("KelmoradService2012"));  // stops it first
  EXPECT_FALSE(m_manager.IsInstalled("KelmoradService2012"));
  // There is no wait here, unlike after StopService: Remove must not return before the process has
  // ended.
  EXPECT_FALSE(setup_test::ProcessAlive(*again));
}

TEST_F(StandInServiceTest, APidFileOfAnotherProgramIsNotTheService) {
  ASSERT_TRUE(m_manager.Install(m_definition));
  fs::create_directories(CStandInServiceManager::PidFolder());
  const fs::path pidFile = CStandInServiceManager::PidFolder() / "KelmoradService2012.pid";
  // This test's own process: alive, but not the service's program.
  std::ofstream(pidFile) << ::getpid() << "\n";
  // A live process id is not enough; the process must also run the service's program. That guards
  // against a number the system has since given to another process.
  EXPECT_FALSE(m_manager.IsRunning("KelmoradService2012"));
  // Asking whether the service runs also clears away the pid file that does not fit.
  EXPECT_FALSE(fs::exists(pidFile));
  CServiceControl control(&m_manager);
  // Were the number taken at its word, the stop would hit the test process itself.
  EXPECT_FALSE(control.StopService("KelmoradService2012"));
}

TEST_F(StandInServiceTest, AMissingProgramDoesNotStart) {
  m_definition.m_program = m_machine.Root() / "opt/svc/Server/missing";
  // Installing does not look for the program, so a missing one shows only at the start.
  ASSERT_TRUE(m_manager.Install(m_definition));
  EXPECT_FALSE(m_manager.Start("KelmoradService2012"));
  EXPECT_FALSE(m_manager.IsRunning("KelmoradService2012"));
}

TEST(ServiceNameTest, OnlyPlainNamesAreServices) {
  for (const char* good : {"KelmoradService2012", "w3svc", "a.b_c-d"}) EXPECT_TRUE(IsValidServiceName(good)) << good;
  // The name becomes part of a file name and an argument of systemctl. A slash or ".." would lead
  // to another folder, and "-u" would be read as an option.
  for (const char* bad : {"", "-u", ".hidden", "a/b", "a b", "..", "a\\b", "x;y"}) {
    EXPECT_FALSE(IsValidServiceName(bad)) << bad;
  }
}

TEST(SystemdUnitTest, ProgramAndArgumentsAreQuotedAndNothingExpands) {
  CServiceDefinition definition;
  definition.m_name = "KelmoradService2012";
  // A line break in the description would begin a new setting in the unit file. It is turned into
  // a space, so Injected=1 stays part of the description.
  definition.m_description = "KELMORAD 2012 Server\nInjected=1";
  definition.m_program = "/opt/Kelmorad 2012/Server/DictHost";
  // systemd expands % specifiers and $ variables in ExecStart, so both signs are doubled: 100% is
  // written as 100%% and reaches the program as 100%.
  definition.m_arguments = {"-run", "minimized", "100%", "$HOME"};
  definition.m_user = "kelmorad";
  definition.m_group = "kelmorad";
  definition.m_runtimeFolder = "kelmorad";
  definition.m_environment = {"KELMORAD_RUNTIME_DIR=/run/kelmorad"};
  // Only words that need quotes get them: the path with its space does, -run does not. The working
  // folder is not set in the definition; it is taken from the program's path.
  EXPECT_EQ(FormatSystemdUnit(definition),
            "[Unit]\n"
            "Description=KELMORAD 2012 Server Injected=1\n"
            "After=network.target\n"
            "\n[Service]\n"
            "Type=simple\n"
            "ExecStart=\"/opt/Kelmorad 2012/Server/DictHost\" -run minimized 100%% $$HOME\n"
            "WorkingDirectory=\"/opt/Kelmorad 2012/Server\"\n"
            "User=kelmorad\n"
            "Group=kelmorad\n"
            "RuntimeDirectory=kelmorad\n"
            "RuntimeDirectoryPreserve=yes\n"
            "Environment=KELMORAD_RUNTIME_DIR=/run/kelmorad\n"
            "Restart=always\n"
            "RestartSec=5\n"
            "\n[Install]\n"
            "WantedBy=multi-user.target\n");
}

TEST(SystemdServiceTest, UnitFileAndCommands) {
  TempFolder temp("systemd");
  IsolatedMachine machine(temp.Path());
  std::vector<std::string> commands;
  int activeAnswer = 3;  // systemctl is-active: not running
  // This function takes the place of running systemctl. It records each command as one line and
  // answers is-active with activeAnswer, which the test changes as it goes, and everything else
  // with 0 for success.
  CSystemdServiceManager manager([&](const std::vector<std::string>& argv) {
    std::string line;
    for (const std::string& arg : argv) line += (line.empty() ? "" : " ") + arg;
    commands.push_back(line);
    return argv.size() > 1 && argv[1] == "is-active" ? activeAnswer : 0;
  });
  CServiceDefinition definition;
  definition.m_name = "KelmoradService2012";
  definition.m_program = "/opt/Kelmorad2012/Server/DictHost";
  definition.m_arguments = {"-run", "minimized"};
  ASSERT_TRUE(manager.Install(definition));
  EXPECT_TRUE(fs::exists(machine.Root() / "etc/systemd/system/KelmoradService2012.service"));
  EXPECT_TRUE(manager.Start("KelmoradService2012"));
  // With the answer 3 Stop asks for the state and goes no further, so the list below has an
  // is-active here but no stop.
  EXPECT_FALSE(manager.Stop("KelmoradService2012"));  // not active
  // From here on the service counts as active, which turns the outcomes round: Start refuses and
  // Stop goes ahead.
  activeAnswer = 0;
  EXPECT_FALSE(manager.Start("KelmoradService2012"));  // active already
  EXPECT_TRUE(manager.Stop("KelmoradService2012"));
  EXPECT_TRUE(manager.Remove("KelmoradService2012"));
  EXPECT_FALSE(fs::exists(machine.Root() / "etc/systemd/system/KelmoradService2012.service"));
  // The name is refused before a command is run, so this call leaves no trace in the list.
  EXPECT_FALSE(manager.Start("../x"));
  // The ten commands in order: two from Install, two from the first Start, one each from the
  // refused Stop and the refused Start, two from the real Stop and two from Remove. The closing
  // daemon-reload makes systemd forget the deleted unit file.
  EXPECT_THAT(
      commands,
      ElementsAre("/usr/bin/systemctl daemon-reload", "/usr/bin/systemctl enable KelmoradService2012.service",
                  "/usr/bin/systemctl is-active --quiet KelmoradService2012.service",
                  "/usr/bin/systemctl start KelmoradService2012.service",
                  "/usr/bin/systemctl is-active --quiet KelmoradService2012.service",
                  "/usr/bin/systemctl is-active --quiet KelmoradService2012.service",
                  "/usr/bin/systemctl is-active --quiet KelmoradService2012.service",
                  "/usr/bin/systemctl stop --no-block KelmoradService2012.service",
                  "/usr/bin/systemctl disable --now KelmoradService2012.service", "/usr/bin/systemctl daemon-reload"));
}

TEST(ServiceManagerChoiceTest, ATestRootNeverGetsSystemd) {
  TempFolder temp("choice");
  IsolatedMachine machine(temp.Path());
  // The variable is cleared so that a setting in the tester's own environment cannot decide the
  // outcome; the choice then has to follow from the platform root.
  setup_test::ScopedEnv noChoice("KELMORAD_SERVICE_MANAGER", std::nullopt);
  // The manager lives only until the end of this statement, which is enough because the pointer is
  // just compared with null.
  EXPECT_NE(dynamic_cast<CStandInServiceManager*>(CreateServiceManager().get()), nullptr);
}

}  // namespace
