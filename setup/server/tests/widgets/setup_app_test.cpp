// The start of KelmoradNWEPSetup: no wizard while a server of the system
// runs or for a user who is no administrator, none without the medium's
// installation data; otherwise the wizard of the medium's edition, and the
// exit code says how it ended.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "platform/instance/SingleInstance.h"
#include "setup/server/SetupStrings.h"
#include "setup/server/WizardStrings.h"
#include "setup/server/tests/widgets/wizard_support.h"
#include "setup/server/wizard/ServerSetupApp.h"

namespace setup_test {
namespace {

class NoAdministrator : public CServerSetupApp {
 public:
  using CServerSetupApp::CServerSetupApp;
  bool IsUserAdministrator() override { return false; }
};

std::string German(std::uint32_t id) { return CLanguageSupport().LoadStringForLanguage(id, "DE"); }

class SetupAppTest : public WizardTest {};

TEST_F(SetupAppTest, RefusedStarts) {
  if (::geteuid() != 0) GTEST_SKIP() << "the setup runs only as root";
  {
    // A server of the system holds its lock on this machine.
    platform::SingleInstanceLock server("KelmoradNWEPServer2012");
    ASSERT_TRUE(server.Acquired());
    CServerSetupApp app(*m_installer);
    app.SetMediaFolder(TestMedium().string() + "/");
    EXPECT_EQ(app.InitInstance(), CServerSetupApp::kRefused);
  }
  NoAdministrator user(*m_installer);
  user.SetMediaFolder(TestMedium().string() + "/");
  EXPECT_EQ(user.InitInstance(), CServerSetupApp::kRefused);
  CServerSetupApp noMedium(*m_installer);
  noMedium.SetMediaFolder(m_temp->Path().string() + "/");
  EXPECT_EQ(noMedium.InitInstance(), CServerSetupApp::kNoMedium);

  // Only the messages, in German, never the wizard.
  const auto& shown = m_scripted->Shown();
  ASSERT_EQ(shown.size(), 3u);
  for (const auto& window : shown) {
    EXPECT_FALSE(window.isDialog);
    EXPECT_EQ(window.caption, "Fehler!");
    EXPECT_EQ(window.type & platform::MB_ICONMASK, platform::MB_ICONERROR);
  }
  EXPECT_EQ(shown[0].text, German(IDS_SERVER_RUNNING));
  // It says how to start the setup as root.
  EXPECT_EQ(shown[1].text.rfind("Sie m\xFCssen Administrationsrechte besitzen", 0), 0u) << shown[1].text;
  EXPECT_NE(shown[1].text.find("\n\nsudo " + CServerSetupApp::ProgramCommand()), std::string::npos)
      << shown[1].text;
  EXPECT_EQ(CServerSetupApp::ProgramCommand(), std::filesystem::read_symlink("/proc/self/exe").string());
  EXPECT_EQ(shown[2].text.rfind("Die Installationsdaten (", 0), 0u) << shown[2].text;
  EXPECT_NE(shown[2].text.find("setup.ini"), std::string::npos);
}

TEST_F(SetupAppTest, TheMediumsEditionAndACancelledWizard) {
  if (::geteuid() != 0) GTEST_SKIP() << "the setup runs only as root";
  CServerSetupApp app(*m_installer);
  app.SetMediaFolder(TestMedium().string() + "/");
  int pages = 0;
  std::string caption;
  m_scripted->QueueAnswer([&](platform::CDialog& dialog) {
    auto& sheet = dynamic_cast<CInstallSheet&>(dialog);
    pages = sheet.GetPageCount();
    caption = sheet.GetWindowText();
    sheet.PressButton(platform::IDCANCEL);  // the question is answered Yes
    return sheet.result();
  });
  EXPECT_EQ(app.InitInstance(), CServerSetupApp::kCancelled);
  EXPECT_EQ(pages, 9);  // the network edition of the test medium
  EXPECT_EQ(caption, "SETUP - KELMORAD 2012");
  EXPECT_EQ(m_installer->GetEdition(), CServerInstaller::kNetwork);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].text, German(IDS_CANCEL_QUESTION));
  EXPECT_STREQ(CServerSetupApp::VersionMarker(), "__appversion_appversion_0502_appversion_appversion__");
}

}  // namespace
}  // namespace setup_test
