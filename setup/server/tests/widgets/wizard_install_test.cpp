// The wizard runs the installation: the progress page shows the installer's
// progress and status from its worker thread, its messages show over the
// sheet, the end message leads to the finished page (success or failure),
// and a cancel during the installation ends the wizard once the installer
// reported back. Screenshots of every page in German and English.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QProgressBar>
#include <QTest>

#include "platform/fs/Locations.h"
#include "platform/ui/testing/Screenshot.h"
#include "platform/ui/testing/MessageBoxAnswerer.h"
#include "setup/server/SetupStrings.h"
#include "setup/server/WizardStrings.h"
#include "setup/server/tests/widgets/wizard_support.h"

namespace setup_test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using P = SetupPage;

class WizardInstallTest : public WizardTest {
 protected:
  // Starts the installation from the start page and records what the
  // progress page shows while it runs.
  void StartAndFollow() {
    // Entries already made are kept on the way.
    GoTo(P::kStartInstall);
    ASSERT_TRUE(Next());
    ASSERT_EQ(Active(), P::kProgress);
    EXPECT_FALSE(ButtonEnabled(CInstallSheet::ID_WIZNEXT));
    EXPECT_FALSE(ButtonEnabled(CInstallSheet::ID_WIZBACK));
    EXPECT_TRUE(ButtonEnabled(platform::IDCANCEL));
    CProgressPage& page = Sheet().ProgressPage();
    EXPECT_EQ(page.GetDlgItemText(CProgressPage::IDC_STATUS), StringOf(IDS_PROGRESS_STATUS, "DE"));
    auto* bar = page.GetDlgItemAs<QProgressBar>(CProgressPage::IDC_PROGRESS);
    WaitFor([&] {
      const std::string status = page.GetDlgItemText(CProgressPage::IDC_STATUS);
      m_statuses.insert(status);
      m_positions.insert(bar->value());
      // The bar while the client setup runs, as the user sees it.
      if (status == StringOf(IDS_INSTALLING_CLIENT_SUPPORT, "DE") && bar->value() > 1 && !m_clientSetupSeen) {
        m_clientSetupSeen = true;
        platform::testing::SaveScreenshot(Sheet(), "wizard-progress-client-setup", "de");
      }
      return Active() != P::kProgress || !Sheet().isVisible();
    });
  }

  std::set<std::string> m_statuses;
  std::set<int> m_positions;
  bool m_clientSetupSeen = false;
};

TEST_F(WizardInstallTest, WorkstationThroughAllPages) {
  // The setup runs as root for the user at the desktop (or as that user).
  std::string why;
  const std::optional<OtherUser> user = FindOtherUser(why);
  ScopedEnv sudo("SUDO_UID", user ? std::optional<std::string>(std::to_string(user->uid)) : std::nullopt);
  Open(CServerInstaller::kWorkstation);
  StartAndFollow();
  ASSERT_EQ(Active(), P::kFinished);
  ASSERT_FALSE(Sheet().IsInstallationFailed()) << ReadFile(platform::InstallFolder() / "install.log");
  EXPECT_TRUE(Messages().empty()) << Messages()[0].text;
  // The worker's status texts and progress reached the page.
  EXPECT_THAT(m_statuses, ::testing::Contains(HasSubstr("Kopiere die Datei")));
  EXPECT_GT(*m_positions.rbegin(), 20);
  // The bar had moved while the client setup ran.
  EXPECT_TRUE(m_clientSetupSeen);
  EXPECT_TRUE(fs::exists(platform::InstallFolder() / "Client/Kelmorad"));
  EXPECT_THAT(ReadFile(platform::InstallFolder() / "install.log"), HasSubstr("Variablen richtig bef\xFCllt..."));

  CFinishedPage& page = Sheet().FinishedPage();
  EXPECT_TRUE(page.IsDlgItemVisible(CFinishedPage::IDC_SUCCESS));
  EXPECT_FALSE(page.IsDlgItemVisible(CFinishedPage::IDC_FAILURE));
  EXPECT_FALSE(page.IsDlgItemVisible(CFinishedPage::IDC_INTRANET));
  EXPECT_TRUE(page.IsDlgItemVisible(CFinishedPage::IDC_START));
  EXPECT_EQ(page.IsDlgButtonChecked(CFinishedPage::IDC_START), platform::BST_CHECKED);
  EXPECT_FALSE(ButtonVisible(CInstallSheet::ID_WIZBACK));
  EXPECT_FALSE(ButtonVisible(CInstallSheet::ID_WIZNEXT));
  EXPECT_FALSE(ButtonVisible(platform::IDCANCEL));
  EXPECT_TRUE(ButtonVisible(CInstallSheet::ID_WIZFINISH));
  EXPECT_EQ(page.GetDlgItemText(CInstallPage::IDC_PAGE_NUMBER), "8");
  // Finish without starting the client.
  page.GetDlgItemAs<QCheckBox>(CFinishedPage::IDC_START)->click();
  ASSERT_TRUE(Sheet().PressButton(CInstallSheet::ID_WIZFINISH));
  EXPECT_FALSE(Sheet().isVisible());
  EXPECT_EQ(Sheet().result(), platform::IDOK);
  EXPECT_FALSE(Sheet().IsInstallationFailed());
}

