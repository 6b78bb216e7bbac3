// The main sequence: which steps run for each edition, how a failing step
// ends the chain while the intranet's web steps still run, the end message
// and the start target.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "platform/fs/Locations.h"
#include "platform/registry/Registry.h"
#include "setup/server/InstallationData.h"
#include "setup/server/InstallerPaths.h"
#include "setup/server/tests/installer_support.h"

using ::testing::ElementsAreArray;

namespace setup_test {
namespace {

// Steps that only write down that they ran and answer as scripted.
class ScriptedInstaller : public CServerInstaller {
 public:
  // These overrides replace the real work of the installation, so Run() is tested for its order
  // and its branching alone. The text handed to Step() is the method's own name, because the tests
  // compare m_ran with lists of those names.
  int CheckSettings() override { return Step("CheckSettings"); }
  int StopService() override { return Step("StopService"); }
  int EndRunningPrograms() override { return Step("EndRunningPrograms"); }
  int CarryOverUserDictionary() override { return Step("CarryOverUserDictionary"); }
  int RemovePrevious2009() override { return Step("RemovePrevious2009"); }
  int InstallClientSupport() override { return Step("InstallClientSupport"); }
  int StopWebService() override { return Step("StopWebService"); }
  int InstallFiles() override { return Step("InstallFiles"); }
  int CreateWebDirectory() override { return Step("CreateWebDirectory"); }
  int WriteServerConfig() override { return Step("WriteServerConfig"); }
  int CreateShortcuts() override { return Step("CreateShortcuts"); }
  int CreateAutostart() override { return Step("CreateAutostart"); }
  int WriteServerRegistry() override { return Step("WriteServerRegistry"); }
  int InstallService() override { return Step("InstallService"); }
  int StartService() override { return Step("StartService"); }
  int StartConsole() override { return Step("StartConsole"); }
  int StartDataHolder() override { return Step("StartDataHolder"); }
  int SetPermissions() override { return Step("SetPermissions"); }
  int StartWebService() override { return Step("StartWebService"); }

  // A previous version as the update page would have found it.
  void FoundPrevious() { DetectPreviousForTest(); }

  // In call order. Nothing clears it, so a second Run() on the same object would append to the
  // first run's steps; the tests therefore make a new installer for every case.
  std::vector<std::string> m_ran;
  // Empty means that no step fails, since no step has an empty name.
  std::string m_fails;  // the step that returns 0

 private:
  // The name is recorded before the answer is chosen, so a failing step is itself part of m_ran:
  // with m_fails "CheckSettings" a network run leaves exactly {"CheckSettings"}.
  int Step(const std::string& name) {
    m_ran.push_back(name);
    return name == m_fails ? 0 : 1;
  }
  void DetectPreviousForTest();
};

// Gives every test its own machine, so registry keys and folders left by one test cannot be found
// by the next. m_temp is declared before m_machine because the machine is built on its path;
// members are destroyed in reverse order, so the folder outlives the machine.
class SequenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApp();
    m_machine = std::make_unique<IsolatedMachine>(m_temp.Path());
  }
  TempFolder m_temp{"sequence"};
  std::unique_ptr<IsolatedMachine> m_machine;
};

// Returns void because ASSERT_EQ needs that. A failed assertion leaves only this function, so the
// calling test goes on without a detected previous version.
void ScriptedInstaller::DetectPreviousForTest() {
  // The old version's folder, as its setup recorded it.
  platform::RegistryKey key;
  // The test with several cases calls this once per case on one machine, so Create has to answer
  // Ok for a key that already exists too.
  ASSERT_EQ(platform::RegistryKey::Create(platform::HKEY_LOCAL_MACHINE,
                                          "Software\\Dravelmonsen\\Kelmorad\\2009\\Server", key),
            platform::RegResult::Ok);
  const std::string folder = platform::PlatformRoot().string() + "/opt/Kelmorad2009/";
  // The folder lies below the private platform root. It is made before its path is recorded, so
  // RootDir names something real when the detection runs.
  std::filesystem::create_directories(folder);
  key.SetString("RootDir", folder);
  // Comes last, once both the folder and the registry value are in place.
  DetectPrevious2009();
}

