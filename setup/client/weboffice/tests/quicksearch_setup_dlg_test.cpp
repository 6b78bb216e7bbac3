// The quick-search installer's window, headless: its texts and buttons in
// German and English, the install type and its folder, the language switch
// and the help address, a silent start, and install and removal through the
// window with the information and error dialogs they show (screenshots of
// each in both languages).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>

#include "foundation/desktop/ErrorDialog.h"
#include "foundation/desktop/InfoDialog.h"
#include "foundation/desktop/SkinRules.h"
#include "foundation/desktop/tests/dialog_support.h"
#include "foundation/RegValue.h"
#include "platform/ui/testing/Screenshot.h"
#include "platform/ui/testing/ScriptedUi.h"
#include "setup/client/weboffice/QuickSearchSetupDlg.h"
#include "setup/client/weboffice/QuickSearchSetupStrings.h"
#include "setup/client/weboffice/tests/weboffice_support.h"
#include "setup/common/AdminCheck.h"

namespace {

namespace fs = std::filesystem;
using desktop_testing::RunModal;
using Dlg = CQuickSearchSetupDlg;
using ::testing::HasSubstr;

// 40 characters of address and 62 blanks make 102, the length of the installer's slot, padded as
// the server pads it. The address lacks its final "/", so the tests also see ServerUrlFromSlot cut
// the blanks and append it.
const std::string kSlot = "http://intranet.example.org/Kelmorad2012" + std::string(62, ' ');

// Answers the administrator question with a fixed value, so that the tests do not depend on the
// rights of the user who runs them.
class FixedAdminCheck : public CAdminCheck {
 public:
  explicit FixedAdminCheck(bool admin) : m_admin(admin) {}
  bool IsUserAdministrator() override { return m_admin; }

 private:
  bool m_admin;
};

// The window with the addresses it would open recorded.
class TestDlg : public Dlg {
 public:
  using Dlg::Dlg;
  // Kept in the order of the calls, so that a test can compare the whole list at once and notice a
  // missing or an extra address.
  std::vector<std::string> m_opened;

