/*
 * Drives the setup's wizard as a user would, from the test's own thread. Open prepares the
 * installer, builds the sheet on it and shows the first page, so it has to come before the other
 * helpers. Next and GoTo then press buttons and fill in entries, while the scripted UI made in
 * SetUp answers the dialogs and boxes that would otherwise block. TearDown takes the sheet away
 * before the scripted UI and the installer's fixture.
 */
#include "setup/server/tests/widgets/wizard_support.h"

#include <QCheckBox>

#include "foundation/desktop/IPCheckDlg.h"
#include "platform/fs/Locations.h"
#include "platform/ui/Controls.h"
#include "testing/ServerSupport.h"

namespace setup_test {

void WizardTest::SetUp() {
  InstallerFixture::SetUp();
  // The destination page then offers the machine's own program folder.
  m_programFiles = std::make_unique<ScopedEnv>("PROGRAMFILES", std::nullopt);
  m_pkexecUid = std::make_unique<ScopedEnv>("PKEXEC_UID", std::nullopt);
  m_sudoUid = std::make_unique<ScopedEnv>("SUDO_UID", std::nullopt);
  m_scripted = std::make_unique<platform::testing::CScriptedUi>();
  m_port = server_test::FreePort();
}

void WizardTest::TearDown() {
  m_sheet.reset();
  m_scripted.reset();
  CInstallPage::SetFolderBrowser({});
  InstallerFixture::TearDown();
  m_programFiles.reset();
  m_sudoUid.reset();
  m_pkexecUid.reset();
}

void WizardTest::Open(std::uint16_t edition, const std::string& language, bool update,
                      const std::filesystem::path& medium) {
  Prepare(edition, medium);
  m_installer->SetUpdate(update);
  m_sheet = std::make_unique<CInstallSheet>(*m_installer);
  m_sheet->SetLanguage(language);
  m_installer->SetLanguage(language);
  ASSERT_TRUE(m_sheet->BuildPages(edition));
  m_sheet->OnInitDialog();
  m_sheet->show();
  QApplication::processEvents();
}

bool WizardTest::Next() {
  const int before = m_sheet->GetActiveIndex();
  m_sheet->PressButton(CInstallSheet::ID_WIZNEXT);
  QApplication::processEvents();
  return m_sheet->GetActiveIndex() != before;
}

// The answer runs when the dialog is shown, after the page has given it address and port. A dialog
// of another type makes the reference cast throw instead of passing unnoticed.
void WizardTest::QueueRealIPCheck() {
  m_scripted->QueueAnswer([](platform::CDialog& dialog) {
    auto& check = dynamic_cast<CIPCheckDlg&>(dialog);
    return check.GetSocketTest().Run() == 1 ? CIPCheckDlg::kReached : CIPCheckDlg::kNotReached;
  });
}

void WizardTest::GoTo(SetupPage page) {
  while (Active() != page) {
    switch (Active()) {
      case SetupPage::kLicAgr:
        // A second click would take the agreement back and turn Next off, so a box already checked
        // is left alone.
        if (m_sheet->LicAgrPage().IsDlgButtonChecked(CLicAgrPage::IDC_AGREE) != platform::BST_CHECKED)
          m_sheet->LicAgrPage().GetDlgItemAs<QCheckBox>(CLicAgrPage::IDC_AGREE)->click();
        break;
      case SetupPage::kIPConfig:
        m_sheet->IPConfigPage().SetDlgItemText(CIPConfigPage::IDC_SERVER, "127.0.0.1");
        m_sheet->IPConfigPage().SetDlgItemText(CIPConfigPage::IDC_PORT, std::to_string(m_port));
        QueueRealIPCheck();
        break;
      case SetupPage::kUserData:
        m_sheet->UserDataPage().SetDlgItemText(CUserDataPage::IDC_NAME, "Anna Admin");
        m_sheet->UserDataPage().SetDlgItemText(CUserDataPage::IDC_EMAIL, "anna@example.org");
        m_sheet->UserDataPage().SetDlgItemText(CUserDataPage::IDC_PHONE, "+49 30 1234");
        break;
      default:
        break;
    }
    const SetupPage before = Active();
    // A failed assertion leaves GoTo but not the test that called it. A target that lies behind is
    // not met and ends here too, once Next no longer changes the page.
    ASSERT_TRUE(Next()) << "stuck on page " << static_cast<int>(before);
  }
}

bool WizardTest::WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    // The condition is tested before the clock, so one already met counts even with a timeout of
    // zero.
    if (std::chrono::steady_clock::now() > end) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

std::vector<platform::testing::ShownWindow> WizardTest::Messages() const {
  std::vector<platform::testing::ShownWindow> boxes;
  for (const auto& shown : m_scripted->Shown())
    if (!shown.isDialog) boxes.push_back(shown);
  return boxes;
}

}  // namespace setup_test