// A previous version is planted in every case, so the update flag alone decides whether
// CarryOverUserDictionary and RemovePrevious2009 run. A new step in the sequence has to be added
// to the expected lists here, at its exact place.
TEST_F(SequenceTest, StepsOfEachEditionWithAndWithoutFailures) {
  using S = std::vector<std::string>;
  struct Case {
    std::uint16_t edition;
    bool update;
    std::string fails;
    S ran;
    int result;
  };
  // The twelve steps of a fresh network installation. The workstation's list is the first nine of
  // them, without the service and the console; the update puts two more between EndRunningPrograms
  // and InstallClientSupport, which makes fourteen.
  const S networkAll{"CheckSettings",       "StopService",       "EndRunningPrograms", "InstallClientSupport",
                     "InstallFiles",        "WriteServerConfig", "CreateShortcuts",    "CreateAutostart",
                     "WriteServerRegistry", "InstallService",    "StartService",       "StartConsole"};
  // A failure ends the network chain at the failing step. For the intranet it skips the remaining
  // ordinary steps, but the web steps still run: when CheckSettings fails, StopWebService,
  // StartDataHolder, SetPermissions and StartWebService follow it. Their success does not mend the
  // result, which stays 0.
  const Case cases[] = {
      {CServerInstaller::kWorkstation,
       false,
       "",
       {"CheckSettings", "StopService", "EndRunningPrograms", "InstallClientSupport", "InstallFiles",
        "WriteServerConfig", "CreateShortcuts", "CreateAutostart", "WriteServerRegistry"},
       1},
      {CServerInstaller::kNetwork, false, "", networkAll, 1},
      {CServerInstaller::kNetwork,
       true,
       "",
       {"CheckSettings", "StopService", "EndRunningPrograms", "CarryOverUserDictionary", "RemovePrevious2009",
        "InstallClientSupport", "InstallFiles", "WriteServerConfig", "CreateShortcuts", "CreateAutostart",
        "WriteServerRegistry", "InstallService", "StartService", "StartConsole"},
       1},
      {CServerInstaller::kNetwork,
       false,
       "StartService",
       {"CheckSettings", "StopService", "EndRunningPrograms", "InstallClientSupport", "InstallFiles",
        "WriteServerConfig", "CreateShortcuts", "CreateAutostart", "WriteServerRegistry", "InstallService",
        "StartService"},
       0},
      {CServerInstaller::kNetwork, false, "CheckSettings", {"CheckSettings"}, 0},
      {CServerInstaller::kIntranet,
       false,
       "",
       {"CheckSettings", "StopService", "EndRunningPrograms", "StopWebService", "InstallFiles", "CreateWebDirectory",
        "WriteServerConfig", "CreateShortcuts", "CreateAutostart", "WriteServerRegistry", "StartDataHolder",
        "SetPermissions", "StartWebService"},
       1},
      // The web service stopped in step 7 is started again after a failure.
      {CServerInstaller::kIntranet,
       false,
       "InstallFiles",
       {"CheckSettings", "StopService", "EndRunningPrograms", "StopWebService", "InstallFiles", "StartDataHolder",
        "SetPermissions", "StartWebService"},
       0},
      {CServerInstaller::kIntranet,
       false,
       "CheckSettings",
       {"CheckSettings", "StopWebService", "StartDataHolder", "SetPermissions", "StartWebService"},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.edition) + " update " + std::to_string(c.update) + " fails " + c.fails);
    ExpectPrivateMachine(*m_machine);
    ScriptedInstaller installer;
    EndMessageReceiver receiver;
    installer.SetNotifyWindow(&receiver);
    installer.SetInstallFolder(platform::InstallFolder().string() + "/");
    installer.SetServer("dict.example.org");
    installer.SetEdition(c.edition);
    installer.SetUpdate(c.update);
    // Has to come before Run(), which decides about the update steps. It is called for cases
    // without an update as well, to show that finding an old version does not by itself cause its
    // removal.
    installer.FoundPrevious();
    installer.m_fails = c.fails;
    EXPECT_EQ(installer.Run(), c.result);
    EXPECT_THAT(installer.m_ran, ElementsAreArray(c.ran));
    // The end message is posted, not delivered directly, so the receiver's values can be read only
    // after WaitForEnd() has processed the events.
    ASSERT_TRUE(receiver.WaitForEnd(5));
    EXPECT_EQ(receiver.m_wParam, static_cast<std::uintptr_t>(c.result));
    // The receiver starts with 99 in both parameters, so a 0 here was really sent and is not a
    // leftover default.
    EXPECT_EQ(receiver.m_lParam, 0);
    // The failure is looked at first: a failed intranet run has no start target either, although
    // its web service was started again. After a success the intranet opens the address built from
    // SetServer(), and the other editions start the client program.
    const std::string target = c.result == 0 ? ""
                               : c.edition == CServerInstaller::kIntranet
                                   ? "http://dict.example.org/Kelmorad2012/"
                                   : (platform::InstallFolder() / "Client/Kelmorad").string();
    EXPECT_EQ(installer.GetStartTarget(), target);
  }
}

