// The client uninstaller: after a client installation made with the install
// helper (records as the client setup writes them) the real program removes
// every recorded file, key and shortcut and nothing else; the previous
// version's installation; the programs it ends and spares; its messages.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "foundation/install/InstallHelper.h"
#include "foundation/RegValue.h"
#include "platform/fs/Locations.h"
#include "platform/fs/WinPath.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "setup/client/removal/ClientRemoval.h"
#include "setup/client/removal/ClientRemovalCommandLineInfo.h"
#include "setup/client/uninstall/tests/uninstall_support.h"
#include "setup/common/DesktopUser.h"
#include "setup/common/RegistryValues.h"
#include "setup/common/RunPrograms.h"

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace uninstall_test {
namespace {

// Most tests here follow one path: InstallClient builds files and registry records, RunSilently
// starts the installed uninstaller as a separate process, and the test then reads back the files,
// the keys and Log(). The registry base is state of the whole process, so whatever changes it must
// also put it back.
class ClientRemovalTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    RegisterClientRemovalStrings();
  }
  void TearDown() override {
    // A failed ASSERT in InstallClient returns before that method's last line, so the base can
    // still name a version's key at this point. Setting it again keeps that from reaching the next
    // test.
    InitDefaultRegistryBase("Software\\ZQV\\");
    MachineTest::TearDown();
  }

  // A client installation of version `year` below the install folder, made
  // with the install helper as the client setup makes it: the program, its
  // uninstaller (the real ClientRemoval), the connection file, the help, a
  // menu shortcut, and the user's quick-search autostart entry (HKCU).
  void InstallClient(int year) {
    // The subkeys passed to the helper below are relative to this base. For 2012,
    // "Client\\InstalledFiles" lands in Software\Dravelmonsen\Kelmorad\2012\Client\InstalledFiles,
    // which is where RecordedPaths looks for it.
    InitDefaultRegistryBase("Software\\Dravelmonsen\\Kelmorad\\" + std::to_string(year) + "\\");
    CInstallHelper helper;
    const std::string client = (Install() / "Client/").string();
    // The file is handed over as Kelmorad.exe, but the shortcut below and the tests' checks name
    // it Client/Kelmorad, without the suffix.
    ASSERT_TRUE(helper.CopyMemoryToFile("ELF", "Kelmorad.exe", client, HKEY_LOCAL_MACHINE, "Client\\InstalledFiles",
                                        "Client"));
    const fs::path program = KELMORAD_CLIENTREMOVAL;
    ASSERT_TRUE(helper.CopyFile(program.parent_path().string(), client, program.filename().string(),
                                HKEY_LOCAL_MACHINE, "Client\\InstalledFiles", "ClientRemoval"));
    ASSERT_TRUE(helper.CopyMemoryToFile("<xml></xml>", "Kelmorad.xml", client, HKEY_LOCAL_MACHINE,
                                        "Client\\InstalledFiles", "ClientXML"));
    ASSERT_TRUE(helper.CopyMemoryToFile("<html></html>", "index.htm", (Install() / "Help/Client/").string(),
                                        HKEY_LOCAL_MACHINE, "Client\\HelpInstalledFiles", "Zip0"));
    ASSERT_EQ(helper.CreateShortcut(client + "Kelmorad", "KELMORAD " + std::to_string(year) + "\\Kelmorad.lnk",
                                    "KELMORAD", "", HKEY_LOCAL_MACHINE, "Client\\Shortcuts", "Client", 0,
                                    CInstallHelper::CSIDL_COMMON_PROGRAMS),
              0);
    // The target of this shortcut is never installed here, so the recorded entry is a shortcut
    // without its program. TheQuickSearchRecordDeletesItsShortcutWithoutTheProgram relies on that.
    ASSERT_EQ(helper.CreateShortcut(client + "KelmoradQuickSearch", "KELMORAD Schnellsuche.lnk", "Schnellsuche", "",
                                    HKEY_CURRENT_USER, "Client", "QuickSearch", 0, CInstallHelper::CSIDL_STARTUP),
              0);
    CRegValue(HKEY_LOCAL_MACHINE, "Client\\", "RootDir").SetString(Install().string());
    InitDefaultRegistryBase("Software\\ZQV\\");
  }

  // Every recorded path of the client installation of `year`.
  std::vector<std::string> RecordedPaths(int year) {
    std::vector<std::string> paths;
    const std::string base = CClientRemoval::ProductKey(year);
    for (const char* key : {"\\InstalledFiles", "\\HelpInstalledFiles", "\\Shortcuts"}) {
      platform::RegistryKey open;
      std::vector<platform::RegValueData> values;
      // A missing key is passed over rather than reported, so a caller that needs a complete list
      // has to check its size.
      if (platform::RegistryKey::Open(platform::HKEY_LOCAL_MACHINE, base + key, open) != platform::RegResult::Ok) {
        continue;
      }
      open.EnumValues(values);
      for (const auto& value : values) paths.push_back(RegistryValueText(value));
    }
    // This record is a value of the product key itself and lies in the current user's hive, so the
    // loop over the machine's subkeys cannot find it.
    if (auto quick = ReadRegistryText(platform::HKEY_CURRENT_USER, base, "QuickSearch")) paths.push_back(*quick);
    return paths;
  }

  // Runs `program` silently without any display.
  int RunSilently(const fs::path& program, std::vector<std::string> extra = {}) {
    // The child process inherits this environment. With all three variables unset it finds no
    // display, and no Qt platform chosen for the test run can stand in for one. The guards last
    // until the method returns, which is after the child has ended.
    setup_test::ScopedEnv noDisplay("DISPLAY", std::nullopt);
    setup_test::ScopedEnv noWayland("WAYLAND_DISPLAY", std::nullopt);
    setup_test::ScopedEnv noPlatform("QT_QPA_PLATFORM", std::nullopt);
    std::vector<std::string> argv{program.string(), "-SILENT", "1"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    return setup::RunAndWaitArgv(argv, 60);
  }

  // The folder is Kelmorad2012 even when the 2009 client is the one removed, because the log
  // belongs to the running program and not to the version it removes. The text comes back as the
  // raw Windows-1252 bytes of the file.
  std::string Log() const { return setup_test::ReadFile(Root() / "var/log/Kelmorad2012/ClientRemoval.log"); }

  // The quick-search tool of version `year` where its installer puts it
  // beside the menu folder `applications`, and the user's record naming it
  // in this process's HKCU.
  fs::path PutUsersQuickSearch(int year, const fs::path& applications) {
    const fs::path tool = setup::QuickSearchToolFolder(applications, year) / "KelmoradQuickSearch";
    Put(tool, "ELF");
    return tool;
  }
  // InstallClient stores its autostart shortcut in this same value, so call this after it. The new
  // path then replaces the shortcut's, and the shortcut file is left without a record.
  void RecordQuickSearch(int year, const std::string& path) {
    WriteText(platform::HKEY_CURRENT_USER, CClientRemoval::ProductKey(year), "QuickSearch", path);
  }
  static std::string OwnUserName() {
    // getpwuid gives null for a user id without an account entry, as can happen in a container;
    // the number then serves as the name. The uninstaller's records of tools that stay use this
    // name as the value name.
    const passwd* entry = ::getpwuid(::geteuid());
    return entry != nullptr ? entry->pw_name : std::to_string(::geteuid());
  }
};

TEST_F(ClientRemovalTest, RemovesThisVersionsClientAfterItsInstall) {
  InstallClient(2012);
  const std::vector<std::string> recorded = RecordedPaths(2012);
  // Three values under InstalledFiles, one under HelpInstalledFiles, one under Shortcuts and the
  // QuickSearch value make six. A smaller list would let the checks after the run pass without
  // covering everything.
  ASSERT_EQ(recorded.size(), 6u);
  for (const std::string& path : recorded) ASSERT_TRUE(fs::exists(path)) << path;
  // This file lies inside the folder being removed but has no record, so it tells removal by
  // record apart from deleting the whole folder.
  const std::string users = Put(Install() / "Client/meine Notizen.txt", "mine");
  const std::string otherMenu = Put(platform::AllUsersApplicationsFolder() / "Other/other.desktop", "[Desktop Entry]");

  EXPECT_EQ(RunSilently(Install() / "Client/ClientRemoval"), CUninstallFrame::kExitSuccess) << Log();

  // symlink_status looks at the link itself. Plain fs::exists follows links and would report a
  // shortcut left behind as gone once its target has been deleted.
  for (const std::string& path : recorded) EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << path;
  EXPECT_FALSE(KeyExists(platform::HKEY_LOCAL_MACHINE, CClientRemoval::ProductKey(2012)));
  EXPECT_FALSE(fs::exists(Install() / "Help"));
  EXPECT_FALSE(fs::exists(platform::AllUsersApplicationsFolder() / "KELMORAD 2012"));
  // Nothing unrecorded went.
  EXPECT_EQ(setup_test::ReadFile(users), "mine");
  EXPECT_TRUE(fs::exists(otherMenu));
  // A file that keeps the Client folder from going is named in the log, so the user can find out
  // why the folder is still there.
  EXPECT_THAT(Log(), ::testing::HasSubstr("meine Notizen.txt"));
  // The uninstaller is one of the six recorded files and has just been checked as gone, yet its
  // path is still entered under the run-once key after the run.
  EXPECT_EQ(ReadRegistryText(platform::HKEY_LOCAL_MACHINE, CUninstallFrame::kRunOnceKey, "KelmoradUninstallClient"),
            (Install() / "Client/ClientRemoval").string());
}

TEST_F(ClientRemovalTest, AClientSetupThatStoppedBeforeItsRootDirIsRemovedAllTheSame) {
  // The client setup writes RootDir last: a setup that failed later left none.
  InstallClient(2012);
  platform::RegistryKey client;
  ASSERT_EQ(platform::RegistryKey::Open(platform::HKEY_LOCAL_MACHINE, CClientRemoval::ProductKey(2012), client),
            platform::RegResult::Ok);
  // Only this one value goes. The subkeys with the file lists stay, so the list read next still
  // holds all the paths the run has to remove.
  ASSERT_EQ(client.DeleteValue("RootDir"), platform::RegResult::Ok);
  const std::vector<std::string> recorded = RecordedPaths(2012);

  EXPECT_EQ(RunSilently(Install() / "Client/ClientRemoval"), CUninstallFrame::kExitSuccess) << Log();

  for (const std::string& path : recorded) EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << path;
  EXPECT_FALSE(KeyExists(platform::HKEY_LOCAL_MACHINE, CClientRemoval::ProductKey(2012)));
  // With no foreign file in it the install folder itself has to go too, although no RootDir value
  // named it. In the test before, the user's notes kept it in place.
  EXPECT_FALSE(fs::exists(Install()));
}

TEST_F(ClientRemovalTest, AnywhereElseItRemovesThePreviousVersion) {
  InstallClient(2009);
  InstallClient(2012);
  // This copy lies outside the install folder and is named in neither version's records.
  const fs::path elsewhere = Root() / "opt/setup/ClientRemoval2009";
  fs::create_directories(elsewhere.parent_path());
  fs::copy_file(KELMORAD_CLIENTREMOVAL, elsewhere);
  EXPECT_EQ(CClientRemoval::ProductYearOf(elsewhere), 2009);
  // The year does not follow from this path alone. Here the 2012 records name the file, so it
  // belongs to 2012; in the tests below that install only 2009, a run from the same path removes
  // the 2009 client.
  EXPECT_EQ(CClientRemoval::ProductYearOf(Install() / "Client/ClientRemoval"), 2012);

  // Both installations name the same files; the keys tell which one goes.
  EXPECT_EQ(RunSilently(elsewhere), CUninstallFrame::kExitSuccess) << Log();
  EXPECT_FALSE(KeyExists(platform::HKEY_LOCAL_MACHINE, CClientRemoval::ProductKey(2009)));
  EXPECT_TRUE(KeyExists(platform::HKEY_LOCAL_MACHINE, CClientRemoval::ProductKey(2012)));
  EXPECT_TRUE(fs::exists(elsewhere));  // not its own recorded file
}

TEST_F(ClientRemovalTest, TheUsersQuickSearchToolAndItsRecordGoWithThePreviousClient) {
  // The previous version's quick-search installer put the tool into the
  // user's data folder; his record names it.
  InstallClient(2009);
  const fs::path tool = PutUsersQuickSearch(2009, platform::UserApplicationsFolder());
  // This has to come after InstallClient, which has already filled the value with the path of its
  // autostart shortcut.
  RecordQuickSearch(2009, tool.string());

  EXPECT_EQ(RunSilently(Install() / "Client/ClientRemoval"), CUninstallFrame::kExitSuccess) << Log();

  EXPECT_FALSE(fs::exists(fs::symlink_status(tool)));
  // The tool was the only file in its folder, so the emptied folder must go along with it.
  EXPECT_FALSE(fs::exists(tool.parent_path()));
  EXPECT_FALSE(ReadRegistryText(platform::HKEY_CURRENT_USER, CClientRemoval::ProductKey(2009), "QuickSearch"));
  EXPECT_FALSE(KeyExists(platform::HKEY_LOCAL_MACHINE, CClientRemoval::ProductKey(2009)));
  EXPECT_THAT(Log(), HasSubstr("Deinstallation ohne Fehler beendet"));
}

TEST_F(ClientRemovalTest, AQuickSearchRecordOutsideTheAllowedFoldersIsReportedAndKeptInTheKey) {
  const std::string key = CClientRemoval::ProductKey(2009);
  const std::string outside = Put(Root() / "srv/tools/KelmoradQuickSearch", "ELF");
  // The tool's name, but in another program's folder of the user's.
  const std::string foreign = Put(platform::UserApplicationsFolder().parent_path() / "other/KelmoradQuickSearch");
  // Both files carry the tool's exact name, so only their folders can be the ground for refusing
  // them. Each pass installs the client afresh and clears the log and the version's key at its
  // end.
  for (const std::string& recorded : {outside, foreign}) {
    SCOPED_TRACE(recorded);
    InstallClient(2009);
    RecordQuickSearch(2009, recorded);

    // One refused path is enough for the error exit code, but it does not stop the run: the checks
    // below find the remaining client files and their records gone.
    EXPECT_EQ(RunSilently(Install() / "Client/ClientRemoval"), CUninstallFrame::kExitErrors) << Log();

    EXPECT_TRUE(fs::exists(recorded));
    const std::string log = Log();
    EXPECT_THAT(log, HasSubstr("Abgelehnt: " + recorded));
    EXPECT_THAT(log, HasSubstr("Fehler: " + recorded + " konnte nicht entfernt werden!"));
    EXPECT_THAT(log, HasSubstr("bleibt mit dem Installationsverzeichnis " + Install().string() + " unter HKLM\\" +
                               key + " eingetragen"));
    EXPECT_THAT(log, HasSubstr("Deinstallation mit Fehlern beendet"));
    // The closing line of a clean run reads "ohne Fehler beendet"; finding it next to "mit Fehlern
    // beendet" would mean that both results were logged.
    EXPECT_THAT(log, Not(HasSubstr("ohne Fehler")));
    // The key keeps the install folder and names what stays; the rest of
    // the client is gone, and the user's record stays too.
    EXPECT_EQ(ReadRegistryText(platform::HKEY_LOCAL_MACHINE, key, "RootDir"), Install().string());
    // What stays is recorded in a QuickSearch subkey of the machine's key, with the user's name as
    // the value name and the path as its data. One key can thus hold the leftovers of several
    // users.
    EXPECT_EQ(ReadRegistryText(platform::HKEY_LOCAL_MACHINE, key + "\\QuickSearch", OwnUserName()), recorded);
    EXPECT_FALSE(KeyExists(platform::HKEY_LOCAL_MACHINE, key + "\\InstalledFiles"));
    EXPECT_FALSE(fs::exists(Install() / "Client/Kelmorad"));
    EXPECT_EQ(ReadRegistryText(platform::HKEY_CURRENT_USER, key, "QuickSearch"), recorded);
    // The next pass searches the log for its own messages, and lines left over from this pass
    // could satisfy those checks.
    fs::remove(Root() / "var/log/Kelmorad2012/ClientRemoval.log");
    platform::RegistryKey versions;
    ASSERT_EQ(platform::RegistryKey::Open(platform::HKEY_LOCAL_MACHINE, "Software\\Dravelmonsen\\Kelmorad", versions),
              platform::RegResult::Ok);
    // The uninstaller has kept this key on purpose. Left here, its old RootDir and QuickSearch
    // entries would still be present when the next pass installs.
    versions.DeleteTree("2009");
  }
}

TEST_F(ClientRemovalTest, ItsEchoIsInTheTerminalsCodesetAndItsLogInWindows1252) {
  InstallClient(2012);
  const std::string program = (Install() / "Client/Kelmorad").string();
  const platform::testing::RunResult run =
      setup_test::RunWithoutDisplay(Install() / "Client/ClientRemoval", {"-SILENT", "1"});
  EXPECT_EQ(run.exitCode, CUninstallFrame::kExitSuccess) << run.output;
  // The letter ö is the two bytes C3 B6 in UTF-8 and the single byte F6 in Windows-1252. The echo
  // must carry the first form and end its lines with \n, the log the second form with \r\n.
  EXPECT_THAT(run.output, HasSubstr("Gel\xC3\xB6scht: " + program + "\n"));
  EXPECT_THAT(run.output, Not(HasSubstr("Gel\xF6scht")));
  EXPECT_THAT(Log(), HasSubstr("Gel\xF6scht: " + program + "\r\n"));
}

TEST_F(ClientRemovalTest, WhereNoWindowCanBeShownItRunsOnlySilentlyAndOtherwiseSaysSo) {
  // The first two cases expect a refusal, once with no display and once with a display that does
  // not answer. The last case keeps the dead display and adds only the silent switch, so the
  // switch alone makes the difference.
  const struct {
    std::vector<std::string> args;
    bool display;  // DISPLAY names one nobody answers at
    int exitCode;
  } cases[] = {
      {{}, false, CUninstallFrame::kExitDeclined},
      {{}, true, CUninstallFrame::kExitDeclined},
      {{"-SILENT", "1"}, true, CUninstallFrame::kExitSuccess},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args) + (c.display ? " DISPLAY=:59999" : ""));
    // The refused passes leave the client in place, and installing over it gives each case the
    // same starting point.
    InstallClient(2012);
    const fs::path program = Install() / "Client/ClientRemoval";
    const platform::testing::RunResult run = setup_test::RunWithoutDisplay(program, c.args, c.display);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
    if (c.exitCode == CUninstallFrame::kExitDeclined) {
      // Nothing is asked, nothing removed, and the user is told what to do.
      EXPECT_THAT(run.output, HasSubstr("braucht dazu eine grafische Anzeige"));
      EXPECT_THAT(run.output, HasSubstr("Es wurde nichts entfernt."));
      // The literal is split after \xBC because a hex escape takes in as many hex digits as follow
      // it. The c of "ckfrage" is one, so unsplit it would become part of the escape.
      EXPECT_THAT(run.output, HasSubstr("ohne R\xC3\xBC" "ckfrage mit:\n\n" + program.string() + " -SILENT 1"));
      EXPECT_TRUE(fs::exists(Install() / "Client/Kelmorad"));
      EXPECT_TRUE(KeyExists(platform::HKEY_LOCAL_MACHINE, CClientRemoval::ProductKey(2012)));
    } else {
      EXPECT_FALSE(fs::exists(Install() / "Client/Kelmorad"));
      EXPECT_FALSE(KeyExists(platform::HKEY_LOCAL_MACHINE, CClientRemoval::ProductKey(2012)));
    }
  }
}

