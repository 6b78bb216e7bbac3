// The update from the previous version (2009): detection, the carried-over
// user dictionary and the old version's uninstallers, which record the
// command line they were given.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/fs/Locations.h"
#include "platform/registry/Registry.h"
#include "setup/common/DesktopUser.h"
#include "setup/common/RegistryValues.h"
#include "setup/server/tests/installer_support.h"
#include "testing/ServerSupport.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace setup_test {
namespace {

// Plants a 2009 installation on disk and in the registry, runs the real installer over it and
// checks what was carried over, removed or left alone. OldInstallation fills m_old and
// m_oldClientFiles, which the checks read afterwards, so it has to come before the run. For an
// update a test then calls Prepare with an edition, SetUpdate(true), DetectPrevious2009 and
// RunToEnd, in that order. Tests that leave out one of these steps show what depends on it:
// without the flag, detection alone changes nothing.
class UpdateTest : public InstallerFixture {
 protected:
  // A 2009 network installation: its folder with a server user dictionary,
  // its registry keys, and its client as the 2009 client setup installed
  // it (program, uninstaller, help, menu entry, the user's quick-search
  // tool with its autostart entry), each recorded.
  void OldInstallation(bool withUserDictionary = true, bool quickSearchInDataFolder = false) {
    m_old = m_machine->Root() / "opt/Kelmorad2009";
    WriteFile(m_old / "Server/DictHost", "2009");
    if (withUserDictionary) WriteFile(m_old / "Server/userdeen.txt", "old user words\r\n");
    platform::RegistryKey server;
    ASSERT_EQ(platform::RegistryKey::Create(platform::HKEY_LOCAL_MACHINE, kOldKey + std::string("\\Server"), server),
              platform::RegResult::Ok);
    // The slash at the end is part of the recorded value, and the detection message quotes it
    // unchanged: the first test expects the folder followed by "/ gefunden".
    server.SetString("RootDir", m_old.string() + "/");
    platform::RegistryKey client;
    ASSERT_EQ(platform::RegistryKey::Create(platform::HKEY_LOCAL_MACHINE, kOldKey + std::string("\\Client"), client),
              platform::RegResult::Ok);
    // The explicit length 4 is needed because the literal holds zero bytes; without it the string
    // would end after the first byte and the value would be one byte long.
    client.SetValue("AppVersion", platform::REG_BINARY, std::string("\x02\x00\x00\x00", 4));
    client.SetString("RootDir", m_old.string() + "/");
    const fs::path menu = platform::AllUsersApplicationsFolder() / "KELMORAD 2009 Netzwerk";
    const fs::path autostart = platform::UserAutostartFolder() / "KELMORAD Schnellsuche.desktop";
    // The order counts. Entries 0 to 4 pair by index with the records below, entry 5 is the
    // quick-search program in the client folder, and the last entry is replaced when the tool lies
    // in the user's data folder.
    m_oldClientFiles = {m_old / "Client/Kelmorad", m_old / "Client/ClientRemoval", m_old / "Client/Kelmorad.xml",
                        m_old / "Help/Client/index.htm", menu / "KELMORAD 2009.desktop",
                        m_old / "Client/KelmoradQuickSearch", autostart};
    // Subkey and value name under the old client key, one pair for each of the first five files.
    // Index 3, for example, records Help/Client/index.htm as Zip0 under HelpInstalledFiles.
    const char* const records[][2] = {{"InstalledFiles", "Client"},     {"InstalledFiles", "ClientRemoval"},
                                      {"InstalledFiles", "ClientXML"},  {"HelpInstalledFiles", "Zip0"},
                                      {"Shortcuts", "Client"}};
    // Runs over the records, not the files, so the last two files get no machine-wide record here.
    for (std::size_t i = 0; i < std::size(records); ++i) {
      WriteFile(m_oldClientFiles[i], "2009");
      platform::RegistryKey key;
      ASSERT_EQ(client.CreateSubKey(records[i][0], key), platform::RegResult::Ok);
      key.SetString(records[i][1], m_oldClientFiles[i].string());
    }
    // No registry value names this file in either variant, yet the tests expect it to disappear
    // with the old client.
    WriteFile(m_oldClientFiles[5], "2009");
    // The same key path as the client's, but in the current user's hive: the quick-search tool
    // belongs to a user, not to the machine.
    platform::RegistryKey user;
    ASSERT_EQ(platform::RegistryKey::Create(platform::HKEY_CURRENT_USER, kOldKey + std::string("\\Client"), user),
              platform::RegResult::Ok);
    if (quickSearchInDataFolder) {
      // The tool where the old quick-search installer put it for the user,
      // in his data folder, named by his record.
      m_oldClientFiles.back() = setup::QuickSearchToolFolder(platform::UserApplicationsFolder(), 2009) /
                                "KelmoradQuickSearch";
      WriteFile(m_oldClientFiles.back(), "2009");
      user.SetString("QuickSearch", m_oldClientFiles.back().string());
    } else {
      // In this variant the user's record names the autostart entry, not the program it stands
      // for.
      WriteFile(autostart, "[Desktop Entry]\n");
      user.SetString("QuickSearch", autostart.string());
    }
  }
  bool OldUserRecordExists() const {
    // Looks for the value, not the key, so an empty key left in the user's hive still counts as no
    // record.
    return ReadRegistryText(platform::HKEY_CURRENT_USER, kOldKey + std::string("\\Client"), "QuickSearch")
        .has_value();
  }
  bool OldKeyExists(const char* part) const {
    // Opens and never creates, so asking leaves no key behind that a later check could find.
    platform::RegistryKey key;
    return platform::RegistryKey::Open(platform::HKEY_LOCAL_MACHINE, kOldKey + std::string("\\") + part, key) ==
           platform::RegResult::Ok;
  }

