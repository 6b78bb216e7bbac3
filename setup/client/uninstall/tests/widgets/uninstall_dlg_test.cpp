// The server uninstaller's window and message boxes, German and English,
// with a screenshot of each; the run through the window (Yes runs the
// steps, No ends before anything is touched).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <filesystem>

#include "platform/instance/SingleInstance.h"
#include "platform/ui/UiText.h"
#include "platform/ui/testing/Screenshot.h"
#include "setup/client/uninstall/UninstallDlg.h"
#include "setup/client/uninstall/UninstallStrings.h"
#include "setup/client/uninstall/Uninstaller.h"
#include "setup/client/uninstall/tests/uninstall_support.h"
#include "platform/ui/testing/MessageBoxAnswerer.h"
#include "setup/common/RegistryValues.h"

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using platform::testing::MessageBoxAnswerer;

namespace uninstall_test {
namespace {

constexpr const char* kServerKey = "Software\\Dravelmonsen\\Kelmorad\\2012\\Server";

// Every test runs once per language, with "DE" or "EN" as its parameter. Each run starts from an
// installation with one recorded file, Server/DictHost, whose presence afterwards shows whether
// the removal steps ran.
class UninstallDlgTest : public MachineTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    RegisterUninstallStrings();
    // The language has to be in the registry before ReadLanguage is called, and the standard
    // button texts are loaded for the same one, so that window, boxes and buttons agree.
    WriteText(platform::HKEY_CURRENT_USER, "Software\\ZQV\\Settings", "language", Language());
    m_uninstaller.ReadLanguage();
    LoadStandardButtonTexts(Language());
    m_uninstaller.SetSettings(FastSettings());
    m_uninstaller.SetProgramControl(&m_programs);
    Record(kServerKey, "RootDir", Install().string());
    // Put returns the path that is recorded, so the record and the file on disk cannot differ.
    Record(std::string(kServerKey) + "\\InstalledFiles", "NWServer", Put(Install() / "Server/DictHost"));
  }
  std::string Language() const { return GetParam(); }
  // Used in screenshot names. Whatever is not "EN" counts as German here.
  std::string Lower() const { return Language() == "EN" ? "en" : "de"; }

  // Declared before m_uninstaller, which is given its address in SetUp. Members are destroyed in
  // reverse order, so the pointer stays valid as long as the uninstaller lives.
  RecordingPrograms m_programs;
  CUninstaller m_uninstaller;
};

// DoModal is not called here. Caption, status and progress are set by hand, which holds the window
// at a state that would pass too quickly in a real run.
TEST_P(UninstallDlgTest, TheWindowWhileTheStepsRun) {
  CUninstallDlg dialog(m_uninstaller);
  dialog.SetWindowText(m_uninstaller.GetCaption());
  dialog.SetStatusText(m_uninstaller.LoadText(IDS_DELETING_FILES));
  dialog.SetProgress(32);
  EXPECT_FALSE(platform::testing::SaveScreenshot(dialog, "Uninstall", Lower()).empty());
  EXPECT_EQ(dialog.GetWindowText(), Language() == "EN" ? "KELMORAD 2012 Uninstall V. 5.02"
                                                       : "KELMORAD 2012 Deinstallation V. 5.02");
  // The dialog's text is compared as single-byte Windows-1252, where \xF6 is the o with umlaut.
  // The escape ends there because the following "s" is not a hex digit.
  EXPECT_EQ(dialog.GetDlgItemText(CUninstallDlg::IDC_STATUS),
            Language() == "EN" ? "Deleting installed files..." : "L\xF6sche die installierten Dateien...");
  EXPECT_EQ(dialog.GetDlgItemAs<QProgressBar>(CUninstallDlg::IDC_PROGRESS)->value(), 32);
  // While the steps run, the window must not offer Cancel.
  EXPECT_FALSE(dialog.IsDlgItemEnabled(platform::IDCANCEL));
}

TEST_P(UninstallDlgTest, YesRunsEveryStepAndShowsWhatWentWrong) {
  // A server that will not stop and a record outside the installation: the
  // warning and the closing list of errors.
  platform::SingleInstanceLock server(CUninstaller::kServerInstanceName);
  // The test itself holds the server's instance name until it ends, which is what makes the
  // uninstaller see a running server. Without the lock the second box would not come, so the test
  // stops here.
  ASSERT_TRUE(server.Acquired());
  // The file lies under Root() but not under Install(), so the uninstaller reports it as an error
  // instead of deleting it.
  Record(std::string(kServerKey) + "\\InstalledFiles", "Outside", Put(Root() / "srv/other.txt"));
  // The list is in the order in which the boxes open, and it must be in place before DoModal,
  // which does not return until the run is over.
  MessageBoxAnswerer answers(Lower(), {{"Uninstall-question", QMessageBox::Yes},
                                       {"Uninstall-server-running", QMessageBox::Ok},
                                       {"Uninstall-errors", QMessageBox::Ok}});
  CUninstallDlg dialog(m_uninstaller);
  dialog.DoModal();
  EXPECT_EQ(answers.Left(), 0u);
  // An assertion that stops the test, as the lines below index into the list.
  ASSERT_EQ(answers.Seen().size(), 3u);
  EXPECT_THAT(answers.Seen()[0], HasSubstr(Language() == "EN" ? "Remove KELMORAD 2012?" : "KELMORAD 2012 entfernen?"));
  EXPECT_THAT(answers.Seen()[2], HasSubstr("other.txt"));
  // One refused record is enough for the error exit code, although the recorded file inside the
  // installation is deleted as usual.
  EXPECT_EQ(dialog.GetExitCode(), CUninstallFrame::kExitErrors);
  EXPECT_FALSE(fs::exists(Install() / "Server/DictHost"));
}