TEST_F(ClientRemovalTest, IgnorePidSparesItsCallerAndEndsTheOthers) {
  InstallClient(2012);
  // Two running copies of the quick-search tool, below the platform root.
  const fs::path tool = Root() / "usr/bin/KelmoradQuickSearch";
  fs::create_directories(tool.parent_path());
  fs::copy_file(KELMORAD_TEST_SERVICE, tool);
  const auto first = setup::StartDaemon({tool.string()}, m_temp->Path(), {});
  const auto second = setup::StartDaemon({tool.string()}, m_temp->Path(), {});
  ASSERT_TRUE(first && second);
  // Until the new process has executed the tool, its /proc exe link still names the program that
  // started it. An uninstaller started that early might not recognise the copy it is meant to end.
  ASSERT_TRUE(setup_test::WaitUntil([&] {
    return fs::read_symlink("/proc/" + std::to_string(*second) + "/exe") == tool;
  }));

  // The exit code is left unchecked, since this test is only about which of the two processes
  // survives.
  RunSilently(Install() / "Client/ClientRemoval", {"-IGNOREPID", std::to_string(*first)});

  EXPECT_TRUE(setup_test::ProcessAlive(*first));
  // A process told to end may live on for a moment, so its end is waited for. The spared one can
  // be checked at once, because the uninstaller has already finished.
  EXPECT_TRUE(setup_test::WaitUntil([&] { return !setup_test::ProcessAlive(*second); }));
  ::kill(*first, SIGKILL);
  ::kill(*second, SIGKILL);
}