// The update flag alone is not enough: FoundPrevious() is not called, and this test's new machine
// has no record of an old version. No notify window is set either, so Run() must also work without
// a receiver.
TEST_F(SequenceTest, WithoutAFoundPreviousVersionTheUpdateStepsDoNotRun) {
  ExpectPrivateMachine(*m_machine);
  ScriptedInstaller installer;
  installer.SetInstallFolder(platform::InstallFolder().string() + "/");
  installer.SetEdition(CServerInstaller::kWorkstation);
  installer.SetUpdate(true);
  EXPECT_EQ(installer.Run(), 1);
  EXPECT_THAT(installer.m_ran, ::testing::Not(::testing::Contains("RemovePrevious2009")));
}

TEST_F(SequenceTest, AnEmptyInstallFolderFailsAtOnceWithOnlyALogLine) {
  // The log then has no folder: it goes to the current folder.
  const std::filesystem::path work = m_temp.Path() / "work";
  std::filesystem::create_directories(work);
  // The current folder belongs to the whole process. It is put back right after Run() and before
  // the checks, so a failing check cannot leave later tests in a temporary folder.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(work);
  CServerInstaller installer;
  CRecordingInstallerUi ui;
  EndMessageReceiver receiver;
  installer.SetUserInterface(&ui);
  installer.SetNotifyWindow(&receiver);
  EXPECT_EQ(installer.Run(), 0);
  std::filesystem::current_path(before);
  // The comparison is exact: one line, ended by CR LF, with the umlaut as the single byte FC and
  // not as UTF-8. A hex escape in C++ takes in every hex digit that follows; here the "l" ends it.
  EXPECT_EQ(ReadFile(work / "install.log"), "Variablen nicht richtig bef\xFCllt...\r\n");
  EXPECT_TRUE(ui.Messages().empty());
  ASSERT_TRUE(receiver.WaitForEnd(5));
  EXPECT_EQ(receiver.m_wParam, 0u);
  EXPECT_EQ(installer.GetStartTarget(), "");
}

// The problem must be found before the log is opened, because opening the log would already write
// into the refused folder. The message names the path component at fault, which in both cases is
// the parent and not the chosen folder.
TEST_F(SequenceTest, AFolderTheInstallationCannotUseIsRefusedBeforeAnythingIsWrittenThere) {
  const std::filesystem::path base = m_temp.Path() / "targets";
  struct Case {
    const char* name;
    // Run inside the loop, so a case's folders appear just before its check. The expected messages
    // are built earlier, with the table, and need only the path in `base`.
    std::function<std::filesystem::path()> prepare;  // the install folder
    std::string message;
  };
  const Case cases[] = {
      {"others may write it",
       [&] {
         std::filesystem::create_directories(base / "shared/Kelmorad2012");
         // Whoever may write a folder can rename or replace what lies in it, whatever the rights
         // of the entry itself. The sticky bit would limit that to the owners, so the mode is set
         // without it.
         std::filesystem::permissions(base / "shared", std::filesystem::perms::all);  // 0777, no sticky bit
         return base / "shared/Kelmorad2012";
       },
       "Das Installationsverzeichnis " + (base / "shared").string() +
           " kann von anderen Benutzern ver\xE4ndert werden. Bitte w\xE4hlen Sie ein Verzeichnis, in das nur "
           "Administratoren schreiben d\xFCrfen."},
      {"it lies below a file",
       [&] {
         WriteFile(base / "file", "x");
         return base / "file/Kelmorad2012";
       },
       "Das Installationsverzeichnis kann nicht angelegt werden: " + (base / "file").string() +
           " ist eine Datei. Bitte w\xE4hlen Sie ein anderes Verzeichnis."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path folder = c.prepare();
    CServerInstaller installer;
    CRecordingInstallerUi ui;
    installer.SetUserInterface(&ui);
    installer.SetInstallFolder(folder.string());
    // The text is asked for directly first; CheckSettings() must then show the same text, in
    // exactly one message.
    EXPECT_EQ(installer.InstallFolderProblemText(folder.string()), c.message);
    EXPECT_EQ(installer.CheckSettings(), 0);
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].text, c.message);
    // Not even the log went there.
    EXPECT_EQ(installer.GetPath(), "");
    // symlink_status does not follow links, so even a dangling link named install.log would count
    // as existing. With the error code given, the path below a plain file cannot throw.
    std::error_code ec;
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(folder / "install.log", ec)));
  }
  // Once the folder is fit, the check passes and the log starts there.
  std::filesystem::permissions(base / "shared", std::filesystem::perms::owner_all);
  CServerInstaller installer;
  installer.SetInstallFolder((base / "shared/Kelmorad2012").string());
  EXPECT_EQ(installer.CheckSettings(), 1);
  EXPECT_EQ(ReadFile(base / "shared/Kelmorad2012/install.log"), "Variablen richtig bef\xFCllt...\r\n");
}