TEST_F(WizardInstallTest, IntranetReachedAtTheAddressGivenOnTheWebPage) {
  InstallWebServiceStandIn();
  Open(CServerInstaller::kIntranet);
  GoTo(P::kWebDir);
  Sheet().WebDirPage().SetDlgItemText(CWebDirPage::IDC_ADDRESS, "dict.example.org");
  StartAndFollow();
  ASSERT_EQ(Active(), P::kFinished);
  ASSERT_FALSE(Sheet().IsInstallationFailed()) << ReadFile(platform::InstallFolder() / "install.log");
  // The quick-search installer the users download searches there ...
  const std::string setup = ReadFile(platform::InstallFolder() / "Intranet/Web/QuickSearchDownloads/ClientDeploy");
  EXPECT_THAT(setup, HasSubstr("dict.example.org/Kelmorad2012" + std::string(73, ' ')));
  EXPECT_THAT(setup, ::testing::Not(HasSubstr("localhost/Kelmorad2012")));
  // ... and the finished page names the pages' address.
  CFinishedPage& page = Sheet().FinishedPage();
  EXPECT_TRUE(page.IsDlgItemVisible(CFinishedPage::IDC_INTRANET));
  EXPECT_THAT(page.GetDlgItemText(CFinishedPage::IDC_INTRANET), HasSubstr("http://dict.example.org/Kelmorad2012/"));
  EXPECT_EQ(m_installer->GetStartTarget(), "http://dict.example.org/Kelmorad2012/");
}

TEST_F(WizardInstallTest, FinishStartsTheClientAsTheUserWhoRanTheSetup) {
  std::string why;
  const std::optional<OtherUser> user = FindOtherUser(why);
  // Run as root by that user through sudo (or, not being root, as himself).
  ScopedEnv sudo("SUDO_UID", user ? std::optional<std::string>(std::to_string(user->uid)) : std::nullopt);
  const uid_t expected = user ? user->uid : ::geteuid();
  Open(CServerInstaller::kWorkstation);
  StartAndFollow();
  ASSERT_EQ(Active(), P::kFinished);
  ASSERT_FALSE(Sheet().IsInstallationFailed()) << ReadFile(platform::InstallFolder() / "install.log");
  CFinishedPage& page = Sheet().FinishedPage();
  ASSERT_TRUE(page.IsDlgItemVisible(CFinishedPage::IDC_START));
  ASSERT_EQ(page.IsDlgButtonChecked(CFinishedPage::IDC_START), platform::BST_CHECKED);
  // In place of the client a program that tells who started it and where.
  const fs::path out = m_temp->Path() / "out";
  fs::create_directories(out);
  fs::permissions(out, fs::perms::all);
  WriteScript(platform::InstallFolder() / "Client/Kelmorad",
              "echo \"$(id -u) $HOME\" > '" + (out / "who.tmp").string() + "'\nmv '" + (out / "who.tmp").string() +
                  "' '" + (out / "who").string() + "'\n");
  ASSERT_TRUE(Sheet().PressButton(CInstallSheet::ID_WIZFINISH));
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(out / "who"); }));
  const std::string who = ReadFile(out / "who");
  EXPECT_EQ(who.substr(0, who.find(' ')), std::to_string(expected)) << who;
  if (user) {
    EXPECT_THAT(who, ::testing::Not(HasSubstr(" /root"))) << who;
  }
}