// Runs the removal steps inside the test process, with the user interface and the program control
// replaced by recorders. The version comes from the constructor and not from the program's path,
// so these tests remove 2009 wherever the test binary lies.
class ClientRemovalStepsTest : public ClientRemovalTest {
 protected:
  void SetUp() override {
    ClientRemovalTest::SetUp();
    // The removal is given addresses of fixture members. They are declared before m_removal and
    // are therefore destroyed after it, so the pointers hold for its whole life; keep that order.
    m_removal.SetUserInterface(&m_ui);
    m_removal.SetProgramControl(&m_programs);
    m_removal.SetSettings(FastSettings());
  }
  RecordingUi m_ui;
  RecordingPrograms m_programs;
  CClientRemoval m_removal{2009};
};

TEST_F(ClientRemovalStepsTest, EndsTheOldProgramsButNeverAnUninstallerAndSparesIgnorePid) {
  InstallClient(2009);
  m_removal.SetSilent(true);
  // The number only has to reach the recorder, so no process with this id needs to exist.
  m_removal.SetIgnorePid(4242);
  m_removal.RunSteps();
  // This is the shortened 8.3 form that Windows gives a long file name. It is looked for besides
  // the full names, one of which carries the year.
  EXPECT_THAT(m_programs.m_ended, Contains("KELMOR~1.exe"));
  EXPECT_THAT(m_programs.m_ended, Contains("Kelmorad2009EP_SP"));
  EXPECT_THAT(m_programs.m_ended, Not(Contains("Uninstall.exe")));
  EXPECT_THAT(m_programs.m_spared, Contains(4242));
  EXPECT_TRUE(m_programs.m_quitTitles.empty());
}

