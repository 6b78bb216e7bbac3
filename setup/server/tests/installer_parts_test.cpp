// Single operations of the installer: the product and dictionary names, the
// server configuration text and port, the medium's numbers, the client
// setup's slot values, the .NET check, the site tool's output, the start
// check, the pause of the cancel question.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/fs/Locations.h"
#include "platform/instance/SingleInstance.h"
#include "platform/registry/Registry.h"
#include "setup/common/AdminCheck.h"
#include "setup/common/PortReservation.h"
#include "setup/server/Installation.h"
#include "setup/server/InstallationData.h"
#include "setup/server/SetupStartCheck.h"
#include "setup/server/tests/installer_support.h"

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace setup_test {
namespace {

// Builds a selection block: 25 filler bytes, then the name, a NUL and more bytes. The tail shows
// that a name is read only up to its NUL.
std::string Block(const std::string& name) { return std::string(25, '\x01') + name + std::string(1, '\0') + "tail"; }

class InstallerPartsTest : public InstallerFixture {};

TEST_F(InstallerPartsTest, DictionaryNamesFromTheSelectionBlocks) {
  struct Case {
    std::optional<std::string> de, en;
    std::string names;
  };
  // The two names are joined by a bar. A missing block gives its placeholder twice, in German for
  // the first and in English for the second, so one missing block makes three parts. In the last
  // case the first block has 28 bytes and its name is the three from offset 25, "Cut"; the second
  // has only 20 bytes, so nothing follows the bar.
  const Case cases[] = {
      {Block("Allgemein DE"), Block("Allgemein EN"), "Allgemein DE|Allgemein EN"},
      {std::nullopt, Block("Allgemein EN"), "undefiniert|undefiniert|Allgemein EN"},
      {Block("Allgemein DE"), std::nullopt, "Allgemein DE|undefined|undefined"},
      {std::nullopt, std::nullopt, "undefiniert|undefiniert|undefined|undefined"},
      // A name without its NUL ends with the block; a block too short for a
      // name holds none.
      {std::string(25, 'x') + "Cut", std::string(20, 'x'), "Cut|"},
  };
  for (const Case& c : cases) {
    m_installer->SetSelectionData(c.de, c.en);
    EXPECT_EQ(m_installer->GetDictionaryNames(), c.names);
  }
}

TEST_F(InstallerPartsTest, ProductNamesInBothLanguages) {
  m_installer->SetEdition(CServerInstaller::kNetwork);
  EXPECT_EQ(m_installer->GetAppName(), "KELMORAD 2012 Netzwerk");
  EXPECT_EQ(m_installer->GetFullAppName(), "KELMORAD 2012 Netzwerk V. 5.02|KELMORAD 2012 Network V. 5.02");
  // The language changes the short name only. The full name carries both languages at once, German
  // first, and so must stay the same.
  m_installer->SetLanguage("EN");
  EXPECT_EQ(m_installer->GetAppName(), "KELMORAD 2012 Network");
  EXPECT_EQ(m_installer->GetFullAppName(), "KELMORAD 2012 Netzwerk V. 5.02|KELMORAD 2012 Network V. 5.02");
  m_installer->SetEdition(CServerInstaller::kWorkstation);
  EXPECT_EQ(m_installer->GetAppName(), "KELMORAD 2012 Workstation");
}

TEST_F(InstallerPartsTest, TheServerConfigurationEscapesWhatItIsGiven) {
  m_installer->SetEdition(CServerInstaller::kNetwork);
  m_installer->SetServer("a\"b<c>&d");
  // Unescaped, the quote would close the port attribute and the rest would become an attribute of
  // its own.
  m_installer->SetPort("46049\" evil=\"1");
  m_installer->SetSelectionData(Block("R&D <DE>"), Block("R&D EN"));
  const std::string text = m_installer->FormatServerConfig();
  EXPECT_THAT(text,
              HasSubstr("<type port=\"46049&quot; evil=&quot;1\" server=\"a&quot;b&lt;c&gt;&amp;d\">socket</type>"));
  EXPECT_THAT(text, HasSubstr("<dicname>R&amp;D &lt;DE&gt;|R&amp;D EN</dicname>"));
  // Eighteen breaks join the nineteen lines; the check after it shows that the closing tag comes
  // last, with no break behind it.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 18);
  EXPECT_TRUE(text.ends_with("\r\n</xml>"));
}

TEST_F(InstallerPartsTest, OnlyTheNetworkEditionWritesTheServerConfiguration) {
  for (std::uint16_t edition : {CServerInstaller::kWorkstation, CServerInstaller::kIntranet}) {
    m_installer->SetEdition(edition);
    // The same installer serves both editions and its progress adds up, so the share is measured
    // from the value before each call. The 5 is the share the step gives in its constructor.
    const int before = m_installer->GetProgress();
    EXPECT_EQ(m_installer->WriteServerConfig(), 1);
    EXPECT_EQ(m_installer->GetProgress(), before + 5);
    EXPECT_FALSE(fs::exists(Install() / "Server/DictHost.xml"));
  }
  // Asked once after both editions: neither the configuration file nor anything else was recorded
  // for the uninstaller.
  EXPECT_TRUE(Records().empty());
}

TEST_F(InstallerPartsTest, TheClientSetupGetsTheWizardsLanguageAndAPortOfItsDigits) {
  Prepare(CServerInstaller::kNetwork);
  m_installer->SetLanguage("EN");
  // Set after Prepare, so that the medium's data cannot replace it. The text has no leading
  // digits, and the client's configuration therefore gets port 0.
  m_installer->SetPort("abc");
  ASSERT_EQ(m_installer->InstallClientSupport(), 1);
  const std::string log = ReadFile(Install() / "clientdeploy.log");
  EXPECT_THAT(log, HasSubstr("appname=KELMORAD 2012 Network\r\n"));
  EXPECT_THAT(log, HasSubstr("language=EN\r\n"));
  EXPECT_THAT(log, HasSubstr("version=2\r\n"));
  EXPECT_THAT(log, HasSubstr("installoffice=0\r\n"));
  EXPECT_THAT(ReadFile(Install() / "Client/Kelmorad.xml"), HasSubstr("port=\"0\" "));
  EXPECT_THAT(ReadFile(Install() / "Client/Kelmorad.xml"), HasSubstr("server=\"localhost\" "));
  // The template stays beside the written client setup.
  EXPECT_TRUE(fs::exists(Install() / "Server/ClientDeploy.wtm"));
  EXPECT_TRUE(fs::exists(Install() / "Server/ClientDeploy"));
}

TEST_F(InstallerPartsTest, AClientSetupThatFailsFailsTheStepAndItsUninstallerIsRecordedAnyway) {
  Prepare(CServerInstaller::kNetwork);
  // A target the client setup cannot write to.
  m_installer->SetInstallFolder((m_temp->Path() / "file-not-folder").string() + "/");
  // Despite its name, file-not-folder is a folder here. What stops the client setup is the plain
  // file Client inside it, where a folder has to be made.
  WriteFile(m_temp->Path() / "file-not-folder/Client", "a file where the folder should be");
  EXPECT_EQ(m_installer->InstallClientSupport(), 0);
  bool recorded = false;
  // Goes through all records and keeps an earlier hit. The record must be there although the step
  // failed, so that an uninstall can remove what the client setup had already written.
  for (const Record& record : Records()) recorded = recorded || record.name == "ClientRemoval";
  EXPECT_TRUE(recorded);
}

TEST_F(InstallerPartsTest, AnEarlierIntranetDictionaryDoesNotStayBehind) {
  Prepare(CServerInstaller::kIntranet);
  // Technik12 stands for a dictionary of an earlier installation; this medium brings Allgemein, so
  // nothing would overwrite these files and they have to be removed. The file in sub shows that
  // the removal reaches into subfolders.
  WriteFile(Install() / "Intranet/Data/GER_ENG/Technik12/Kelmorad2006StickDE.TRN", "old");
  WriteFile(Install() / "Intranet/Data/GER_ENG/Technik12/sub/x", "old");
  WriteFile(Install() / "Intranet/Data/Users/anna/userdeen.txt", "kept");  // not below GER_ENG
  // Runs the file step alone, not a whole installation; the messages are printed if it fails.
  ASSERT_EQ(m_installer->InstallFiles(), 1) << ::testing::PrintToString(MessageTexts());
  EXPECT_FALSE(fs::exists(Install() / "Intranet/Data/GER_ENG/Technik12"));
  EXPECT_TRUE(fs::exists(Install() / "Intranet/Data/GER_ENG/Allgemein12/Kelmorad2006StickDE.TRN"));
  EXPECT_EQ(ReadFile(Install() / "Intranet/Data/Users/anna/userdeen.txt"), "kept");
}

// The server's port is reserved as the configuration names it; a port beyond
// the int range reserves none (cut to 32 bits it would give 46049).
TEST_F(InstallerPartsTest, OnlyAPortWithinTheRangeIsReserved) {
  Prepare(CServerInstaller::kNetwork);
  const struct {
    const char* port;
    bool reserved;
  } cases[] = {{"46049", true}, {"4295013345", false}};
  for (const auto& c : cases) {
    // The first case leaves the reservation behind; without this removal the second would find
    // that file and fail.
    fs::remove(setup::PortReservationFile());
    m_installer->SetPort(c.port);
    // The step succeeds in both cases: a port that cannot be reserved is only a log line.
    EXPECT_EQ(m_installer->WriteServerConfig(), 1) << c.port;
    EXPECT_EQ(fs::exists(setup::PortReservationFile()), c.reserved) << c.port;
  }
}

// The medium's dictionary number as setup.ini gives it; one beyond the int
// range names no dictionary (cut to 32 bits it would give the first).
TEST_F(InstallerPartsTest, AMediumsDictionaryNumberBeyondTheRangeNamesNoDictionary) {
  const fs::path medium = m_temp->Path() / "medium";
  const struct {
    const char* number;
    std::string dictionary;
  } cases[] = {{"2", "Technik"}, {"4294967297", ""}};
  for (const auto& c : cases) {
    // Writes the file anew for each case, and the data object below is new as well, so no number
    // is carried over from the case before.
    WriteFile(medium / "setup.ini", std::string("[Setup]\r\nEdition=3\r\nDictionary=") + c.number + "\r\n");
    CInstallationData data;
    std::string error;
    // Loading accepts the number beyond the range without an error; it shows only in the empty
    // folder name.
    ASSERT_TRUE(data.Load(medium.string(), error)) << error;
    EXPECT_EQ(CInstallation::DictionaryFolderName(data.m_dictionaryNumber), c.dictionary) << c.number;
  }
}

TEST_F(InstallerPartsTest, TheDotNetStandInReportsItselfPresentUnlessTheMarkerSaysNo) {
  // Nothing is in the registry yet, and the check takes that as present. Only an Install value of
  // 0 turns the answer round, and 1 turns it back.
  EXPECT_EQ(m_installer->CheckDotNet35(), 1);
  EXPECT_TRUE(m_ui.Messages().empty());
  platform::RegistryKey key;
  ASSERT_EQ(platform::RegistryKey::Create(platform::HKEY_LOCAL_MACHINE,
                                          "SOFTWARE\\Microsoft\\NET Framework Setup\\NDP\\v3.5", key),
            platform::RegResult::Ok);
  key.SetDWord("Install", 0);
  EXPECT_EQ(m_installer->CheckDotNet35(), 0);
  ASSERT_EQ(m_ui.Messages().size(), 1u);
  EXPECT_THAT(m_ui.Messages()[0].text, HasSubstr(".NET Framework Version 3.5"));
  EXPECT_EQ(m_ui.Messages()[0].type, IInstallerUi::kIconError);
  // Exactly one page was opened, by the failed check; the successful one before it opened none.
  EXPECT_THAT(m_ui.OpenedUrls(), ElementsAre(m_installer->GetSettings().m_dotNetDownloadPage));
  key.SetDWord("Install", 1);
  EXPECT_EQ(m_installer->CheckDotNet35(), 1);
}

class SiteToolTest : public InstallerFixture {
 protected:
  // A site tool on a medium of its own that answers as scripted and writes
  // down how it was called.
  void Tool(const std::string& body) {
    m_medium = m_temp->Path() / "medium";
    // The first line of the script appends its arguments to the file calls, so several calls stand
    // there in their order, one per line. echo joins the arguments with blanks, so a site name
    // with blanks looks the same as several arguments.
    WriteScript(m_medium / "intranet/iis/iisautoconf",
                "echo \"$@\" >> " + (m_temp->Path() / "calls").string() + "\n" + body);
    m_installer->SetMediaFolder(m_medium.string());
    m_installer->SetEdition(CServerInstaller::kIntranet);
  }
  std::string Calls() const { return ReadFile(m_temp->Path() / "calls"); }
  fs::path m_medium;
};

TEST_F(SiteToolTest, SiteNamesAreTheTrimmedNonEmptyLines) {
  // The output has blanks around a name, CR LF line ends and a line with nothing but its CR. The
  // first two are trimmed away, the last is dropped, and the blanks inside a name stay.
  Tool("printf '  Default Web Site \\r\\nIntranet\\r\\n\\r\\n'\n");
  std::vector<std::string> sites{"old"};
  EXPECT_EQ(m_installer->ListWebSites(sites), 1);
  EXPECT_THAT(sites, ElementsAre("Default Web Site", "Intranet"));
}

TEST_F(SiteToolTest, OnlyALowerCaseErrorIsAFailureAndThePoolIsMade32BitOnlyAfterASuccess) {
  // The answer to the first call begins with a capital E and must not count as a failure, so all
  // three calls follow one another.
  Tool(
      "case \"$1\" in -capppool) echo 'Error: shown but not an error';; -force32bit) echo ok;; -cvdir) echo ok;; "
      "esac\n");
  EXPECT_EQ(m_installer->CreateVirtualDirectory("Default Web Site", "Kelmorad2012"), 1);
  const std::string web = (Install() / "Intranet/Web").string();
  // The order matters: the pool is made first, then set to 32 bit, and only then is the directory
  // created, with the pool's name as its last argument.
  EXPECT_EQ(Calls(),
            "-capppool KelmoradIntranet2012\n-force32bit KelmoradIntranet2012\n-cvdir Default Web Site "
            "Kelmorad2012 " +
                web + " KelmoradIntranet2012\n");
  EXPECT_TRUE(m_ui.Messages().empty());

  // The script only appends, so the calls of the first half have to go before the second half is
  // checked.
  fs::remove(m_temp->Path() / "calls");
  Tool("echo 'error: the pool exists in another form'\n");
  EXPECT_EQ(m_installer->CreateVirtualDirectory("Default Web Site", "Kelmorad2012"), 0);
  // The failed pool creation is the only call: the pool is not switched to 32 bit and no directory
  // is created.
  EXPECT_EQ(Calls(), "-capppool KelmoradIntranet2012\n");
  ASSERT_EQ(m_ui.Messages().size(), 1u);
  EXPECT_EQ(m_ui.Messages()[0].text, "error: the pool exists in another form\n");
}

TEST_F(SiteToolTest, AToolThatHangsIsStoppedAndCountsAsFailed) {
  CSetupSettings settings = FastSettings();
  // One second instead of the 60 of the fast settings, well below the 30 seconds the tool sleeps.
  settings.m_toolSeconds = 1;
  m_installer->SetSettings(settings);
  // With exec the shell becomes the sleep itself, so stopping the tool's process leaves no
  // sleeping child behind.
  Tool("exec sleep 30\n");
  EXPECT_EQ(m_installer->CreateAppPool(), 0);
  ASSERT_EQ(m_ui.Messages().size(), 1u);
  EXPECT_THAT(m_ui.Messages()[0].text, HasSubstr("error: iisautoconf did not run to its end (259)"));
}

// An administrator check with a given answer.
class FixedAdminCheck : public CAdminCheck {
 public:
  explicit FixedAdminCheck(bool admin) : m_admin(admin) {}
  bool IsUserAdministrator() override { return m_admin; }
  bool m_admin;
};

TEST_F(InstallerPartsTest, TheSetupDoesNotStartWhileTheServerRunsOrForNonAdministrators) {
  FixedAdminCheck admin(true);
  FixedAdminCheck user(false);
  // Zero lets the setup start; any other value is the number of the text that gives the reason, as
  // the LoadText check at the end shows for 10513.
  EXPECT_EQ(SetupStartRefusal(admin), 0u);
  EXPECT_EQ(SetupStartRefusal(user), 10517u);
  // Holding the lock under this name is enough to make the setup believe that the server runs; no
  // server is started. It is released at the end of the test.
  platform::SingleInstanceLock server("KelmoradNWEPServer2012");
  ASSERT_TRUE(server.Acquired());
  EXPECT_EQ(SetupStartRefusal(admin), 10513u);
  // rfind with position 0 looks only at the start of the text, so this is a check of how it
  // begins.
  EXPECT_EQ(m_installer->LoadText(10513).rfind("Auf diesem System l\xE4uft bereits", 0), 0u);
}

TEST_F(InstallerPartsTest, ACancelDuringTheQuestionIsHonouredWhenTheRunGoesOn) {
  Prepare(CServerInstaller::kWorkstation);
  // The question is open before the worker shows anything: it waits at its
  // first status text.
  m_installer->SuspendRun();
  ASSERT_TRUE(m_installer->StartRunThread());
  // The worker is held at this point, so the cancel is set before it goes on; after ResumeRun it
  // has to end as cancelled instead of installing to the end.
  m_installer->Cancel();
  m_installer->ResumeRun();
  ASSERT_TRUE(m_receiver.WaitForEnd(60));
  m_installer->WaitRunThread();
  EXPECT_EQ(m_receiver.m_wParam, 0u);
  EXPECT_EQ(m_receiver.m_lParam, 1);
  ExpectRecordsMatchTheDisk();
}

}  // namespace
}  // namespace setup_test