TEST_F(WizardInstallTest, RootOnItsOwnIsOfferedNothingToStart) {
  if (::geteuid() != 0) GTEST_SKIP() << "a setup that does not run as root always runs for its own user";
  // No sudo, no pkexec: root logged in itself.
  Open(CServerInstaller::kWorkstation);
  StartAndFollow();
  ASSERT_EQ(Active(), P::kFinished);
  ASSERT_FALSE(Sheet().IsInstallationFailed()) << ReadFile(platform::InstallFolder() / "install.log");
  CFinishedPage& page = Sheet().FinishedPage();
  EXPECT_TRUE(page.IsDlgItemVisible(CFinishedPage::IDC_SUCCESS));
  EXPECT_FALSE(page.IsDlgItemVisible(CFinishedPage::IDC_START));
  EXPECT_EQ(page.IsDlgButtonChecked(CFinishedPage::IDC_START), platform::BST_UNCHECKED);
  EXPECT_FALSE(platform::testing::SaveScreenshot(Sheet(), "wizard-finished-root", "DE").empty());
  page.GetDlgItemAs<QAbstractButton>(CInstallPage::IDC_SWITCH_LANGUAGE)->click();
  EXPECT_EQ(Sheet().GetLanguage(), "EN");
  EXPECT_FALSE(page.IsDlgItemVisible(CFinishedPage::IDC_START));
  EXPECT_FALSE(platform::testing::SaveScreenshot(Sheet(), "wizard-finished-root", "EN").empty());
  ASSERT_TRUE(Sheet().PressButton(CInstallSheet::ID_WIZFINISH));
  EXPECT_FALSE(Sheet().isVisible());
}

