// The client uninstaller's window and message boxes, German and English,
// with a screenshot of each.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/ui/testing/Screenshot.h"
#include "setup/client/removal/ClientRemoval.h"
#include "setup/client/removal/ClientRemovalDlg.h"
#include "setup/client/uninstall/tests/uninstall_support.h"
#include "platform/ui/testing/MessageBoxAnswerer.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using platform::testing::MessageBoxAnswerer;

namespace uninstall_test {
namespace {

// Each test runs once per language. SetUp stores the language as a setting, has the removal read
// it back, and records one installed file, so the dialog tests go through the same lookup of texts
// as the program and have something to remove.
class ClientRemovalDlgTest : public MachineTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    RegisterClientRemovalStrings();
    const std::string key = CClientRemoval::ProductKey(2009);
    // The setting has to be in the user's key of the 2009 version before ReadLanguage is called,
    // since that is where the language is taken from.
    WriteText(platform::HKEY_CURRENT_USER, key + "\\Settings", "language", Language());
    m_removal.ReadLanguage();
    LoadStandardButtonTexts(Language());
    m_removal.SetSettings(FastSettings());
    m_removal.SetProgramControl(&m_programs);
    Record(key, "RootDir", Install().string());
    // Besides RootDir this is the only record, so the file's disappearance shows that the steps
    // really ran.
    Record(key + "\\InstalledFiles", "Client", Put(Install() / "Client/Kelmorad"));
  }
  std::string Language() const { return GetParam(); }
  std::string Lower() const { return Language() == "EN" ? "en" : "de"; }

  // Declared before m_removal, which holds its address, and so destroyed after it.
  RecordingPrograms m_programs;
  CClientRemoval m_removal{2009};
};

TEST_P(ClientRemovalDlgTest, TheWindowWhileTheStepsRun) {
  CClientRemovalDlg dialog(m_removal);
  // The dialog is filled by hand and never run, so the picture always shows the same state and
  // nothing is removed.
  dialog.SetWindowText(m_removal.GetCaption());
  dialog.SetStatusText(m_removal.LoadText(IDS_REMOVING_QUICKSEARCH));
  dialog.SetProgress(10);
  EXPECT_FALSE(platform::testing::SaveScreenshot(dialog, "ClientRemoval", Lower()).empty());
  EXPECT_EQ(dialog.GetWindowText(), Language() == "EN" ? "KELMORAD 2009 Uninstall 4.03"
                                                       : "KELMORAD 2009 Deinstallation 4.03");
}

TEST_P(ClientRemovalDlgTest, YesRemovesAndSaysSo) {
  // The answers must be in place before DoModal, which does not return until the dialog is
  // finished and so leaves the test no chance to press a button itself.
  MessageBoxAnswerer answers(Lower(), {{"ClientRemoval-question", QMessageBox::Yes},
                                       {"ClientRemoval-finished", QMessageBox::Ok}});
  CClientRemovalDlg dialog(m_removal);
  dialog.DoModal();
  ASSERT_EQ(answers.Seen().size(), 2u);
  EXPECT_THAT(answers.Seen()[0], HasSubstr(Language() == "EN" ? "whole KELMORAD 2009 client" : "den KELMORAD 2009 Client"));
  // The German text is cut off before its umlaut, so the comparison does not depend on how that
  // letter is encoded.
  EXPECT_THAT(answers.Seen()[1],
              HasSubstr(Language() == "EN" ? "Uninstall finished without errors." : "fehlerfrei ausgef"));
  EXPECT_EQ(dialog.GetExitCode(), CUninstallFrame::kExitSuccess);
  EXPECT_FALSE(fs::exists(Install() / "Client/Kelmorad"));
}

TEST_P(ClientRemovalDlgTest, ErrorsAreListedAtTheEnd) {
  // The path is recorded like an installed file but lies outside the install folder. The
  // uninstaller must refuse it and name it in the closing box.
  Record(CClientRemoval::ProductKey(2009) + "\\InstalledFiles", "Outside", Put(Root() / "srv/other.txt"));
  MessageBoxAnswerer answers(Lower(), {{"", QMessageBox::Yes}, {"ClientRemoval-errors", QMessageBox::Ok}});
  CClientRemovalDlg dialog(m_removal);
  dialog.DoModal();
  ASSERT_EQ(answers.Seen().size(), 2u);
  EXPECT_THAT(answers.Seen()[1], HasSubstr("other.txt"));
  EXPECT_EQ(dialog.GetExitCode(), CUninstallFrame::kExitErrors);
}

TEST_P(ClientRemovalDlgTest, AQuickSearchToolThatStaysIsNamedWithWhereItIsRecorded) {
  // The user's record names a tool outside every folder the uninstaller may
  // clean: it stays, and the closing message says so and where.
  const std::string key = CClientRemoval::ProductKey(2009);
  const std::string tool = Put(Root() / "srv/tools/KelmoradQuickSearch");
  WriteText(platform::HKEY_CURRENT_USER, key, "QuickSearch", tool);
  MessageBoxAnswerer answers(Lower(), {{"", QMessageBox::Yes}, {"ClientRemoval-left", QMessageBox::Ok}});
  CClientRemovalDlg dialog(m_removal);
  dialog.DoModal();
  // No prepared answer may be left over, which shows that the closing box was the one named
  // ClientRemoval-left.
  EXPECT_EQ(answers.Left(), 0u);
  ASSERT_EQ(answers.Seen().size(), 2u);
  const std::string& closing = answers.Seen()[1];
  EXPECT_THAT(closing, HasSubstr(tool));
  EXPECT_THAT(closing, HasSubstr(m_removal.GetRootFolder()));
  EXPECT_THAT(closing, HasSubstr("HKLM\\" + key));
  EXPECT_THAT(closing, HasSubstr(Language() == "EN" ? "delete them by hand" : "von Hand"));
  // The success text must be missing from the box, not merely followed by the warning.
  EXPECT_THAT(closing, ::testing::Not(HasSubstr(m_removal.LoadText(IDS_REMOVED_WITHOUT_ERRORS))));
  EXPECT_EQ(dialog.GetExitCode(), CUninstallFrame::kExitErrors);
  EXPECT_TRUE(fs::exists(tool));
  EXPECT_FALSE(fs::exists(Install() / "Client/Kelmorad"));
}

// The strings reach the tests through GetParam. Four tests with two languages make eight runs.
INSTANTIATE_TEST_SUITE_P(Languages, ClientRemovalDlgTest, ::testing::Values("DE", "EN"));

}  // namespace
}  // namespace uninstall_test