TEST_P(UninstallDlgTest, TheClosingMessageSaysWhatIsLeftAndWhereWhenTheUninstallerIsGone) {
  // A record the uninstaller refuses (outside the installation): it stays,
  // with the install folder, but the uninstaller goes, as it would refuse
  // the record again.
  Record(std::string(kServerKey) + "\\InstalledFiles", "Uninstall", Put(Install() / "Server/Uninstall"));
  Record(std::string(kServerKey) + "\\InstalledFiles", "Outside", Put(Root() / "srv/other.txt"));
  // Only two boxes are expected: nobody holds the server's instance name here, so the warning
  // about a running server does not appear.
  MessageBoxAnswerer answers(Lower(), {{"Uninstall-question", QMessageBox::Yes}, {"Uninstall-left", QMessageBox::Ok}});
  CUninstallDlg dialog(m_uninstaller);
  dialog.DoModal();
  EXPECT_EQ(answers.Left(), 0u);
  ASSERT_EQ(answers.Seen().size(), 2u);
  const std::string& closing = answers.Seen()[1];
  // The message must give the full path, the install folder and the registry key, because with the
  // uninstaller gone the user has nothing else to find the leftovers with.
  EXPECT_THAT(closing, HasSubstr((Root() / "srv/other.txt").string()));
  EXPECT_THAT(closing, HasSubstr(m_uninstaller.GetRootFolder()));
  EXPECT_THAT(closing, HasSubstr(std::string("HKLM\\") + kServerKey));
  EXPECT_THAT(closing, HasSubstr(Language() == "EN" ? "delete them by hand" : "von Hand"));
  EXPECT_EQ(dialog.GetExitCode(), CUninstallFrame::kExitErrors);
  EXPECT_FALSE(fs::exists(Install() / "Server/Uninstall"));
  // What the message names is so.
  EXPECT_EQ(ReadRegistryText(platform::HKEY_LOCAL_MACHINE, kServerKey, "RootDir"), m_uninstaller.GetRootFolder());
  EXPECT_EQ(ReadRegistryText(platform::HKEY_LOCAL_MACHINE, std::string(kServerKey) + "\\InstalledFiles", "Outside"),
            (Root() / "srv/other.txt").string());
}

TEST_P(UninstallDlgTest, NoEndsBeforeAnythingIsTouched) {
  MessageBoxAnswerer answers(Lower(), {{"", QMessageBox::No}});
  CUninstallDlg dialog(m_uninstaller);
  dialog.DoModal();
  ASSERT_EQ(answers.SeenButtons().size(), 1u);
  const bool german = Language() == "DE";
  // The whole button list is compared, so an extra button, another order or an untranslated text
  // fails the test.
  EXPECT_EQ(answers.SeenButtons()[0], (MessageBoxAnswerer::Buttons{{QMessageBox::Yes, german ? "Ja" : "Yes"},
                                                                   {QMessageBox::No, german ? "Nein" : "No"}}));
  EXPECT_TRUE(dialog.WasDeclined());
  EXPECT_EQ(dialog.GetExitCode(), CUninstallFrame::kExitDeclined);
  EXPECT_TRUE(fs::exists(Install() / "Server/DictHost"));
  // No program may be ended before the question is answered with Yes, so the recorder must have
  // nothing in it.
  EXPECT_TRUE(m_programs.m_ended.empty());
}

// Calls the message function directly, without a dialog. The path passed in is plain text that
// must come back after "sudo "; it is not the fixture's own install folder.
TEST_P(UninstallDlgTest, AUserWhoMayNotChangeTheMachineIsToldHowToRunItAsRoot) {
  MessageBoxAnswerer answers(Lower(), {{"Uninstall-not-administrator", QMessageBox::Ok}});
  EXPECT_EQ(TellNotAdministrator(m_uninstaller, "/opt/Kelmorad2012/Server/Uninstall", "machine.registry", true),
            CUninstallFrame::kExitNotAdministrator);
  ASSERT_EQ(answers.Seen().size(), 1u);
  EXPECT_THAT(answers.Seen()[0], HasSubstr(Language() == "EN" ? "Removing needs administrator rights (root)."
                                                              : "Zum Entfernen werden Administratorrechte (root)"));
  EXPECT_THAT(answers.Seen()[0], HasSubstr("sudo /opt/Kelmorad2012/Server/Uninstall"));
  EXPECT_TRUE(fs::exists(Install() / "Server/DictHost"));
}

// The values are also what SetUp writes to the registry as the language. A third one would need
// its own expectations, since most tests take everything but "EN" as German.
INSTANTIATE_TEST_SUITE_P(Languages, UninstallDlgTest, ::testing::Values("DE", "EN"));

}  // namespace
}  // namespace uninstall_test