TEST_F(WizardInstallTest, FailureShowsItsMessageAndTheFailurePage) {
  // A medium that lacks a dictionary file: the copy step fails.
  const fs::path medium = CopyTestMedium(m_temp->Path() / "medium");
  fs::remove(medium / "dict/Kelmorad2012DE.TRN");
  Open(CServerInstaller::kWorkstation, "DE", false, medium);
  StartAndFollow();
  ASSERT_EQ(Active(), P::kFinished);
  // The step's error box came from the worker thread and showed over the sheet.
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].caption, "Fehler beim Kopieren!");
  EXPECT_EQ(Messages()[0].text, "Die Datei " + (medium / "dict/Kelmorad2012DE.TRN").string() +
                                    " fehlt auf dem Installationsmedium. Bitte wenden Sie sich an die Firma Kelmorad.");
  EXPECT_EQ(Messages()[0].type & platform::MB_ICONMASK, platform::MB_ICONERROR);
  CFinishedPage& page = Sheet().FinishedPage();
  EXPECT_FALSE(page.IsDlgItemVisible(CFinishedPage::IDC_SUCCESS));
  EXPECT_TRUE(page.IsDlgItemVisible(CFinishedPage::IDC_FAILURE));
  // The failure text names the log, which is there, and the uninstaller
  // the failed run left.
  const fs::path log = platform::InstallFolder() / "install.log";
  const fs::path uninstaller = platform::InstallFolder() / "Server/Uninstall";
  EXPECT_TRUE(fs::is_regular_file(log));
  EXPECT_TRUE(fs::is_regular_file(uninstaller));
  EXPECT_EQ(page.GetDlgItemText(CFinishedPage::IDC_FAILURE),
            "Die Installation von KELMORAD 2012 ist fehlgeschlagen.\n\nEinzelheiten stehen in der Datei " +
                log.string() + ". Bitte wenden Sie sich mit dieser Datei an den Support der Firma Kelmorad.\n\n"
                "Was bis dahin installiert wurde, entfernt das Deinstallationsprogramm " + uninstaller.string() +
                ": \xFC" "ber seinen Eintrag im Men\xFC oder als Administrator (root) mit sudo.");
  EXPECT_FALSE(page.IsDlgItemVisible(CFinishedPage::IDC_START));
  EXPECT_EQ(page.IsDlgButtonChecked(CFinishedPage::IDC_START), platform::BST_UNCHECKED);
  EXPECT_TRUE(Sheet().IsInstallationFailed());
  // Escape on the last page ends the wizard at once, without a question.
  const std::size_t shown = Messages().size();
  QTest::keyClick(&Sheet(), Qt::Key_Escape);
  EXPECT_EQ(Messages().size(), shown);
  EXPECT_FALSE(Sheet().isVisible());
  EXPECT_EQ(Sheet().result(), platform::IDOK);
}

TEST_F(WizardInstallTest, TheMissingFileAsTheUserSeesItInEitherLanguage) {
  const fs::path medium = CopyTestMedium(m_temp->Path() / "medium");
  fs::remove(medium / "dict/Kelmorad2012DE.TRN");
  m_scripted.reset();  // the real message box, answered after its screenshot
  for (const std::string language : {"DE", "EN"}) {
    SCOPED_TRACE(language);
    fs::remove_all(platform::InstallFolder());
    m_sheet.reset();
    m_installer = std::make_unique<CServerInstaller>();
    m_installer->SetProgramControl(&m_programs);
    m_installer->SetSystemAccounts(&m_accounts);
    m_installer->SetSettings(FastSettings());
    m_installer->SetContactName("Anna Admin");
    m_installer->SetContactEMail("anna@example.org");
    m_installer->SetContactPhone("+49 30 1234");
    Open(CServerInstaller::kWorkstation, language, false, medium);
    platform::testing::MessageBoxAnswerer answerer(language, {{"wizard-file-missing", QMessageBox::Ok}});
    GoTo(P::kStartInstall);
    ASSERT_TRUE(Next());
    ASSERT_TRUE(WaitFor([&] { return Active() == P::kFinished; }));
    ASSERT_EQ(answerer.Seen().size(), 1u);
    // The failure page names the uninstaller the run left.
    EXPECT_THAT(Sheet().FinishedPage().GetDlgItemText(CFinishedPage::IDC_FAILURE),
                HasSubstr((language == "DE" ? "entfernt das Deinstallationsprogramm " : "is removed by the uninstaller ") +
                          (platform::InstallFolder() / "Server/Uninstall").string()));
    EXPECT_FALSE(platform::testing::SaveScreenshot(Sheet(), "wizard-finished-failed-uninstaller", language).empty());
    const std::string file = (medium / "dict/Kelmorad2012DE.TRN").string();
    EXPECT_EQ(answerer.Seen()[0], language == "DE" ? "Fehler beim Kopieren!: Die Datei " + file +
                                                         " fehlt auf dem Installationsmedium. Bitte wenden Sie sich "
                                                         "an die Firma Kelmorad."
                                                   : "Error while copying!: The file " + file +
                                                         " is missing from the setup medium. Please contact Firma "
                                                         "Kelmorad.");
  }
}