 protected:
  void OpenAddress(const std::string& address) override { m_opened.push_back(address); }
};

class QuickSearchSetupDlgTest : public weboffice_test::MachineTest {
 protected:
  // Writes the language to the user's registry entry. The tests call this before they construct
  // the dialog, which then starts in that language.
  void SetLanguage(const std::string& code) {
    CRegValue(HKEY_CURRENT_USER, kSharedRegistryBase, CRegValue::KEY_ALL_ACCESS, kLanguageSubKey, kLanguageValueName)
        .WriteString(code);
  }
};

TEST_F(QuickSearchSetupDlgTest, ShowsItsTextsAndButtonsInTheUsersLanguage) {
  struct Case {
    const char* language;
    const char* title;
    const char* currentUser;
    const char* typeCaption;
    int shown;
    int hidden;
  };
  // The title is text 11000 of the language followed by 5 and 1 from the constructor's SkinTitle,
  // shown as 5.01. The Install pair stands for the four pairs of buttons: one twin shown, the
  // other hidden.
  const Case cases[] = {
      {"DE", "KELMORAD Office Integration 5.01", "Nur f\xFCr aktuellen Benutzer installieren (Standard)",
       "Installationstyp", Dlg::IDC_INSTALL_DE, Dlg::IDC_INSTALL_EN},
      {"EN", "KELMORAD office integration 5.01", "Install for current user only (default)", "Install type",
       Dlg::IDC_INSTALL_EN, Dlg::IDC_INSTALL_DE},
  };
  for (const Case& c : cases) {
    SetLanguage(c.language);
    FixedAdminCheck admin(true);
    TestDlg dialog(kSlot, 0, nullptr, &admin);
    const std::string lower = c.language == std::string("DE") ? "de" : "en";
    // The checks run in the callback while the dialog is modal; RunModal returns the code that
    // EndDialog was given.
    const int result = RunModal(dialog, "webofficesetup", lower, [&](platform::CDialog&) {
      EXPECT_EQ(dialog.GetWindowText(), c.title);
      EXPECT_EQ(dialog.GetDlgItemText(Dlg::IDC_CURRENT_USER), c.currentUser);
      EXPECT_EQ(dialog.GetDlgItemText(Dlg::IDC_TYPE_CAPTION), c.typeCaption);
      EXPECT_EQ(dialog.GetDlgItemText(Dlg::IDC_SERVER), "http://intranet.example.org/Kelmorad2012/");
      // No radio button has been touched yet: OnInitDialog chose the current user and derived the
      // folder from it.
      EXPECT_EQ(dialog.GetDlgItemText(Dlg::IDC_FOLDER), (Home() / ".local/share/KELMORAD2012").string() + "/");
      EXPECT_TRUE(dialog.IsDlgItemVisible(c.shown));
      EXPECT_FALSE(dialog.IsDlgItemVisible(c.hidden));
      EXPECT_EQ(dialog.IsDlgButtonChecked(Dlg::IDC_CURRENT_USER), 1);
      EXPECT_TRUE(dialog.IsDlgItemEnabled(Dlg::IDC_ALL_USERS));
      EXPECT_EQ(dialog.width(), 600);
      // Each English button stands where its German twin stands.
      EXPECT_EQ(dialog.GetItemRect(Dlg::IDC_CANCEL_EN).left, dialog.GetItemRect(Dlg::IDC_CANCEL_DE).left);
      // The install type decides the folder.
      dialog.CheckDlgButton(Dlg::IDC_CURRENT_USER, 0);
      dialog.CheckDlgButton(Dlg::IDC_ALL_USERS, 1);
      // Checking the button does not change the folder by itself in this test; OnCommand does,
      // through OnInstallTypeChanged.
      dialog.OnCommand(Dlg::IDC_ALL_USERS);
      EXPECT_EQ(dialog.GetInstallType(), 1);
      EXPECT_EQ(dialog.GetDlgItemText(Dlg::IDC_FOLDER), (Root() / "usr/local/share/KELMORAD2012").string() + "/");
      // The German id also serves in the English run, as OnCommand treats both twins alike, shown
      // or hidden.
      dialog.OnCommand(Dlg::IDC_CANCEL_DE);
    });
    EXPECT_EQ(result, platform::IDCANCEL);
    EXPECT_FALSE(fs::exists(Home() / ".local/share/KELMORAD2012/KelmoradQuickSearch"));
  }
}

// The darkest grey of the text of `control` as drawn (0 black .. 255 white).
int DarkestGrey(QWidget& control) {
  // grab draws the control into an image of its own, whatever covers it on the screen. The search
  // starts at 255, so an empty image gives 255 and a single black pixel is enough for 0.
  const QImage image = control.grab().toImage();
  int darkest = 255;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) darkest = std::min(darkest, qGray(image.pixel(x, y)));
  }
  return darkest;
}

// For a user who is no administrator the all-users install cannot be chosen,
// and its button shows it: its text is drawn grey, not black like the other's.
TEST_F(QuickSearchSetupDlgTest, WithoutAdministratorRightsAllUsersCannotBeChosenAndLooksIt) {
  for (const char* language : {"DE", "EN"}) {
    SetLanguage(language);
    FixedAdminCheck admin(false);
    TestDlg dialog(kSlot, 0, nullptr, &admin);
    const std::string lower = language == std::string("DE") ? "de" : "en";
    RunModal(dialog, "webofficesetup-no-administrator", lower, [&](platform::CDialog&) {
      EXPECT_FALSE(dialog.IsDlgItemEnabled(Dlg::IDC_ALL_USERS));
      EXPECT_TRUE(dialog.IsDlgItemEnabled(Dlg::IDC_CURRENT_USER));
      const int enabled = DarkestGrey(*dialog.GetDlgItem(Dlg::IDC_CURRENT_USER));
      const int disabled = DarkestGrey(*dialog.GetDlgItem(Dlg::IDC_ALL_USERS));
      EXPECT_LT(enabled, 40) << language;
      // With the enabled text at 0, the disabled one needs at least 41 to pass. The darkest pixels
      // are compared because the smoothed edges of letters have lighter shades in both.
      EXPECT_GT(disabled, enabled + 40) << language;
      // Still readable on the grey.
      EXPECT_LT(disabled, qGray(kSkinGrey)) << language;
      dialog.OnCommand(Dlg::IDC_CANCEL_EN);
    });
  }
}