TEST_F(ClientRemovalStepsTest, SuccessMessageUnlessSilent) {
  for (const bool silent : {false, true}) {
    SCOPED_TRACE(silent);
    // The assignment replaces the recorder's contents but not the object, so the pointer handed
    // over in SetUp stays good. Without it the silent pass would still see the message of the pass
    // before.
    m_ui = RecordingUi();
    // The pass before has removed the client, so the second one needs a new installation to
    // succeed on.
    InstallClient(2009);
    m_removal.SetSilent(silent);
    m_removal.RunSteps();
    m_removal.ShowSummary();
    if (silent) {
      EXPECT_TRUE(m_ui.m_messages.empty());
    } else {
      ASSERT_EQ(m_ui.m_messages.size(), 1u);
      // Message texts are held in Windows-1252, where \xFC is ü. The h after it is no hex digit,
      // so this literal needs no split.
      EXPECT_EQ(m_ui.m_messages[0].text, "Das Entfernen wurde fehlerfrei ausgef\xFChrt.");
      EXPECT_EQ(m_ui.m_messages[0].caption, "Entfernen abgeschlossen");
      EXPECT_EQ(m_ui.m_messages[0].type, platform::MB_OK | platform::MB_ICONINFORMATION);
    }
  }
}

TEST_F(ClientRemovalStepsTest, TheQuickSearchRecordDeletesItsShortcutWithoutTheProgram) {
  InstallClient(2009);
  const std::string shortcut = ReadRegistryText(platform::HKEY_CURRENT_USER, CClientRemoval::ProductKey(2009),
                                                "QuickSearch").value_or("");
  ASSERT_TRUE(fs::exists(shortcut));
  ASSERT_FALSE(fs::exists(Install() / "Client/KelmoradQuickSearch"));
  m_removal.SetSilent(true);
  // This test calls a single step instead of RunSteps, so it has to read the root folder itself
  // beforehand.
  m_removal.ReadRootFolder();
  m_removal.RemoveQuickSearch();
  EXPECT_FALSE(fs::exists(shortcut));
  // ElementsAre demands exactly this one entry, so the step may end the quick-search tool but no
  // other program.
  EXPECT_THAT(m_programs.m_ended, ElementsAre("KelmoradQuickSearch.exe"));
  EXPECT_THAT(m_ui.m_status, ElementsAre("Office-Integration wird entfernt..."));
}

