// The server uninstaller's steps on a private machine: what the records name
// goes and nothing else, the guards against records that lead out of the
// installation, the web directory, the service, the client uninstaller, the
// progress, the messages and the exit codes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "platform/fs/Locations.h"
#include "platform/instance/SingleInstance.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "setup/client/uninstall/Uninstaller.h"
#include "setup/client/uninstall/UninstallStrings.h"
#include "setup/client/uninstall/tests/uninstall_support.h"
#include "setup/common/RegistryValues.h"
#include "setup/common/WebServerStandIn.h"

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace uninstall_test {
namespace {

// Spelled out instead of taken from CUninstaller::kProductKey, so a change of the key in the
// program makes these tests fail. The subkeys below it hold one value per installed item: the
// value's name is a label and its data is the full path.
constexpr const char* kServerKey = "Software\\Dravelmonsen\\Kelmorad\\2012\\Server";
const std::string kFiles = std::string(kServerKey) + "\\InstalledFiles";
const std::string kHelp = std::string(kServerKey) + "\\HelpInstalledFiles";
const std::string kLinks = std::string(kServerKey) + "\\Shortcuts";

// Base of the tests that run whole uninstalls. Window and program control are always recorders, so
// no test shows a message box or ends a process; the service manager is replaced only by the tests
// that look at its calls.
class UninstallerTest : public MachineTest {
 protected:
  void SetUp() override {
    // Has to come first: the lines after it write to the registry, which is private only from here
    // on.
    MachineTest::SetUp();
    RegisterUninstallStrings();
    NewUninstaller();
    // Can follow the creation of the uninstaller, because the value is read in RunSteps and not in
    // the constructor.
    Record(kServerKey, "RootDir", Install().string());
  }

  // A fresh uninstaller (and recorders) on the same machine.
  void NewUninstaller() {
    // The recorders are emptied by assignment and keep their addresses, which are handed to the
    // new uninstaller below.
    m_ui = RecordingUi();
    m_programs = RecordingPrograms();
    m_owned = std::make_unique<CUninstaller>();
    m_owned->SetUserInterface(&m_ui);
    m_owned->SetProgramControl(&m_programs);
    m_owned->SetSettings(FastSettings());
  }

  // A small installation: programs, help, the uninstaller itself, the log,
  // a menu group with two shortcuts and an autostart entry.
  void InstallSmallServer() {
    Record(kFiles, "NWServer", Put(Install() / "Server/DictHost"));
    Record(kFiles, "ServerXML", Put(Install() / "Server/DictHost.xml"));
    // The uninstaller is itself a recorded file, which is why a run has to treat its own program
    // specially.
    Record(kFiles, "Uninstall", Put(Install() / "Server/Uninstall"));
    Record(kFiles, "LogFile", Put(Install() / "install.log"));
    Record(kHelp, "Zip0", Put(Install() / "Help/Server/Index.htm"));
    const fs::path group = platform::AllUsersApplicationsFolder() / "KELMORAD 2012 Netzwerk";
    Record(kLinks, "Uninstall", Put(group / "Deinstallieren.desktop"));
    Record(kLinks, "ServerHelp", Put(group / "Server/Hilfe zur Serverapplikation.desktop"));
    Record(kLinks, "Autostart", Put(platform::AllUsersAutostartFolder() / "KELMORAD 2012 Administration.desktop"));
  }

  // Follows the program's order of steps and summary but leaves out the opening question, which
  // has a test of its own. With silent set to false, a test must expect messages in m_ui.
  void Run(bool silent = true) {
    U().SetSilent(silent);
    U().RunSteps();
    U().ShowSummary();
  }

  RecordingUi m_ui;
  RecordingPrograms m_programs;
  std::unique_ptr<CUninstaller> m_owned;  // a new one per SetUp
  CUninstaller& U() { return *m_owned; }
};

// The plain successful run: everything recorded goes, down to the key tree, while a file without a
// record survives together with the folder that holds it.
TEST_F(UninstallerTest, RemovesWhatIsRecordedAndKeepsTheUsersFile) {
  InstallSmallServer();
  const std::string own = (Install() / "Server/Uninstall").string();
  // Put into the install folder without a record, so it stands for something the user saved there.
  const std::string users = Put(Install() / "Notizen.txt", "mine");
  Run();

  // A folder that stays because of the user's file is no error.
  EXPECT_EQ(U().GetExitCode(), CUninstallFrame::kExitSuccess)
      << ::testing::PrintToString(U().GetErrors());
  for (const char* gone : {"Server", "Help", "install.log"}) EXPECT_FALSE(fs::exists(Install() / gone)) << gone;
  EXPECT_FALSE(fs::exists(platform::AllUsersApplicationsFolder() / "KELMORAD 2012 Netzwerk"));
  EXPECT_FALSE(fs::exists(platform::AllUsersAutostartFolder() / "KELMORAD 2012 Administration.desktop"));
  // The menu and autostart folders themselves stay, even when empty.
  EXPECT_TRUE(fs::is_directory(platform::AllUsersApplicationsFolder()));
  EXPECT_TRUE(fs::is_directory(platform::AllUsersAutostartFolder()));
  // The user's file and its folder stay, and the log says why.
  EXPECT_EQ(setup_test::ReadFile(users), "mine");
  EXPECT_TRUE(Logged(U(), "Verzeichnis bleibt"));
  EXPECT_TRUE(Logged(U(), "Notizen.txt"));
  // The key tree is gone; the self-deletion is a record, not a command.
  EXPECT_FALSE(KeyExists(platform::HKEY_LOCAL_MACHINE, kServerKey));
  // The value under the run-once key names the uninstaller's own file, although the file is
  // already gone here.
  EXPECT_EQ(ReadRegistryText(platform::HKEY_LOCAL_MACHINE, CUninstallFrame::kRunOnceKey, "KelmoradUninstall"), own);
  EXPECT_FALSE(fs::exists(own));
  EXPECT_TRUE(m_ui.m_messages.empty());
  EXPECT_THAT(m_programs.m_quitTitles, ElementsAre("Kelmorad 2012"));
  EXPECT_THAT(m_programs.m_ended, Contains("DictHost.exe"));
}

// Empty folders without a record, such as Intranet/Data/logs, do not keep the install folder
// alive; it takes a file to do that, as the test before shows.
TEST_F(UninstallerTest, AnEmptiedInstallFolderGoesWithTheFoldersTheSetupMade) {
  InstallSmallServer();
  fs::create_directories(Install() / "Intranet/Data/logs");
  Run();
  EXPECT_FALSE(fs::exists(Install()));
  EXPECT_EQ(U().GetExitCode(), CUninstallFrame::kExitSuccess);
}

// Records that must not lead the deletion anywhere but the installation.
struct GuardCase {
  // Shown by SCOPED_TRACE, so a failure in the shared loop tells which case it belongs to.
  const char* name;
  // Makes the record's file (or link) and returns the recorded path; `outside`
  // is a file outside the allowed folders that must survive.
  std::function<std::string(const fs::path& install, const fs::path& outside)> record;
  // True when the record must be rejected: it is logged, counts as an error and stays in the
  // registry. False when the recorded item itself must go.
  bool refused;
};

// Each case puts one record under InstalledFiles on a fresh machine and runs the uninstaller.
// Whatever the record says, the file at `outside` must keep its content.
TEST_F(UninstallerTest, GuardsAgainstRecordsLeadingOutOfTheInstallation) {
  const GuardCase cases[] = {
      {"outside the installation", [](const fs::path&, const fs::path& outside) { return outside.string(); }, true},
      {"through a link planted in a recorded folder",
       [](const fs::path& install, const fs::path& outside) {
         fs::create_directories(install / "Server");
         // The recorded path reads as one below Server, yet its file lies in the folder the link
         // points to. Comparing path text alone would accept it.
         fs::create_directory_symlink(outside.parent_path(), install / "Server/link");
         return (install / "Server/link" / outside.filename()).string();
       },
       true},
      {"with a .. part",
       [](const fs::path& install, const fs::path& outside) {
         fs::create_directories(install / "Server");
         // Three ".." after Server end two levels above the install folder, the point from which
         // the relative path is taken. With /opt/K, both /opt/K/Server/../../.. and /opt/K/../..
         // are the root, so the path really reaches `outside`.
         return (install / "Server/../../.." / fs::relative(outside, install / "../..")).string();
       },
       true},
      {"relative", [](const fs::path&, const fs::path& outside) { return outside.filename().string(); }, true},
      {"a menu folder file that is no shortcut",
       [](const fs::path&, const fs::path&) {
         // Shortcuts may be deleted in the menu folder, so the place alone is allowed; the file is
         // refused because it is no shortcut.
         const fs::path file = platform::AllUsersApplicationsFolder() / "mimeinfo.cache";
         setup_test::WriteFile(file, "keep");
         return file.string();
       },
       true},
      {"a recorded link: the link goes, not what it names",
       [](const fs::path& install, const fs::path& outside) {
         fs::create_directories(install / "Server");
         // Here the last part of the path is the link. Deleting it leaves its target alone, so the
         // record is accepted.
         fs::create_symlink(outside, install / "Server/evil");
         return (install / "Server/evil").string();
       },
       false},
  };
  for (const GuardCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Gives every case its own machine, so that records and files left by a refused case cannot
    // influence the next. The last SetUp is matched by the TearDown that googletest calls.
    TearDown();
    SetUp();
    const fs::path outside = Root() / "home/secret/data.txt";
    Put(outside, "precious");
    const std::string recorded = c.record(Install(), outside);
    Record(kFiles, "Bad", recorded);
    Run();
    EXPECT_EQ(setup_test::ReadFile(outside), "precious");
    // The log line carries the path exactly as it was recorded, ".." and links included.
    EXPECT_EQ(Logged(U(), "Abgelehnt: " + recorded), c.refused);
    EXPECT_EQ(U().GetExitCode(), c.refused ? CUninstallFrame::kExitErrors : CUninstallFrame::kExitSuccess);
    if (c.refused) {
      EXPECT_THAT(U().GetErrors(), Contains(recorded + " konnte nicht entfernt werden!"));
    }
    // A refused record stays recorded (with the install folder); the rest of
    // the key goes.
    EXPECT_EQ(KeyExists(platform::HKEY_LOCAL_MACHINE, kFiles), c.refused);
    if (c.refused) {
      EXPECT_EQ(ReadRegistryText(platform::HKEY_LOCAL_MACHINE, kFiles, "Bad"), recorded);
      EXPECT_TRUE(ReadRegistryText(platform::HKEY_LOCAL_MACHINE, kServerKey, "RootDir").has_value());
    }
    // A refused record's own file (or link) is left as it was.
    std::error_code ec;
    // A relative record is skipped, as it would be looked up in the test's own working folder.
    if (c.refused && recorded.front() == '/') {
      // The path is normalised first, because "Server/.." no longer resolves once the Server
      // folder has been removed. symlink_status looks at a final link itself and not at its
      // target.
      EXPECT_TRUE(fs::exists(fs::symlink_status(fs::path(recorded).lexically_normal(), ec))) << recorded;
    } else if (!c.refused) {
      // With a plain exists, a link whose target is missing would pass as deleted.
      EXPECT_FALSE(fs::exists(fs::symlink_status(recorded, ec))) << recorded;
    }
  }
}

// Exit codes and log lines of the failures.
struct FailureCase {
  const char* name;
  // Prepares the fault on a fresh machine before the run. It receives the base type because
  // FailureTest is declared further down.
  std::function<void(UninstallerTest&)> arrange;
  int exitCode;
  const char* logged;
};

// The using lines make the protected helpers public, so the lambdas in the case table can call
// them through a FailureTest reference. Their static_cast holds because the loop passes the
// running FailureTest itself.
class FailureTest : public UninstallerTest {
 public:
  using UninstallerTest::Install;
  using UninstallerTest::Put;
  using UninstallerTest::Record;
  using UninstallerTest::Root;
  // Held by the test in place of DictHost: while it exists, the uninstaller takes the server for
  // running.
  std::unique_ptr<platform::SingleInstanceLock> m_server;
};

// Ties each cause to its exit code and to a piece of its log line. A missing key of records is
// normal and ends in success; a rejected path, a running server or an unusable RootDir ends in
// errors.
TEST_F(FailureTest, ExitCodesAndLogLines) {
  const FailureCase cases[] = {
      {"a recorded path outside the allowed folders",
       [](UninstallerTest& t) {
         auto& f = static_cast<FailureTest&>(t);
         // This etc/passwd lies below the private root, not on the real system.
         f.Record(kFiles, "Passwd", f.Put(f.Root() / "etc/passwd"));
       },
       CUninstallFrame::kExitErrors, "Abgelehnt:"},
      {"a server that does not stop",
       [](UninstallerTest& t) {
         auto& f = static_cast<FailureTest&>(t);
         f.m_server = std::make_unique<platform::SingleInstanceLock>(CUninstaller::kServerInstanceName);
       },
       CUninstallFrame::kExitErrors, "Serverprogramm konnte nicht beendet werden"},
      {"a missing record key (no help was installed)", [](UninstallerTest&) {}, CUninstallFrame::kExitSuccess,
       "Keine Eintr\xE4ge unter HKLM\\Software\\Dravelmonsen\\Kelmorad\\2012\\Server\\HelpInstalledFiles"},
      {"a missing RootDir",
       [](UninstallerTest& t) {
         auto& f = static_cast<FailureTest&>(t);
         platform::RegistryKey key;
         ASSERT_EQ(platform::RegistryKey::Open(platform::HKEY_LOCAL_MACHINE, kServerKey, key),
                   platform::RegResult::Ok);
         // SetUp records RootDir for every case, so this one has to take it away again.
         key.DeleteValue("RootDir");
         f.Record(kFiles, "NWServer", f.Put(f.Install() / "Server/DictHost"));
       },
       CUninstallFrame::kExitErrors, "RootDir fehlt"},
      {"a RootDir of \"/\"",
       [](UninstallerTest& t) {
         auto& f = static_cast<FailureTest&>(t);
         // With "/" as the install folder every path would count as inside the installation, so
         // the value must be rejected as a whole.
         f.Record(kServerKey, "RootDir", "/");
         f.Record(kFiles, "NWServer", f.Put(f.Install() / "Server/DictHost"));
       },
       CUninstallFrame::kExitErrors, "RootDir / abgelehnt"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    m_server.reset();
    c.arrange(*this);
    Run();
    EXPECT_EQ(U().GetExitCode(), c.exitCode) << ::testing::PrintToString(U().GetErrors());
    EXPECT_TRUE(Logged(U(), c.logged)) << ::testing::PrintToString(U().GetLogLines());
    EXPECT_TRUE(m_ui.m_messages.empty());  // silent
    // Released before the next case replaces the machine, and so that its run does not find a
    // server still running.
    m_server.reset();
  }
}

// Files are held against the install folder and need a known root; shortcuts are held against the
// system's menu folders. So losing RootDir protects the first and does not stop the second.
TEST_F(UninstallerTest, WithoutRootDirNothingBelowTheInstallFolderIsDeletedButShortcutsGo) {
  platform::RegistryKey key;
  ASSERT_EQ(platform::RegistryKey::Open(platform::HKEY_LOCAL_MACHINE, kServerKey, key), platform::RegResult::Ok);
  InstallSmallServer();
  key.DeleteValue("RootDir");
  Run();
  EXPECT_TRUE(fs::exists(Install() / "Server/DictHost"));
  EXPECT_FALSE(fs::exists(platform::AllUsersApplicationsFolder() / "KELMORAD 2012 Netzwerk"));
}

// A shortcut file that starts `program`.
std::string DesktopEntryStarting(const fs::path& program) {
  // Replaces the one-letter content that Put writes by default, where a test needs a menu entry
  // that really starts the uninstaller.
  return "[Desktop Entry]\nType=Application\nName=Deinstallieren\nExec=pkexec " + program.string() + "\n";
}

// Covers a run that fails in part and the run that completes it. Between the two, the registry
// must hold just what is still on disk, and the means to start the uninstaller again must survive.
TEST_F(UninstallerTest, AFileThatCannotGoKeepsItsRecordAndTheUninstallerUntilARunRemovesIt) {
  InstallSmallServer();
  const fs::path own = Install() / "Server/Uninstall";
  const fs::path link = platform::AllUsersApplicationsFolder() / "KELMORAD 2012 Netzwerk/Deinstallieren.desktop";
  Put(link, DesktopEntryStarting(own));
  const fs::path action = platform::PolkitActionsFolder() / "com.dravelmonsen.kelmorad2012.uninstall.policy";
  // Recorded among the shortcuts. The policy belongs to starting the uninstaller through pkexec,
  // so it has to stay as long as the menu entry does.
  Record(kLinks, "UninstallPolicy", Put(action, "<policyconfig/>"));
  // A folder where the recorded file was: it cannot be deleted as a file.
  const fs::path blocked = Install() / "Server/Kelmorad2012DE.TRN";
  Put(blocked / "inside.txt");
  Record(kFiles, "DE.TRN", blocked.string());
  Run();

  EXPECT_EQ(U().GetExitCode(), CUninstallFrame::kExitErrors);
  // Exactly one error: the uninstaller, its menu entry and its policy were kept on purpose and are
  // not reported.
  EXPECT_THAT(U().GetErrors(), ElementsAre(blocked.string() + " konnte nicht entfernt werden!"));
  // What went is no longer recorded; what stayed is, with the install folder,
  // and the uninstaller stays with its menu entry to be run again.
  EXPECT_FALSE(fs::exists(Install() / "Server/DictHost"));
  EXPECT_FALSE(fs::exists(Install() / "Help"));
  EXPECT_TRUE(fs::exists(own));
  EXPECT_TRUE(fs::exists(link));
  EXPECT_FALSE(fs::exists(platform::AllUsersAutostartFolder() / "KELMORAD 2012 Administration.desktop"));
  EXPECT_EQ(ReadRegistryText(platform::HKEY_LOCAL_MACHINE, kServerKey, "RootDir"), Install().string());
  EXPECT_EQ(ReadRegistryText(platform::HKEY_LOCAL_MACHINE, kFiles, "DE.TRN"), blocked.string());
  EXPECT_EQ(ReadRegistryText(platform::HKEY_LOCAL_MACHINE, kFiles, "Uninstall"), own.string());
  EXPECT_FALSE(ReadRegistryText(platform::HKEY_LOCAL_MACHINE, kFiles, "NWServer").has_value());
  // The help files all went, so their key went too and is not left behind empty.
  EXPECT_FALSE(KeyExists(platform::HKEY_LOCAL_MACHINE, kHelp));
  EXPECT_EQ(ReadRegistryText(platform::HKEY_LOCAL_MACHINE, kLinks, "Uninstall"), link.string());
  EXPECT_TRUE(fs::exists(action));
  EXPECT_EQ(ReadRegistryText(platform::HKEY_LOCAL_MACHINE, kLinks, "UninstallPolicy"), action.string());
  EXPECT_FALSE(ReadRegistryText(platform::HKEY_LOCAL_MACHINE, kLinks, "ServerHelp").has_value());
  // No self-deletion may be recorded while the uninstaller is still needed.
  EXPECT_FALSE(ReadRegistryText(platform::HKEY_LOCAL_MACHINE, CUninstallFrame::kRunOnceKey, "KelmoradUninstall"));

  // The cause gone, the next run finishes.
  fs::remove_all(blocked);
  // Puts a plain file where the folder was, so the record that failed now names something that can
  // be deleted.
  Put(blocked);
  // A new object has none of the first run's errors or folders in memory. The second run therefore
  // succeeds from the registry's records alone, as a real restart would.
  NewUninstaller();
  Run();
  EXPECT_EQ(U().GetExitCode(), CUninstallFrame::kExitSuccess) << ::testing::PrintToString(U().GetErrors());
  EXPECT_FALSE(KeyExists(platform::HKEY_LOCAL_MACHINE, kServerKey));
  EXPECT_FALSE(fs::exists(Install()));
  EXPECT_FALSE(fs::exists(link));
  EXPECT_FALSE(fs::exists(action));
}

// Shows when the program's own location may stand in for a missing RootDir: only if it matches the
// recorded uninstaller. The first half runs from elsewhere and deletes no server file, the second
// runs from the recorded place and removes everything.
TEST_F(UninstallerTest, WithoutRootDirTheFolderOfTheRecordedUninstallerIsTheInstallFolder) {
  InstallSmallServer();
  platform::RegistryKey key;
  ASSERT_EQ(platform::RegistryKey::Open(platform::HKEY_LOCAL_MACHINE, kServerKey, key), platform::RegResult::Ok);
  key.DeleteValue("RootDir");
  // Another program file is no reason to take its folder.
  U().SetOwnProgramFile(Put(Root() / "usr/bin/Uninstall"));
  Run();
  EXPECT_TRUE(fs::exists(Install() / "Server/DictHost"));
  EXPECT_EQ(U().GetExitCode(), CUninstallFrame::kExitErrors);

  // The second half needs a new machine, because the first has already removed the shortcuts and
  // ended with errors.
  TearDown();
  SetUp();
  InstallSmallServer();
  // The handle from the first half belongs to the old machine's registry, so the key is opened
  // again.
  ASSERT_EQ(platform::RegistryKey::Open(platform::HKEY_LOCAL_MACHINE, kServerKey, key), platform::RegResult::Ok);
  key.DeleteValue("RootDir");
  // Cutting Server/Uninstall from the end of this path leaves the install folder:
  // /opt/K/Server/Uninstall gives /opt/K/.
  U().SetOwnProgramFile(Install() / "Server/Uninstall");
  Run();
  EXPECT_EQ(U().GetExitCode(), CUninstallFrame::kExitSuccess) << ::testing::PrintToString(U().GetErrors());
  EXPECT_FALSE(fs::exists(Install()));
  EXPECT_FALSE(KeyExists(platform::HKEY_LOCAL_MACHINE, kServerKey));
}

// Record i of 10 sets the bar to 20 + 20*i/10, so i = 3 gives 26 and the last, i = 9, gives 38.
TEST_F(UninstallerTest, TenRecordsMoveTheBarFrom25Through20To38) {
  for (int i = 0; i < 10; ++i) Record(kFiles, "F" + std::to_string(i), Put(Install() / ("f" + std::to_string(i))));
  Run();
  const auto start = std::find(m_ui.m_status.begin(), m_ui.m_status.end(), "L\xF6sche die installierten Dateien...");
  ASSERT_NE(start, m_ui.m_status.end());
  // The positions after the step's text: 25, then one per record, then the help's 40.
  const auto at = std::find(m_ui.m_progress.begin(), m_ui.m_progress.end(), 25);
  ASSERT_NE(at, m_ui.m_progress.end());
  // Twelve values: the step's start, ten records and the first position of the help step.
  EXPECT_EQ(std::vector<int>(at, at + 12), (std::vector<int>{25, 20, 22, 24, 26, 28, 30, 32, 34, 36, 38, 40}));
}

// Confirm has to report No without doing anything itself. When silent, it answers yes and asks
// nothing.
TEST_F(UninstallerTest, TheUsersAnswerNoEndsBeforeAnything) {
  InstallSmallServer();
  m_ui.m_answers = {platform::IDNO};
  U().SetSilent(false);
  EXPECT_FALSE(U().Confirm());
  ASSERT_EQ(m_ui.m_messages.size(), 1u);
  EXPECT_EQ(m_ui.m_messages[0].caption, "KELMORAD 2012 entfernen?");
  EXPECT_EQ(m_ui.m_messages[0].type, platform::MB_YESNO | platform::MB_ICONQUESTION);
  U().SetSilent(true);
  EXPECT_TRUE(U().Confirm());
  // Still one message, so the silent call did not open a box.
  EXPECT_EQ(m_ui.m_messages.size(), 1u);
}

// The errors are collected during the run and shown in a single box at the end, with one line for
// each below the heading.
TEST_F(UninstallerTest, ErrorsAreShownAtTheEndUnlessSilent) {
  Record(kFiles, "Outside", Put(Root() / "srv/other.txt"));
  Run(false);
  ASSERT_EQ(m_ui.m_messages.size(), 1u);
  EXPECT_EQ(m_ui.m_messages[0].caption, "Entfernen abgeschlossen");
  EXPECT_THAT(m_ui.m_messages[0].text,
              HasSubstr("Folgende Fehler sind aufgetreten:\n\n" + (Root() / "srv/other.txt").string() +
                        " konnte nicht entfernt werden!\n"));
}

// The recorder lets the service stop and no one holds the server's lock, so RemoveService gets as
// far as the wrapper.
TEST_F(UninstallerTest, ServerThatStopsLosesItsServiceThroughTheWrapper) {
  const fs::path log = Root() / "wrapper.log";
  // The script stands in for the wrapper and appends its arguments to a log. It has no .exe
  // ending, although the step asks for KelmoradService2012.exe.
  setup_test::WriteScript(Install() / "Server/KelmoradService2012", "echo \"$@\" >> '" + log.string() + "'\n");
  RecordingServices services;
  U().SetServiceManager(&services);
  Run();
  // As the script appends, a second call would add a second line; this also proves that the
  // wrapper ran once.
  EXPECT_EQ(setup_test::ReadFile(log), "-u\n");
  EXPECT_THAT(services.m_calls, Contains("stop KelmoradService2012"));
}

TEST_F(UninstallerTest, ServerThatKeepsRunningIsToldAndKeepsItsService) {
  const fs::path log = Root() / "wrapper.log";
  setup_test::WriteScript(Install() / "Server/KelmoradService2012", "echo \"$@\" >> '" + log.string() + "'\n");
  // Lives until the end of the test, so the server seems to run through all the checks.
  platform::SingleInstanceLock server(CUninstaller::kServerInstanceName);
  ASSERT_TRUE(server.Acquired());
  Run(false);
  // No log means that the wrapper was never started and the service is still installed.
  EXPECT_FALSE(fs::exists(log));
  // Not limited to one message, since the summary at the end of a failed run may add another. The
  // server's message comes first.
  ASSERT_FALSE(m_ui.m_messages.empty());
  EXPECT_EQ(m_ui.m_messages[0].text, "Das KELMORAD 2012 Serverprogramm konnte nicht beendet werden.");
  EXPECT_EQ(m_ui.m_messages[0].caption, "Laufende Anwendung");
  EXPECT_EQ(m_ui.m_messages[0].type, platform::MB_OK | platform::MB_ICONWARNING);
  EXPECT_EQ(U().GetExitCode(), CUninstallFrame::kExitErrors);
}

TEST_F(UninstallerTest, RunsTheInstalledClientUninstallerSilently) {
  const fs::path log = Root() / "client.log";
  setup_test::WriteScript(Install() / "Client/ClientRemoval", "echo \"$@\" >> '" + log.string() + "'\n");
  Run();
  // The exact text matters: "-silent" without its number, or any further argument, would fail
  // here.
  EXPECT_EQ(setup_test::ReadFile(log), "-silent 1\n");
}

TEST_F(UninstallerTest, WithoutAVirtualDirectoryTheWebServiceIsLeftAlone) {
  RecordingServices services;
  U().SetServiceManager(&services);
  Run();
  // Looks for the web service alone, because the server's own service is stopped in every run and
  // the list is not empty.
  EXPECT_THAT(services.m_calls, ::testing::Not(Contains("stop w3svc")));
  EXPECT_THAT(services.m_calls, ::testing::Not(Contains("start w3svc")));
}

// Follows a recorded directory through the whole web step: directory, pool, record and files must
// go, with the web service stopped meanwhile.
TEST_F(UninstallerTest, RemovesTheRecordedVirtualDirectoryAndTheWebFiles) {
  CWebServerStandIn web;
  ASSERT_FALSE(web.ListSites().empty());
  ASSERT_TRUE(web.CreateAppPool("KelmoradIntranet2012"));
  std::string error;
  ASSERT_TRUE(web.CreateVirtualDirectory(1, "Kelmorad2012", (Install() / "Intranet/Web").string(),
                                         "KelmoradIntranet2012", error));
  // No WebServer number is recorded, so DeleteVirtualDirectory falls back to site 1, where the
  // directory was created above.
  Record("Software\\ZQV\\Server\\VDir", "Name", "Kelmorad2012");
  WriteText(platform::HKEY_LOCAL_MACHINE, "Software\\ZQV\\Server\\VDir", "Path", (Install() / "Intranet/Web").string());
  // Two levels below Intranet, so the emptied parent folders have to go with the page.
  const std::string page = Put(Install() / "Intranet/Web/extra/page.htm");
  Record(std::string(kServerKey) + "\\WebInstalledFiles", "Page", page);
  RecordingServices services;
  U().SetServiceManager(&services);
  Run();
  EXPECT_FALSE(web.GetVirtualDirectory(1, "Kelmorad2012").has_value());
  EXPECT_FALSE(web.AppPoolExists("KelmoradIntranet2012"));
  EXPECT_FALSE(KeyExists(platform::HKEY_LOCAL_MACHINE, "Software\\ZQV\\Server\\VDir"));
  EXPECT_FALSE(fs::exists(page));
  EXPECT_FALSE(fs::exists(Install() / "Intranet"));
  // Stopped before, started after.
  const auto stop = std::find(services.m_calls.begin(), services.m_calls.end(), "stop w3svc");
  ASSERT_NE(stop, services.m_calls.end());
  // Searching from the stop onwards proves the order; a start that came earlier would not be
  // found.
  EXPECT_NE(std::find(stop, services.m_calls.end(), "start w3svc"), services.m_calls.end());
  EXPECT_THAT(m_ui.m_status, Contains("Entferne virtuelles Web Verzeichnis..."));
}

// The pool is shared by two directories and just one of them is recorded. After its removal the
// other still runs in the pool, so DeleteAppPool must not be reached.
TEST_F(UninstallerTest, TheApplicationPoolStaysWhileAnotherDirectoryRunsInIt) {
  CWebServerStandIn web;
  ASSERT_FALSE(web.ListSites().empty());
  ASSERT_TRUE(web.CreateAppPool("KelmoradIntranet2012"));
  std::string error;
  for (const char* name : {"Kelmorad2012", "Other"}) {
    ASSERT_TRUE(web.CreateVirtualDirectory(1, name, (Install() / "Intranet/Web").string(), "KelmoradIntranet2012",
                                           error));
  }
  Record("Software\\ZQV\\Server\\VDir", "Name", "Kelmorad2012");
  RecordingServices services;
  U().SetServiceManager(&services);
  Run();
  EXPECT_FALSE(web.GetVirtualDirectory(1, "Kelmorad2012").has_value());
  EXPECT_TRUE(web.GetVirtualDirectory(1, "Other").has_value());
  EXPECT_TRUE(web.AppPoolExists("KelmoradIntranet2012"));
  EXPECT_TRUE(Logged(U(), "Anwendungspool KelmoradIntranet2012 bleibt"));
}

// Folders are sorted by the length of their path, 18 before 13 before 6 characters, so a subfolder
// is tried before its parent. Among equals the latest comes first: Server from b, then Client,
// then Server from DictHost. Repeats stay in the list, and a path without a folder adds nothing.
TEST(RememberFolderTest, DeeperFoldersComeFirstAndTheNewerOfEqualLength) {
  CUninstaller uninstaller;
  for (const char* path : {"/opt/K/install.log", "/opt/K/Server/DictHost", "/opt/K/Help/Server/Index.htm",
                           "/opt/K/Client/a", "/opt/K/Server/b", "nofolder"}) {
    uninstaller.RememberFolder(path);
  }
  EXPECT_THAT(uninstaller.GetFolders(),
              ElementsAre("/opt/K/Help/Server", "/opt/K/Server", "/opt/K/Client", "/opt/K/Server", "/opt/K"));
}

TEST_F(UninstallerTest, DeleteKeyTreeResults) {
  WriteText(platform::HKEY_LOCAL_MACHINE, "Software\\Test\\A\\B", "v", "1");
  // An empty key must be refused with its own code, as it would otherwise mean the whole of
  // HKEY_LOCAL_MACHINE.
  EXPECT_EQ(U().DeleteKeyTree(platform::HKEY_LOCAL_MACHINE, ""), 1010);
  EXPECT_EQ(U().DeleteKeyTree(platform::HKEY_LOCAL_MACHINE, "Software\\Test\\Missing"), 2);
  // Key A still has a subkey, so success here means that the deletion works downwards through the
  // tree.
  EXPECT_EQ(U().DeleteKeyTree(platform::HKEY_LOCAL_MACHINE, "Software\\Test\\A"), 0);
  EXPECT_FALSE(KeyExists(platform::HKEY_LOCAL_MACHINE, "Software\\Test\\A"));
  // The parent stays, even though it is now empty.
  EXPECT_TRUE(KeyExists(platform::HKEY_LOCAL_MACHINE, "Software\\Test"));
}

TEST_F(UninstallerTest, EnglishTextsWhenTheLanguageIsEnglish) {
  WriteText(platform::HKEY_CURRENT_USER, "Software\\ZQV\\Settings", "language", "EN");
  U().ReadLanguage();
  // The caption text ends in "V." and the profile's 5 and 2 follow as 5.02, the minor number
  // filled up to two digits.
  EXPECT_EQ(U().GetCaption(), "KELMORAD 2012 Uninstall V. 5.02");
  EXPECT_EQ(U().LoadText(IDS_SERVER_NOT_STOPPED), "KELMORAD 2012 service could not be stopped.");
  // An unknown language gives German again, and not the English of the call before.
  WriteText(platform::HKEY_CURRENT_USER, "Software\\ZQV\\Settings", "language", "FR");
  U().ReadLanguage();
  EXPECT_EQ(U().GetCaption(), "KELMORAD 2012 Deinstallation V. 5.02");
}

}  // namespace
}  // namespace uninstall_test