// Holds the run in its step that ends running programs until the test lets
// it go, so that Cancel is pressed while the installation runs, on a busy
// machine as on a quiet one.
class HeldProgramControl : public RecordingProgramControl {
 public:
  int EndPrograms(const std::vector<std::string>& programNames) override {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_entered = true;
    m_changed.wait(lock, [this] { return m_released; });
    return RecordingProgramControl::EndPrograms(programNames);
  }
  bool Entered() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_entered;
  }
  void Release() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_released = true;
    }
    m_changed.notify_all();
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_entered = false;
  bool m_released = false;
};

TEST_F(WizardInstallTest, CancelDuringTheInstallation) {
  HeldProgramControl held;
  m_installer->SetProgramControl(&held);
  // The run goes on and the sheet goes before `held` does, also when the test fails.
  const struct Ender {
    std::unique_ptr<CInstallSheet>& sheet;
    HeldProgramControl& held;
    ~Ender() {
      held.Release();
      sheet.reset();
    }
  } ender{m_sheet, held};
  Open(CServerInstaller::kWorkstation);
  GoTo(P::kStartInstall);
  ASSERT_TRUE(Next());
  CProgressPage& page = Sheet().ProgressPage();
  ASSERT_TRUE(WaitFor([&] { return page.IsWorkerRunning() && held.Entered(); }));
  // No: the installation goes on.
  m_scripted->QueueAnswer(platform::IDNO);
  Sheet().PressButton(platform::IDCANCEL);
  EXPECT_EQ(m_installer->GetCancelFlag(), 0);
  EXPECT_TRUE(Sheet().isVisible());
  // Yes: the cancel flag is set, the wizard stays until the run reported.
  m_scripted->QueueAnswer(platform::IDYES);
  Sheet().PressButton(platform::IDCANCEL);
  EXPECT_EQ(m_installer->GetCancelFlag(), 1);
  ASSERT_EQ(Messages().size(), 2u);
  EXPECT_EQ(Messages()[1].text, StringOf(IDS_CANCEL_QUESTION, "DE"));
  held.Release();
  ASSERT_TRUE(WaitFor([&] { return !Sheet().isVisible(); }));
  EXPECT_EQ(Sheet().result(), platform::IDCANCEL);
  EXPECT_FALSE(page.IsWorkerRunning());
  EXPECT_NE(Active(), P::kFinished);
  EXPECT_FALSE(fs::exists(platform::InstallFolder() / "Client/Kelmorad"));
}