TEST_F(ClientRemovalStepsTest, RunForAUserThroughSudoItRemovesHisQuickSearchToolAsHimAndRootsOwn) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root runs the uninstaller for another user";
  const passwd* nobody = ::getpwnam("nobody");
  // If nobody had user id 0, files of root and of the user could not be told apart, and the
  // ownership check at the end would prove nothing.
  if (nobody == nullptr || nobody->pw_uid == 0) GTEST_SKIP() << "this machine has no user nobody";
  const fs::path home = m_temp->Path() / "anna";
  // The ids and the account name are those of nobody, while the home is a folder in the test's
  // temporary directory, so no real home is touched.
  const setup::CDesktopUser anna{nobody->pw_uid, nobody->pw_gid, nobody->pw_name, home.string()};
  const std::string key = CClientRemoval::ProductKey(2009);
  InstallClient(2009);
  // Root's own tool and record (his HOME), and the tool and record of the
  // user who started the uninstaller, in his home and his hive.
  const fs::path rootsTool = PutUsersQuickSearch(2009, platform::UserApplicationsFolder());
  RecordQuickSearch(2009, rootsTool.string());
  const fs::path hisTool = PutUsersQuickSearch(2009, setup::ApplicationsFolderOf(anna));
  const fs::path hisHive = platform::UserHiveFileIn(home);
  {
    // With the test's hive folder unset and HOME set to his home, HKEY_CURRENT_USER leads to his
    // hive file. The assertion confirms this before anything is written, and the end of the block
    // brings root's environment back.
    setup_test::ScopedEnv noTestHives("KELMORAD_REGISTRY_DIR", std::nullopt);
    setup_test::ScopedEnv hisHome("HOME", home.string());
    ASSERT_EQ(platform::RegistryHiveFile(platform::HKEY_CURRENT_USER), hisHive);
    WriteText(platform::HKEY_CURRENT_USER, key, "QuickSearch", hisTool.string());
  }
  // Everything made so far belongs to root. lchown changes a link itself and not the file it
  // points to.
  for (const auto& entry : fs::recursive_directory_iterator(home)) {
    ASSERT_EQ(::lchown(entry.path().c_str(), anna.uid, anna.gid), 0) << entry.path();
  }
  // The iterator visits only what lies below the home, so the folder itself is handed over
  // separately. The user needs it to delete and replace entries there as himself.
  ASSERT_EQ(::chown(home.c_str(), anna.uid, anna.gid), 0);

  m_removal.SetSilent(true);
  m_removal.SetInvokingUser(anna);
  m_removal.RunSteps();

  EXPECT_EQ(m_removal.GetExitCode(), CUninstallFrame::kExitSuccess) << ::testing::PrintToString(m_removal.GetLogLines());
  EXPECT_FALSE(fs::exists(rootsTool));
  EXPECT_FALSE(fs::exists(hisTool));
  EXPECT_FALSE(fs::exists(hisTool.parent_path()));
  // HKEY_CURRENT_USER is root's again here, so this checks root's record; the user's is read from
  // his hive file below.
  EXPECT_FALSE(ReadRegistryText(platform::HKEY_CURRENT_USER, key, "QuickSearch"));
  platform::RegistryKey his;
  // The key must still open in his hive: only the value was to go, not the key that held it.
  ASSERT_EQ(platform::RegistryKey::OpenInUserHiveFile(hisHive, key, his), platform::RegResult::Ok);
  platform::RegValueData value;
  EXPECT_EQ(his.QueryValue("QuickSearch", value), platform::RegResult::NotFound);
  // What changed in his home was done as him: nothing there is root's.
  for (const auto& entry : fs::recursive_directory_iterator(home)) {
    // The word struct is needed because the function stat hides the type of the same name.
    struct stat st {};
    ASSERT_EQ(::lstat(entry.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, anna.uid) << entry.path();
  }
}