TEST_F(SequenceTest, AFolderThisProcessCannotWriteIsRefused) {
  // As an ordinary user, below a folder of root's: the check runs in a child
  // process that has given up root.
  const std::filesystem::path target = m_temp.Path() / "roots/Kelmorad2012";
  std::filesystem::create_directories(target.parent_path());
  // Together 0755: others may enter and list the folder but not create anything in it.
  std::filesystem::permissions(target.parent_path(), std::filesystem::perms::owner_all |
                                                         std::filesystem::perms::group_read |
                                                         std::filesystem::perms::group_exec |
                                                         std::filesystem::perms::others_read |
                                                         std::filesystem::perms::others_exec);
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give it up";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child leaves through _exit in every branch, so it neither runs the fixture's destructors,
  // which would act on the parent's temporary folder, nor goes on with the remaining tests. Its
  // exit code carries the answer: 0 as expected, 1 another answer, 100 root could not be given up.
  if (child == 0) {
    // The group goes first: after setuid the process is no longer root and may not change its
    // group any more.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(100);
    std::string offending;
    int error = 0;
    const installer_paths::FolderProblem problem =
        installer_paths::InstallFolderProblem(target.string(), offending, error);
    ::_exit(problem == installer_paths::FolderProblem::kNotWritable && offending == target.parent_path().string() &&
                    error == EACCES
                ? 0
                : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // WEXITSTATUS has a meaning only for a child that ended by itself, so a child killed by a signal
  // stops the test here.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // Root may write there.
  std::string offending;
  int error = 0;
  EXPECT_EQ(installer_paths::InstallFolderProblem(target.string(), offending, error),
            installer_paths::FolderProblem::kNone);
}

// The check still passes: a log that cannot be written does not refuse the folder, but the link's
// target must keep its content.
TEST_F(SequenceTest, ALinkInTheLogsPlaceIsNotFollowed) {
  const std::filesystem::path folder = m_temp.Path() / "Kelmorad2012";
  const std::filesystem::path victim = m_temp.Path() / "victim.txt";
  WriteFile(victim, "precious");
  std::filesystem::create_directories(folder);
  std::filesystem::create_symlink(victim, folder / "install.log");
  CServerInstaller installer;
  installer.SetInstallFolder(folder.string());
  EXPECT_EQ(installer.CheckSettings(), 1);
  EXPECT_EQ(ReadFile(victim), "precious");
}

TEST_F(SequenceTest, ALinkInTheLogsPlaceIsToldInTheEventLog) {
  const std::filesystem::path folder = platform::InstallFolder();
  const std::filesystem::path victim = m_temp.Path() / "victim.txt";
  WriteFile(victim, "precious");
  std::filesystem::create_directories(folder);
  std::filesystem::create_symlink(victim, folder / "install.log");
  // CheckSettings() is scripted here, so the link is met when Run() writes its own log lines.
  ScriptedInstaller installer;
  EndMessageReceiver receiver;
  installer.SetNotifyWindow(&receiver);
  installer.SetInstallFolder(folder.string());
  installer.SetEdition(CServerInstaller::kNetwork);
  installer.m_fails = "InstallFiles";  // the failed run's lines go to the log
  ::testing::internal::CaptureStderr();
  // Standard error is captured around this call alone, because the event log's entries are read
  // from there.
  EXPECT_EQ(installer.Run(), 0);
  const std::string events = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(ReadFile(victim), "precious");
  // Lines that could not be written are counted, not silently dropped, and the run still ends with
  // its message.
  EXPECT_GT(installer.GetLostLines(), 0u);
  EXPECT_THAT(events, ::testing::HasSubstr("KelmoradNWEPSetup"));
  EXPECT_THAT(events, ::testing::HasSubstr("install.log was not written: " + (folder / "install.log").string() +
                                           " is a link or something else that is no file"));
  ASSERT_TRUE(receiver.WaitForEnd(5));
}

// The progress of a whole workstation run: +20 for the client setup, +4 for
// each dictionary and selection file but the base forms, +4 for the help,
// +5 each for the configuration, the autostart and the registry.
TEST(ProgressTest, AWorkstationRunEndsAt84) {
  EnsureApp();
  TempFolder temp("progress");
  IsolatedMachine machine(temp.Path());
  ExpectPrivateMachine(machine);
  CServerInstaller installer;
  CRecordingInstallerUi ui;
  RecordingProgramControl programs;
  installer.SetUserInterface(&ui);
  installer.SetProgramControl(&programs);
  installer.SetSettings(FastSettings());
  installer.SetInstallFolder(platform::InstallFolder().string());
  installer.SetMediaFolder(TestMedium().string());
  CInstallationData data;
  std::string error;
  ASSERT_TRUE(data.Load(TestMedium().string(), error)) << error;
  // Chosen on the loaded data, before ApplyTo() hands it to the installer.
  data.m_edition = CServerInstaller::kWorkstation;
  data.ApplyTo(installer);
  ASSERT_EQ(installer.Run(), 1);
  // The run starts at 1. The client setup brings 20, the help 4 and the three steps of 5 bring 15,
  // which makes 40; the remaining 44 are eleven files at 4 each. A change to the fixture medium's
  // files therefore changes this number.
  EXPECT_EQ(installer.GetProgress(), 84);
  // Stops the test when nothing was shown, since back() and front() need a non-empty list.
  ASSERT_FALSE(ui.Positions().empty());
  EXPECT_EQ(ui.Positions().back(), 84);
  // The bar moves as soon as the client setup starts, and only forward.
  const std::vector<int> positions = ui.Positions();
  EXPECT_EQ(positions.front(), 3);
  EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end())) << ::testing::PrintToString(positions);
  // The start at 1 plus the client setup's 20.
  EXPECT_THAT(positions, ::testing::Contains(21));
}