  // Has no backslash at the end; each use appends its own, as in "\\Server".
  static constexpr const char* kOldKey = "Software\\Dravelmonsen\\Kelmorad\\2009";
  fs::path m_old;
  // Every path here must be gone after a successful update.
  std::vector<fs::path> m_oldClientFiles;
};

TEST_F(UpdateTest, TheUserDictionaryIsCarriedOverAndTheOldVersionRemoved) {
  OldInstallation();
  Prepare(CServerInstaller::kWorkstation);
  m_installer->SetUpdate(true);
  // The text is in a single-byte encoding, \xFC being the u umlaut. The literal is split after it
  // because the following b is a hexadecimal digit and would be read into the escape; after \xF6
  // comes an r, so no split is needed there.
  EXPECT_EQ(m_installer->DetectPrevious2009(), "Auf diesem Rechner wurde KELMORAD 2009 Netzwerk im Verzeichnis " +
                                                   m_old.string() +
                                                   "/ gefunden.\n\nDie Installation \xFC"
                                                   "bernimmt das Benutzerw\xF6rterbuch des Servers und entfernt die "
                                                   "alte Version.");
  EXPECT_EQ(m_installer->GetPrevious2009State(), 2u);

  ASSERT_EQ(RunToEnd(), 1) << ::testing::PrintToString(MessageTexts());
  EXPECT_EQ(ReadFile(Install() / "Server/userdeen.txt"), "old user words\r\n");
  // On a workstation every local user may read (and import) the old words.
  EXPECT_EQ(fs::status(Install() / "Server/userdeen.txt").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  // Both old uninstallers ran unattended, each once, and are gone again:
  // the old client went whole (files, help, menu entry, the user's
  // quick-search tool and its autostart entry), with its folders.
  EXPECT_EQ(ReadFile(m_old / "Server-removal.log"), "Uninstall2009 -SILENT 1\n");
  for (const fs::path& file : m_oldClientFiles) EXPECT_FALSE(fs::exists(file)) << file;
  EXPECT_FALSE(fs::exists(m_old / "Client"));
  EXPECT_FALSE(fs::exists(m_old / "Help"));
  EXPECT_FALSE(fs::exists(platform::AllUsersApplicationsFolder() / "KELMORAD 2009 Netzwerk"));
  // The dictionary was copied, not moved: the old server's file outlives the update in its own
  // folder.
  EXPECT_EQ(ReadFile(m_old / "Server/userdeen.txt"), "old user words\r\n");
  EXPECT_FALSE(OldKeyExists("Server"));
  EXPECT_FALSE(OldKeyExists("Client"));
  EXPECT_FALSE(fs::exists(Install() / "ClientRemoval2009"));
  EXPECT_FALSE(fs::exists(Install() / "Uninstall2009"));
  // The log is the evidence that the uninstallers ran from copies in the new installation folder,
  // since the copies themselves are already gone.
  const std::string log = ReadFile(Install() / "install.log");
  EXPECT_THAT(log, HasSubstr((Install() / "ClientRemoval2009").string() + " -SILENT 1\r\n"));
  EXPECT_THAT(log, HasSubstr((Install() / "Uninstall2009").string() + " -SILENT 1\r\n"));
  // The carried-over user data is the server's, not the installation's:
  // the uninstaller leaves it.
  for (const Record& record : Records()) EXPECT_THAT(record.path, ::testing::Not(HasSubstr("userdeen")));
}

TEST_F(UpdateTest, TheUsersQuickSearchToolInHisDataFolderGoesWithTheOldClient) {
  OldInstallation(true, true);
  Prepare(CServerInstaller::kWorkstation);
  m_installer->SetUpdate(true);
  m_installer->DetectPrevious2009();
  ASSERT_EQ(RunToEnd(), 1) << ::testing::PrintToString(MessageTexts());
  for (const fs::path& file : m_oldClientFiles) EXPECT_FALSE(fs::exists(file)) << file;
  // The tool's own folder goes too, not just the program in it.
  EXPECT_FALSE(fs::exists(m_oldClientFiles.back().parent_path()));
  EXPECT_FALSE(OldUserRecordExists());
  EXPECT_FALSE(OldKeyExists("Client"));
  EXPECT_THAT(ReadFile(m_machine->Root() / "var/log/Kelmorad2012/ClientRemoval.log"),
              HasSubstr("Deinstallation ohne Fehler beendet"));
}

TEST_F(UpdateTest, TheNetworkServerKeepsTheCarriedDictionaryInItsDataFolder) {
  OldInstallation();
  m_installer->SetServer("127.0.0.1");
  // A port found free at run time, so that the installed server does not collide with one already
  // in use.
  m_installer->SetPort(std::to_string(server_test::FreePort()));
  Prepare(CServerInstaller::kNetwork);
  m_installer->SetUpdate(true);
  m_installer->DetectPrevious2009();
  ASSERT_EQ(RunToEnd(), 1) << ::testing::PrintToString(MessageTexts()) << ReadFile(Install() / "install.log");
  // Where DictHost.xml names it, the server's own and nobody else's.
  EXPECT_THAT(ReadFile(Install() / "Server/DictHost.xml"), HasSubstr("<userdic file=\"data\\userdeen.txt\">"));
  EXPECT_EQ(ReadFile(Install() / "Server/data/userdeen.txt"), "old user words\r\n");
  // Owner only, unlike the workstation, where group and others may read the file too.
  EXPECT_EQ(fs::status(Install() / "Server/data/userdeen.txt").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_FALSE(fs::exists(Install() / "Server/userdeen.txt"));
}

TEST_F(UpdateTest, AnEarlierNetworkServersUserDictionaryMovesIntoTheDataFolder) {
  // An earlier installation of this version, whose server kept its words
  // beside its programs.
  WriteFile(Install() / "Server/userdeen.txt", "earlier words\r\n", 0600);
  // Neither a 2009 installation nor the update flag is set up here, so the move into the data
  // folder has to happen in an ordinary installation.
  m_installer->SetServer("127.0.0.1");
  m_installer->SetPort(std::to_string(server_test::FreePort()));
  Prepare(CServerInstaller::kNetwork);
  ASSERT_EQ(RunToEnd(), 1) << ::testing::PrintToString(MessageTexts()) << ReadFile(Install() / "install.log");
  EXPECT_EQ(ReadFile(Install() / "Server/data/userdeen.txt"), "earlier words\r\n");
  // Moved, not copied: unlike the 2009 dictionary, the file beside the programs must not remain.
  EXPECT_FALSE(fs::exists(Install() / "Server/userdeen.txt"));
}

TEST_F(UpdateTest, AnExistingUserDictionaryIsKeptAndTheUserTold) {
  OldInstallation();
  WriteFile(Install() / "Server/userdeen.txt", "new user words\r\n");
  Prepare(CServerInstaller::kWorkstation);
  m_installer->SetUpdate(true);
  m_installer->DetectPrevious2009();
  // The kept dictionary leads to a message but not to a failed run; the result is still 1.
  ASSERT_EQ(RunToEnd(), 1);
  EXPECT_EQ(ReadFile(Install() / "Server/userdeen.txt"), "new user words\r\n");
  ASSERT_EQ(m_ui.Messages().size(), 1u);
  const std::string text = m_ui.Messages()[0].text;
  // The message names the old folder first and the new one second. Both must be found before they
  // are compared, because npos is the largest value and a missing new folder would pass as the
  // later position.
  const std::size_t oldAt = text.find(m_old.string());
  const std::size_t newAt = text.find((Install() / "Server").string());
  ASSERT_NE(oldAt, std::string::npos) << text;
  ASSERT_NE(newAt, std::string::npos) << text;
  EXPECT_LT(oldAt, newAt);
  EXPECT_EQ(m_ui.Messages()[0].caption, "Fehler!");
  // The old version is removed all the same.
  EXPECT_FALSE(OldKeyExists("Server"));
}

TEST_F(UpdateTest, WithoutAnOldUserDictionaryTheUninstallersStillRun) {
  OldInstallation(false);
  Prepare(CServerInstaller::kWorkstation);
  m_installer->SetUpdate(true);
  m_installer->DetectPrevious2009();
  ASSERT_EQ(RunToEnd(), 1);
  // A missing old dictionary is no error, so the user is told nothing.
  EXPECT_TRUE(m_ui.Messages().empty());
  EXPECT_FALSE(fs::exists(Install() / "Server/userdeen.txt"));
  EXPECT_EQ(ReadFile(m_old / "Server-removal.log"), "Uninstall2009 -SILENT 1\n");
}

TEST_F(UpdateTest, NoPreviousVersionIsFoundWithoutLeavingKeysBehind) {
  Prepare(CServerInstaller::kWorkstation);
  EXPECT_EQ(m_installer->DetectPrevious2009(),
            "Es konnte keine installierte Vorg\xE4ngerversion von KELMORAD auf diesem Rechner gefunden werden!");
  EXPECT_EQ(m_installer->GetPrevious2009State(), 0u);
  // Detection has just looked for this key and must not have created it by doing so.
  EXPECT_FALSE(OldKeyExists("Server"));
  // A recorded folder that is gone is no installation either.
  platform::RegistryKey server;
  platform::RegistryKey::Create(platform::HKEY_LOCAL_MACHINE, kOldKey + std::string("\\Server"), server);
  // The key and its value exist, but opt/gone was never made, so the record alone must not count
  // as a find.
  server.SetString("RootDir", (m_machine->Root() / "opt/gone/").string());
  m_installer->DetectPrevious2009();
  EXPECT_EQ(m_installer->GetPrevious2009State(), 0u);
}

TEST_F(UpdateTest, WithoutTheUpdateFlagNothingOfTheOldVersionIsTouched) {
  OldInstallation();
  Prepare(CServerInstaller::kWorkstation);
  // Detection finds the old version here, but SetUpdate was not called: no uninstaller log
  // appears, the old key stays and no words are carried over.
  m_installer->DetectPrevious2009();
  ASSERT_EQ(RunToEnd(), 1);
  EXPECT_FALSE(fs::exists(m_old / "Server-removal.log"));
  EXPECT_TRUE(OldKeyExists("Server"));
  EXPECT_FALSE(fs::exists(Install() / "Server/userdeen.txt"));
}

}  // namespace
}  // namespace setup_test