TEST_F(ClientRemovalStepsTest, TextsNameTheVersionBeingRemoved) {
  // The number after the name changes with the version being removed as well: 4.03 goes with 2009
  // and 5.02 with 2012.
  EXPECT_EQ(m_removal.GetCaption(), "KELMORAD 2009 Deinstallation 4.03");
  CClientRemoval current(2012);
  EXPECT_EQ(current.GetCaption(), "KELMORAD 2012 Deinstallation 5.02");
  EXPECT_EQ(current.LoadText(IDS_UNINSTALL_QUESTION),
            "Wollen Sie wirklich den KELMORAD 2012 Client vollst\xE4ndig von Ihrem System entfernen?");
}

TEST(ClientRemovalCommandLineTest, IgnorePid) {
  // Switches are accepted with a dash or a slash and in either case, and their order is free. A
  // missing process id, or one that is not a number such as "x", gives 0, which stands for sparing
  // no process.
  struct Case {
    std::vector<const char*> argv;
    long pid;
    int silent;
  } cases[] = {
      {{"ClientRemoval"}, 0, 0},
      {{"ClientRemoval", "-SILENT", "1", "-IGNOREPID", "4711"}, 4711, 1},
      {{"ClientRemoval", "/ignorepid", "12", "/silent", "0"}, 12, 0},
      {{"ClientRemoval", "-IGNOREPID", "x"}, 0, 0},
  };
  for (const Case& c : cases) {
    CClientRemovalCommandLineInfo info;
    info.ParseCommandLine(static_cast<int>(c.argv.size()), c.argv.data());
    EXPECT_EQ(info.GetIgnorePid(), c.pid);
    EXPECT_EQ(info.GetSilent(), c.silent);
  }
}

}  // namespace
}  // namespace uninstall_test