// A client setup that takes its time: the bar moves at once and with every
// wait cycle while it runs, stays short of the step's end, and ends the step
// at +20.
class SlowClientSetup : public CServerInstaller {
 public:
  // Starts no program and does not wait: it calls onCycle m_cycles times in a row and reports exit
  // code 0. So 120 cycles, a minute of real waiting, pass at once.
  int RunAndWait(const std::string&, const std::vector<std::string>&, int,
                 const std::function<void()>& onCycle) override {
    for (int cycle = 0; cycle < m_cycles; ++cycle) onCycle();
    return 0;
  }
  int m_cycles = 0;
};

TEST(ProgressTest, TheBarMovesWhileTheClientSetupRuns) {
  EnsureApp();
  TempFolder temp("progress-client");
  IsolatedMachine machine(temp.Path());
  struct Case {
    int cycles;  // of 500 ms
    std::vector<int> positions;
  };
  // The bar goes to 3 at the start and to 21 at the end, even without a wait cycle. Each cycle
  // adds one, so five cycles give 4 to 8. It stops at 19, which the sixteenth cycle reaches; the
  // other 104 of the 120 add no further position.
  const Case cases[] = {
      {0, {3, 21}},
      {5, {3, 4, 5, 6, 7, 8, 21}},
      {120, {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 21}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cycles);
    SlowClientSetup installer;
    CRecordingInstallerUi ui;
    installer.SetUserInterface(&ui);
    installer.SetInstallFolder(platform::InstallFolder().string());
    // Only stands in the client setup's place; RunAndWait() above does not execute it.
    WriteFile(platform::InstallFolder() / "Server/ClientDeploy", "#!/bin/sh\n", 0755);
    installer.m_cycles = c.cycles;
    // Sets the start from which 21 is reached. The interface is already attached, so this position
    // is recorded too, and the erase below relies on that entry being there.
    installer.SetProgress(1, 0);
    EXPECT_EQ(installer.RunClientDeploy(), 1);
    std::vector<int> positions = ui.Positions();
    positions.erase(positions.begin());  // the start
    EXPECT_EQ(positions, c.positions);
  }
}

}  // namespace
}  // namespace setup_test
