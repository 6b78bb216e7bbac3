// Installations that fail or are cancelled: the message the user sees, the
// end message, and that everything installed so far is recorded for the
// uninstaller (and nothing more).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "setup/common/ServiceControl.h"
#include "setup/server/tests/installer_support.h"

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace setup_test {
namespace {

// Both helpers read the machine's registry or log file anew on each call, so they tell the state
// at the moment they are asked.
class FailureTest : public InstallerFixture {
 protected:
  // Compares the whole value name and ignores the key, so a record counts whether it lies under
  // the Server or the Client keys.
  bool Recorded(const std::string& name) const {
    for (const Record& record : Records()) {
      if (record.name == name) return true;
    }
    return false;
  }
  // A part of one line is enough; a text spread over two lines is not found.
  bool Logged(const std::string& part) const {
    for (const std::string& line : LogLines()) {
      if (line.find(part) != std::string::npos) return true;
    }
    return false;
  }
};

TEST_F(FailureTest, AMissingDictionaryFileEndsTheNetworkInstallationAfterTheFilesBeforeIt) {
  // The message names the file, in the user's language.
  for (const std::string language : {"DE", "EN"}) {
    SCOPED_TRACE(language);
    // The second language needs an empty machine: the records and log of the first pass would
    // otherwise answer for it. SetUp does not empty m_ui, so each pass records its messages in a
    // ui of its own.
    TearDown();
    SetUp();
    const fs::path medium = CopyTestMedium(m_temp->Path() / "medium");
    fs::remove(medium / "dict/Kelmorad2012EN.TRN");
    CRecordingInstallerUi ui;
    m_installer->SetUserInterface(&ui);
    Prepare(CServerInstaller::kNetwork, medium);
    m_installer->SetLanguage(language);
    EXPECT_EQ(RunToEnd(), 0);
    // The ui of this pass ends with the loop body, but the installer lives on until the next
    // TearDown and must not keep a pointer to it.
    m_installer->SetUserInterface(nullptr);
    // An lParam of 0 marks a failure; a cancelled run also ends with result 0 but sends 1 here.
    EXPECT_EQ(m_receiver.m_lParam, 0);
    ASSERT_EQ(ui.Messages().size(), 1u);
    const std::string file = (medium / "dict/Kelmorad2012EN.TRN").string();
    EXPECT_EQ(ui.Messages()[0].caption, language == "DE" ? "Fehler beim Kopieren!" : "Error while copying!");
    EXPECT_EQ(ui.Messages()[0].text,
              language == "DE"
                  ? "Die Datei " + file + " fehlt auf dem Installationsmedium. Bitte wenden Sie sich an die Firma Kelmorad."
                  : "The file " + file + " is missing from the setup medium. Please contact Firma Kelmorad.");
    EXPECT_EQ(ui.Messages()[0].type, IInstallerUi::kIconError);
    EXPECT_TRUE(Logged("Fehler: " + ui.Messages()[0].text));
    EXPECT_EQ(m_installer->GetStartTarget(), "");
    // The three records fix the copying order around the missing file: EN.KAT was copied before
    // it, and EN.BSF, which comes after it, was not tried.
    EXPECT_TRUE(Recorded("EN.KAT"));
    EXPECT_FALSE(Recorded("EN.TRN"));
    EXPECT_FALSE(Recorded("EN.BSF"));
    EXPECT_FALSE(Recorded("ServerXML"));  // no later step ran
    EXPECT_FALSE(CStandInServiceManager().IsInstalled("KelmoradService2012"));
    ExpectRecordsMatchTheDisk();
  }
}

TEST_F(FailureTest, ACopyThatFailsNamesTheFileTheTargetAndTheReason) {
  // A folder where the file is to go.
  fs::create_directories(Install() / "Server/Kelmorad2012DE.KAT/inside");
  Prepare(CServerInstaller::kWorkstation);
  EXPECT_EQ(RunToEnd(), 0);
  ASSERT_EQ(m_ui.Messages().size(), 1u);
  // 0x15 is 21, the Linux error number EISDIR, and the German words before it are the system's
  // text for that number.
  EXPECT_THAT(m_ui.Messages()[0].text,
              HasSubstr("Die Datei " + (TestMedium() / "dict/Kelmorad2012DE.KAT").string() + " konnte nicht nach " +
                        (Install() / "Server").string() + " kopiert werden: Ist ein Verzeichnis (0x15)"));
}

TEST_F(FailureTest, AMissingSelectionBlockEndsTheInstallationAfterTheFilesBeforeIt) {
  Prepare(CServerInstaller::kWorkstation);
  // The first block is there and only the second is missing, so DE.DIC is still written and the
  // run stops at EN.DIC. It is set after Prepare, which applies the medium's own data to the
  // installer.
  m_installer->SetSelectionData(std::string(40, 'x'), std::nullopt);
  EXPECT_EQ(RunToEnd(), 0);
  // This failure shows no message; only the result and the records tell of it.
  EXPECT_TRUE(m_ui.Messages().empty());
  EXPECT_TRUE(Recorded("DE.DIC"));
  EXPECT_TRUE(Recorded("EN.BSF"));
  EXPECT_FALSE(Recorded("EN.DIC"));
  ExpectRecordsMatchTheDisk();
}

TEST_F(FailureTest, AMissingIntranetDictionaryFileNamesTheDictionaryAndTheWebServiceRunsAgain) {
  // The web service must run before the installation, or finding it running at the end would say
  // nothing about its restart.
  InstallWebServiceStandIn();
  const fs::path medium = CopyTestMedium(m_temp->Path() / "medium");
  fs::remove(medium / "intranet/dicts/Allgemein/Kelmorad2006StickEN.TRN");
  Prepare(CServerInstaller::kIntranet, medium);
  EXPECT_EQ(RunToEnd(), 0);
  EXPECT_THAT(MessageTexts(),
              ElementsAre("Diese Installationsdatei enth\xE4lt die notwendigen W\xF6terbuchdateien 'Allgemein' nicht - "
                          "bitte wenden Sie sich an die Firma Kelmorad."));
  // The files of one dictionary are copied in turn: the SWA file before the missing one stays
  // recorded, so that the uninstaller finds it.
  EXPECT_TRUE(Recorded("Allgemein_Kelmorad2006StickEN.SWA"));
  EXPECT_FALSE(Recorded("Allgemein_Kelmorad2006StickEN.TRN"));
  EXPECT_FALSE(fs::exists(Install() / "Intranet/Data/Tools"));
  // Steps 16 to 18 ran all the same.
  EXPECT_TRUE(Logged("Setzte Dateiberechtigungen..."));
  EXPECT_TRUE(CStandInServiceManager().IsRunning("w3svc"));
  ExpectRecordsMatchTheDisk();
}

TEST_F(FailureTest, AnUnknownIntranetDictionaryNumberEndsTheInstallation) {
  Prepare(CServerInstaller::kIntranet);
  m_installer->SetDictionaryNumber(10);
  EXPECT_EQ(RunToEnd(), 0);
  ASSERT_EQ(MessageTexts().size(), 1u);
  // Only the number is looked for, so the wording of the message may change without breaking this
  // test.
  EXPECT_THAT(MessageTexts()[0], HasSubstr("10"));
  ExpectRecordsMatchTheDisk();
}

// A service manager whose starts fail (as a broken service registration would).
class FailingStartServiceManager : public CStandInServiceManager {
 public:
  bool Start(std::string_view) override { return false; }
};

TEST_F(FailureTest, AFailingServiceStartEndsTheRunBeforeTheConsoleStarts) {
  FailingStartServiceManager services;
  m_installer->SetServiceManager(&services);
  Prepare(CServerInstaller::kNetwork);
  EXPECT_EQ(RunToEnd(), 0);
  EXPECT_EQ(m_receiver.m_lParam, 0);
  EXPECT_TRUE(m_ui.Messages().empty());  // only the log tells
  EXPECT_TRUE(Logged("Starte den Service..."));
  // The service is started before the console, so a failed start leaves no trace of the console's
  // command line in the log.
  EXPECT_FALSE(Logged("-RUN MINIMIZED"));
  EXPECT_TRUE(services.IsInstalled("KelmoradService2012"));  // the wrapper registered it
  EXPECT_EQ(m_installer->GetStartTarget(), "");
  ExpectRecordsMatchTheDisk();
}

TEST_F(FailureTest, ACancelFailsTheStepAtItsNextCheckPoint) {
  // A cancel does not interrupt the work in hand. In the second case it comes with the status text
  // for Kelmorad2012DE.SWA: that file is still copied and recorded as DE.SWA, and the check before
  // the next file stops the run, so DE.KAT is missing.
  struct Case {
    std::uint16_t edition;
    const char* cancelAt;               // the status text shown when the user cancels
    std::vector<std::string> recorded;  // what was installed before the check point
    std::vector<std::string> notRecorded;
  };
  const Case cases[] = {
      {CServerInstaller::kNetwork, "Erzeuge die Client-Unterst\xFCtzung...", {"ClientDeployTmp"}, {"ClientDeploy"}},
      {CServerInstaller::kNetwork, "Kopiere die Datei Kelmorad2012DE.SWA", {"DE.IDS", "DE.SWA"}, {"DE.KAT"}},
      {CServerInstaller::kWorkstation, "Kopiere die Hilfe...", {"FileCopied0", "FileCopied1"}, {"ServerXML", "Update"}},
      {CServerInstaller::kNetwork,
       "Erzeuge die Verkn\xFCpfungen...",
       {"Uninstall", "AdminDesk", "Update", "ServerHelp"},
       {"AutostartAdminDesk"}},
      {CServerInstaller::kNetwork, "Installiere die Serviceunterst\xFCtzung...", {"AutostartAdminDesk"}, {}},
      {CServerInstaller::kIntranet,
       "Kopiere die Datei globals.xml",
       {"globals_xml", "QuickSearchSetup", "INTRANETCOM", "SORTWORDINI"},
       {"Update"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cancelAt);
    // Without a fresh machine the cases would disturb each other: the fourth records Update, which
    // the sixth expects to be missing.
    TearDown();
    SetUp();
    CancellingUi ui;
    // Taken after SetUp, which makes a new installer for each case; an earlier pointer would lead
    // to the destroyed one.
    ui.m_installer = m_installer.get();
    ui.m_cancelAt = c.cancelAt;
    m_installer->SetUserInterface(&ui);
    Prepare(c.edition);
    EXPECT_EQ(RunToEnd(), 0);
    EXPECT_EQ(m_receiver.m_lParam, 1);
    // Shows that the text was really reached; if a status text is reworded, the case fails here
    // instead of passing without its cancel.
    EXPECT_THAT(ui.StatusTexts(), Contains(c.cancelAt));
    EXPECT_EQ(m_installer->GetStartTarget(), "");
    for (const std::string& name : c.recorded) EXPECT_TRUE(Recorded(name)) << name;
    for (const std::string& name : c.notRecorded) EXPECT_FALSE(Recorded(name)) << name;
    ExpectRecordsMatchTheDisk();
    m_installer->SetUserInterface(nullptr);
  }
}

TEST_F(FailureTest, AFailingSiteToolShowsItsOutputAndNoVirtualDirectoryIsRecorded) {
  Prepare(CServerInstaller::kIntranet);
  // Called directly, without a run thread, so the return value is the operation's own and no end
  // message is sent.
  EXPECT_EQ(m_installer->CreateVirtualDirectory("No Such Site", "Kelmorad2012"), 0);
  ASSERT_EQ(m_ui.Messages().size(), 1u);
  EXPECT_THAT(m_ui.Messages()[0].text, HasSubstr("error: there is no web site No Such Site"));
  EXPECT_EQ(m_ui.Messages()[0].caption, "Fehler!");
  platform::RegistryKey vdir;
  EXPECT_NE(platform::RegistryKey::Open(platform::HKEY_LOCAL_MACHINE, "Software\\ZQV\\Server\\VDir", vdir),
            platform::RegResult::Ok);
}

TEST_F(FailureTest, AMissingSiteToolIsAFailureReportedOncePerCall) {
  const fs::path medium = CopyTestMedium(m_temp->Path() / "medium");
  fs::remove_all(medium / "intranet/iis");
  Prepare(CServerInstaller::kIntranet, medium);
  // The old entry shows that a failed listing leaves the caller's list as it was; a successful one
  // replaces it.
  std::vector<std::string> sites{"stale"};
  EXPECT_EQ(m_installer->ListWebSites(sites), 0);
  EXPECT_EQ(sites, std::vector<std::string>{"stale"});
  EXPECT_EQ(m_installer->CreateVirtualDirectory("Default Web Site", "Kelmorad2012"), 0);
  // One message for each of the two calls: creating the directory takes several calls of the tool,
  // but the first failure ends it.
  EXPECT_THAT(MessageTexts(), ElementsAre("Das Setup kann nicht auf den IIS zugreifen (0x01)",
                                          "Das Setup kann nicht auf den IIS zugreifen (0x01)"));
  EXPECT_TRUE(Logged("Error: Cannot locate iisautoconf.exe"));
}

}  // namespace
}  // namespace setup_test