TEST_F(QuickSearchSetupDlgTest, TheLanguageSwitchChangesTextsButtonsAndHelpForThisRunOnly) {
  SetLanguage("DE");
  FixedAdminCheck admin(true);
  TestDlg dialog(kSlot, 0, nullptr, &admin);
  RunModal(dialog, "", "", [&](platform::CDialog&) {
    // Help is asked for before and after the switch, so the list checked below holds the German
    // page first and the English page second.
    dialog.OnCommand(Dlg::IDC_HELP);
    dialog.OnCommand(Dlg::IDC_SWITCH_LANGUAGE);
    EXPECT_EQ(dialog.GetDlgItemText(Dlg::IDC_FOLDER_CAPTION), "Install into");
    EXPECT_TRUE(dialog.IsDlgItemVisible(Dlg::IDC_UNINSTALL_EN));
    EXPECT_FALSE(dialog.IsDlgItemVisible(Dlg::IDC_UNINSTALL_DE));
    EXPECT_EQ(dialog.GetDlgItem(Dlg::IDC_HELP)->toolTip().toStdString(), "Help for Quick Search");
    dialog.OnCommand(Dlg::IDC_HELP);
    dialog.OnCommand(Dlg::IDC_LOGO);
    dialog.OnCommand(Dlg::IDC_BROWSE_EN);  // no action
    dialog.OnCommand(Dlg::IDC_SWITCH_LANGUAGE);
    EXPECT_EQ(dialog.GetDlgItemText(Dlg::IDC_FOLDER_CAPTION), "Installieren nach:");
    dialog.OnCommand(Dlg::IDC_CANCEL_DE);
  });
  // Three entries in all: the Browse command has added none. Both help pages begin with the slot's
  // address and the "/" appended to it.
  EXPECT_EQ(dialog.m_opened, (std::vector<std::string>{"http://intranet.example.org/Kelmorad2012/hlp/Client/index.htm",
                                                        "http://intranet.example.org/Kelmorad2012/hlp/Client/index_en.htm",
                                                        "http://www.kelmorad.example"}));
  // Not stored: the user's language is still German.
  EXPECT_EQ(CRegValue(HKEY_CURRENT_USER, kSharedRegistryBase, CRegValue::KEY_ALL_ACCESS, kLanguageSubKey,
                      kLanguageValueName)
                .ReadString(""),
            "DE");
}

TEST_F(QuickSearchSetupDlgTest, ASilentStartEndsAtOnceAndInstallsNothing) {
  FixedAdminCheck admin(true);
  TestDlg dialog(kSlot, 1, nullptr, &admin);
  // DoModal returns without any command from the test, since OnInitDialog ends the dialog with
  // IDOK for a silent value other than 0.
  EXPECT_EQ(dialog.DoModal(), platform::IDOK);
  EXPECT_FALSE(fs::exists(Home() / ".local/share/KELMORAD2012"));
}