// Every page of the network edition (with the update page), the web
// directory page of the intranet edition and both forms of the finished
// page, in German and English.
TEST_F(WizardTest, Screenshots) {
  const char* names[] = {"welcome",  "sysreq",   "licence", "update",   "destination",
                         "ipconfig", "userdata", "start",   "progress", "finished"};
  for (const std::string language : {"DE", "EN"}) {
    m_sheet.reset();
    fs::remove(platform::InstallFolder() / "install.log");  // the web directory page's lines
    Open(CServerInstaller::kNetwork, language, true);
    ASSERT_EQ(Sheet().GetPageCount(), 10);
    for (int i = 0; i < Sheet().GetPageCount(); ++i) {
      Sheet().SetActivePage(i);
      if (Active() == P::kProgress) {
        Sheet().ProgressPage().KillTimer(CProgressPage::kStartTimer);
        Sheet().ProgressPage().SetStatusText(
            StringOf(IDS_COPYING_FILE, language)
                .replace(StringOf(IDS_COPYING_FILE, language).find("%s"), 2, "Kelmorad2012DE.TRN"));
        Sheet().ProgressPage().SetProgressPosition(37);
      }
      if (Active() == P::kLicAgr && language == "EN") {
        // As the English user sees it after pressing the language button twice.
        Sheet().LicAgrPage().GetDlgItemAs<QAbstractButton>(CInstallPage::IDC_SWITCH_LANGUAGE)->click();
        Sheet().LicAgrPage().GetDlgItemAs<QAbstractButton>(CInstallPage::IDC_SWITCH_LANGUAGE)->click();
      }
      EXPECT_FALSE(platform::testing::SaveScreenshot(Sheet(), std::string("wizard-") + names[i], language).empty());
    }
    // Failed before a log was written, and with the log.
    Sheet().SetInstallationFailed(true);
    Sheet().SetActivePage(Sheet().GetPageCount() - 1);
    EXPECT_EQ(Sheet().FinishedPage().GetDlgItemText(CFinishedPage::IDC_FAILURE),
              StringOf(IDS_FINISHED_FAILURE_NO_LOG, language));
    EXPECT_FALSE(platform::testing::SaveScreenshot(Sheet(), "wizard-finished-failed-nolog", language).empty());
    WriteFile(platform::InstallFolder() / "install.log", "Variablen richtig bef\xFCllt...\r\n");
    Sheet().SetActivePage(Sheet().GetPageCount() - 2);
    Sheet().SetActivePage(Sheet().GetPageCount() - 1);
    EXPECT_THAT(Sheet().FinishedPage().GetDlgItemText(CFinishedPage::IDC_FAILURE),
                HasSubstr((platform::InstallFolder() / "install.log").string()));
    EXPECT_FALSE(platform::testing::SaveScreenshot(Sheet(), "wizard-finished-failed", language).empty());
    // A link in the log's place, which the installation did not write to.
    fs::remove(platform::InstallFolder() / "install.log");
    WriteFile(m_temp->Path() / "elsewhere.log", "not the installation's\r\n");
    fs::create_symlink(m_temp->Path() / "elsewhere.log", platform::InstallFolder() / "install.log");
    Sheet().SetActivePage(Sheet().GetPageCount() - 2);
    Sheet().SetActivePage(Sheet().GetPageCount() - 1);
    std::string refused = StringOf(IDS_FINISHED_FAILURE_LOG_REFUSED, language);
    refused.replace(refused.find("%s"), 2, (platform::InstallFolder() / "install.log").string());
    EXPECT_EQ(Sheet().FinishedPage().GetDlgItemText(CFinishedPage::IDC_FAILURE), refused);
    EXPECT_FALSE(platform::testing::SaveScreenshot(Sheet(), "wizard-finished-failed-loglink", language).empty());
    fs::remove(platform::InstallFolder() / "install.log");

    // A destination the installation cannot use, refused with the real message box.
    m_sheet.reset();
    Open(CServerInstaller::kNetwork, language);
    GoTo(P::kDestination);
    const fs::path shared = m_machine->Root() / "shared";
    fs::create_directories(shared);
    fs::permissions(shared, fs::perms::all);
    Sheet().DestinationPage().SetDlgItemText(CDestinationPage::IDC_FOLDER, (shared / "Kelmorad2012").string());
    m_scripted.reset();
    {
      platform::testing::MessageBoxAnswerer answerer(language, {{"wizard-destination-refused", QMessageBox::Ok}});
      EXPECT_FALSE(Next());
      EXPECT_EQ(answerer.Left(), 0u);
    }
    m_scripted = std::make_unique<platform::testing::CScriptedUi>();

    m_sheet.reset();
    Open(CServerInstaller::kIntranet, language);
    GoTo(P::kWebDir);
    EXPECT_FALSE(platform::testing::SaveScreenshot(Sheet(), "wizard-webdir", language).empty());
    Sheet().WebDirPage().SetDlgItemText(CWebDirPage::IDC_ADDRESS, "dict.example.org");
    GoTo(P::kUserData);
    Sheet().SetActivePage(Sheet().GetPageCount() - 1);
    EXPECT_FALSE(platform::testing::SaveScreenshot(Sheet(), "wizard-finished-intranet", language).empty());
  }
}

}  // namespace
}  // namespace setup_test