TEST_F(QuickSearchSetupDlgTest, InstallAndUninstallShowTheirOutcomeAndEndTheWindow) {
  for (const char* language : {"DE", "EN"}) {
    SCOPED_TRACE(language);
    Fresh();
    SetLanguage(language);
    const std::string lower = language == std::string("DE") ? "de" : "en";
    const bool german = lower == "de";
    // Install comes first and Uninstall works on what it left: Fresh is called once per language,
    // not once per button.
    for (const int button : {Dlg::IDC_INSTALL_DE, Dlg::IDC_UNINSTALL_DE}) {
      FixedAdminCheck admin(true);
      // No setup object is passed, so the dialog's own CQuickSearchSetup does the work and puts
      // the tool below Home().
      TestDlg dialog(kSlot, 0, nullptr, &admin);
      std::string shownText;
      const int result = RunModal(dialog, "", "", [&](platform::CDialog&) {
        platform::testing::CScriptedUi ui;
        // The answer is queued before the command is sent, because OnCommand does not come back
        // until the information dialog has been closed.
        ui.QueueAnswer([&](platform::CDialog& info) {
          platform::testing::SaveScreenshot(
              info, button == Dlg::IDC_INSTALL_DE ? "webofficesetup-installed" : "webofficesetup-removed", lower);
          shownText = info.GetDlgItemText(CInfoDialog::IDC_TEXT);
          EXPECT_EQ(info.GetTemplateId(), german ? 324 : 323);
          EXPECT_EQ(info.GetWindowText(), german ? "Fertig!" : "Finished!");
          return platform::IDOK;
        });
        // The loop runs over the German ids; in the English run the id is exchanged for that of
        // its twin.
        dialog.OnCommand(german ? button : button == Dlg::IDC_INSTALL_DE ? Dlg::IDC_INSTALL_EN : Dlg::IDC_UNINSTALL_EN);
      });
      // This IDOK comes from Install or Uninstall, which end the dialog after a success, not from
      // the answer given to the information dialog.
      EXPECT_EQ(result, platform::IDOK);
      if (button == Dlg::IDC_INSTALL_DE) {
        EXPECT_EQ(shownText, german ? "Die Schnellsuche wurde auf Ihrem Rechner installiert!"
                                    : "Quick Search was successful installed!");
        const fs::path tool = Home() / ".local/share/KELMORAD2012/KelmoradQuickSearch";
        // The tool's slot has to hold the address with the "/" that kSlot lacks.
        EXPECT_EQ(weboffice_test::SlotHolding(tool, "http://intranet.example.org/Kelmorad2012/").size(), 138u);
      } else {
        EXPECT_EQ(shownText, german ? "Die Schnellsuche wurde entfernt!" : "Quick Search has been removed!");
        EXPECT_FALSE(fs::exists(Home() / ".local/share/KELMORAD2012/KelmoradQuickSearch"));
      }
    }
  }
}

TEST_F(QuickSearchSetupDlgTest, AFailedInstallShowsTheErrorAndTheWindowStaysOpen) {
  for (const char* language : {"DE", "EN"}) {
    SCOPED_TRACE(language);
    Fresh();
    SetLanguage(language);
    const std::string lower = language == std::string("DE") ? "de" : "en";
    // The install folder cannot be made: a file stands in its place.
    setup_test::WriteFile(Home() / ".local/share/KELMORAD2012", "x");
    FixedAdminCheck admin(true);
    TestDlg dialog(kSlot, 0, nullptr, &admin);
    const int result = RunModal(dialog, "", "", [&](platform::CDialog&) {
      {
        platform::testing::CScriptedUi ui;
        ui.QueueAnswer([&](platform::CDialog& error) {
          platform::testing::SaveScreenshot(error, "webofficesetup-error", lower);
          const std::string text = error.GetDlgItemText(CErrorDialog::IDC_MESSAGE);
          EXPECT_THAT(text, HasSubstr(lower == "de" ? "Die Schnellsuche konnte nicht installiert werden!"
                                                    : "Installing Quick Search failed."));
          EXPECT_THAT(text, HasSubstr((Home() / ".local/share/KELMORAD2012/KelmoradQuickSearch").string()));
          // Code 2 stands for a tool file that was not written, here because its folder's path is
          // taken by a file. The message names the tool's path, the folder followed by the
          // program's name.
          EXPECT_EQ(error.GetDlgItemText(CErrorDialog::IDC_CODE), "(0x00000002)");
          EXPECT_EQ(error.GetWindowText(), lower == "de" ? "Fehler" : "Error");
          EXPECT_EQ(error.width(), 400);
          return platform::IDOK;
        });
        dialog.OnCommand(Dlg::IDC_INSTALL_DE);
        // One dialog and no more: the error is not followed by the information dialog.
        EXPECT_EQ(ui.Shown().size(), 1u);
      }
      // Install ends the dialog after a success alone, so the window is still running and takes
      // the Cancel command, which gives IDCANCEL.
      EXPECT_TRUE(dialog.IsModalRunning());
      dialog.OnCommand(Dlg::IDC_CANCEL_DE);
    });
    EXPECT_EQ(result, platform::IDCANCEL);
  }
}

}  // namespace
