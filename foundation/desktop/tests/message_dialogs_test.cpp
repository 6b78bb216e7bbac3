/*
 * Runs the error, info and question dialogs in their different forms and checks what they show and
 * which answer they return. A test stores the language in the private registry, builds the dialog,
 * fills its public fields and gives RunModal a lambda that inspects the open dialog and ends it.
 * This order matters: the language is read during construction, and the fields must be set before
 * the run. The last test scripts the answers instead and covers the helper functions that build
 * and run a dialog in one call.
 */
#include "foundation/desktop/MessageDialogs.h"

#include <gtest/gtest.h>

#include <QLabel>

#include <QCheckBox>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "foundation/desktop/ErrorDialog.h"
#include "foundation/desktop/InfoDialog.h"
#include "foundation/desktop/QuestionDialog.h"
#include "foundation/desktop/tests/dialog_support.h"
#include "foundation/RegValue.h"
#include "platform/ui/ShellOpen.h"
#include "platform/ui/testing/ScriptedUi.h"

namespace {

using desktop_testing::DialogTest;
using desktop_testing::PixelAt;
using desktop_testing::RunModal;
using platform::CRect;

// The background below the banners; the pixel checks use it to see where a banner ends.
const QColor kGrey(0xA3, 0xA3, 0xA3);
// The dark lower edge of the banners (their colour darkened).
const QColor kErrorEdge = desktop_testing::Opaque(QColor(0x8C, 0x2F, 0x2F).darker(150));
const QColor kInfoEdge = desktop_testing::Opaque(QColor(0x2F, 0x5A, 0x8C).darker(150));
const QColor kQuestionEdge = desktop_testing::Opaque(QColor(0x3A, 0x6B, 0x4A).darker(150));

// Adds nothing to the base, but gives these tests a suite name, which SetUp also puts into the
// folder name.
class MessageDialogTest : public DialogTest {};

// Clicks a button as a user could, so one that is absent or hidden counts as a failure. The ASSERT
// macros need a function that returns void, and they leave this function only, not the calling
// test.
void Click(platform::CDialog& dialog, int id) {
  QWidget* button = dialog.GetDlgItem(id);
  ASSERT_NE(button, nullptr) << id;
  ASSERT_TRUE(button->isVisible()) << id;
  QTest::mouseClick(button, Qt::LeftButton);
}

TEST_F(MessageDialogTest, ErrorDialogShowsMessageCodeContactsAndTheCloseButtonOfItsLanguage) {
  struct Case {
    const char* language;
    int closeShown;
    int closeHidden;
    const char* heading;
  };
  // The dialog holds a German (1023) and an English (1024) close button; each case names the one
  // that must show and the one that must not.
  const Case cases[] = {
      {"DE", 1023, 1024, "Bei weiteren Fragen kontaktieren Sie bitte Ihren Systemadministrator"},
      {"EN", 1024, 1023, "For further questions please contact your system administrator:"},
  };
  for (const Case& c : cases) {
    // Stored before the dialog is built, because the constructor already takes the language from
    // the registry.
    SetUserLanguage(c.language);
    CErrorDialog dialog(nullptr, ErrorTemplateFor(c.language));
    // One side must be a std::string: comparing two char pointers would compare addresses, not
    // letters.
    dialog.m_title = c.language == std::string("DE") ? "Fehler" : "Error";
    // The literals are split because a hex escape swallows every hex digit after it: without the
    // gap, the b and e after \xDC would become part of the number.
    dialog.m_message = "Der Server antwortet nicht.\n\nVerbindung zu localhost:702 fehlgeschlagen (\xDC" "berpr\xFC" "fen "
                       "Sie den Dienst).";
    dialog.m_errorCode = 0x101;
    dialog.m_adminName = "Hans M\xFCller";
    dialog.m_adminPhone = "+49 89 1234-567";
    dialog.m_adminEmail = "admin@example.org";
    const int result = RunModal(dialog, "error", c.language, [&](platform::CDialog&) {
      EXPECT_EQ(dialog.size(), QSize(400, 480));
      EXPECT_EQ(dialog.GetWindowText(), dialog.m_title);
      // The code is padded to eight hex digits, so 0x101 shows as 00000101.
      EXPECT_EQ(dialog.GetDlgItemText(1015), "(0x00000101)");
      EXPECT_EQ(dialog.GetDlgItemText(1006), dialog.m_message);
      EXPECT_EQ(dialog.GetDlgItemText(1008), "Hans M\xFCller");
      EXPECT_EQ(dialog.GetDlgItemText(1010), "admin@example.org");
      EXPECT_EQ(dialog.GetDlgItemText(1007), c.heading);
      // No link: no update hint and no search-update button.
      for (const int id : {1011, 1012, 1068, 1069}) EXPECT_FALSE(dialog.IsDlgItemVisible(id)) << id;
      EXPECT_TRUE(dialog.IsDlgItemVisible(c.closeShown));
      EXPECT_FALSE(dialog.IsDlgItemVisible(c.closeHidden));
      EXPECT_EQ(dialog.GetItemRect(1024), dialog.GetItemRect(1023));  // one place for both
      // Row 79 belongs to the banner's dark lower edge and row 85 lies below the banner, so the
      // two checks together pin down its height.
      EXPECT_EQ(PixelAt(dialog, 5, 79), kErrorEdge);
      EXPECT_EQ(PixelAt(dialog, 5, 85), kGrey);
      // Near the bottom right corner, to see that the grey fills the whole 400 by 480 area.
      EXPECT_EQ(PixelAt(dialog, 395, 470), kGrey);
      Click(dialog, c.closeShown);
    });
    EXPECT_EQ(result, platform::IDOK) << c.language;
  }
}

// With m_errorCode left alone the line must be empty, not a row of zeros. The empty name passed to
// RunModal means that no screenshot is written.
TEST_F(MessageDialogTest, ErrorDialogWithoutCodeLeavesTheCodeLineEmpty) {
  SetUserLanguage("DE");
  CErrorDialog dialog(nullptr, 164);
  RunModal(dialog, "", "", [&](platform::CDialog&) {
    EXPECT_EQ(dialog.GetDlgItemText(1015), "");
    EXPECT_EQ(dialog.GetWindowText(), "Fehler");  // the template's title
    // Return goes to the dialog itself, with no button clicked, and must end it; otherwise DoModal
    // would not come back.
    QTest::keyClick(&dialog, Qt::Key_Return);
  });
}

// A small shell script plays the program that opens links: it writes its argument to a file, and
// the test compares that file with the link.
TEST_F(MessageDialogTest, ErrorDialogWithALinkOffersTheUpdateSearch) {
  const std::filesystem::path script = m_dir / "opener.sh";
  const std::filesystem::path out = m_dir / "opened.txt";
  // The script writes o.tmp first and then renames it. A rename within one folder happens in one
  // step, so the wait below can't find the file half written.
  std::ofstream(script) << "#!/bin/sh\nprintf '%s' \"$1\" > \"" << (m_dir / "o.tmp").string() << "\" && mv \""
                        << (m_dir / "o.tmp").string() << "\" \"" << out.string() << "\"\n";
  // A file made by ofstream has no execute permission, and the script could not be started without
  // it.
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  const std::string before = platform::SetShellOpenProgram(script.string());

  SetUserLanguage("DE");
  CErrorDialog dialog(nullptr, 164);
  dialog.m_message = "Die W\xF6rterbuchdatei ist besch\xE4" "digt.";
  dialog.m_errorCode = 0x80004005;
  dialog.m_link = "https://www.example.org/updates";
  dialog.m_adminName = "Hans M\xFCller";
  RunModal(dialog, "error-update", "de", [&](platform::CDialog&) {
    // A link that is set brings up the update hint (1011, 1012) and the German search button
    // (1068); the English one (1069) stays hidden in the same place.
    for (const int id : {1011, 1012, 1068}) EXPECT_TRUE(dialog.IsDlgItemVisible(id)) << id;
    EXPECT_FALSE(dialog.IsDlgItemVisible(1069));
    EXPECT_EQ(dialog.GetItemRect(1069), dialog.GetItemRect(1068));
    Click(dialog, 1068);
    EXPECT_TRUE(dialog.isVisible());  // stays open
    // The opener runs as a process of its own, so its file can appear well after the click; the
    // wait allows 30 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(out); }, 30000));
    // The search button does not end the dialog, so the test has to.
    dialog.EndDialog(platform::IDOK);
  });
  std::stringstream opened;
  opened << std::ifstream(out).rdbuf();
  EXPECT_EQ(opened.str(), "https://www.example.org/updates");
  // The opener program is a setting of the whole process. Left in place, it would send later tests
  // to a script that TearDown deletes.
  platform::SetShellOpenProgram(before);
}

// Only the machine has a language here. The constructor takes it and also writes it to the user's
// hive, which is why both checks can stand before the dialog runs.
TEST_F(MessageDialogTest, ErrorDialogCopiesTheMachinesLanguageToTheUser) {
  SetMachineLanguage("EN");
  CErrorDialog dialog(nullptr, 311);
  EXPECT_EQ(dialog.GetLanguage(), "EN");
  EXPECT_EQ(UserLanguage(), "EN");
  RunModal(dialog, "", "", [&](platform::CDialog&) {
    EXPECT_TRUE(dialog.IsDlgItemVisible(1024));
    EXPECT_FALSE(dialog.IsDlgItemVisible(1023));
    Click(dialog, 1024);
  });
}

TEST_F(MessageDialogTest, QuickSearchErrorDialogHasAFrenchFormAndCentresItsCloseButton) {
  struct Case {
    const char* language;
    int template_;
    int shown;
  };
  // French has a close button of its own (12235). Italian has none: it gets the same template as
  // French, 315, but the English close button 1024.
  const Case cases[] = {{"FR", 315, 12235}, {"DE", 164, 1023}, {"EN", 311, 1024}, {"IT", 315, 1024}};
  for (const Case& c : cases) {
    SetUserLanguage(c.language);
    const ErrorDialogForm form = ErrorDialogForm::QuickSearch();
    // The same form goes to the template choice and to the dialog below, so that the two agree.
    EXPECT_EQ(ErrorTemplateFor(c.language, form), c.template_);
    CErrorDialog dialog(nullptr, c.template_, form);
    dialog.m_title = "KELMORAD";
    dialog.m_message = "Le serveur ne r\xE9pond pas.";
    dialog.m_errorCode = 0x80004005;
    std::string shot = c.language;
    for (char& ch : shot) ch = static_cast<char>(std::tolower(ch));
    // Screenshot names use the language in lower case; the Italian case passes an empty name and
    // writes none.
    const int result = RunModal(dialog, shot == "it" ? "" : "error-quicksearch", shot, [&](platform::CDialog&) {
      EXPECT_EQ(dialog.size(), QSize(400, 350));
      // One comparison covers all three buttons: a button is visible exactly when it is the one
      // this case expects.
      for (const int id : {1023, 1024, 12235}) EXPECT_EQ(dialog.IsDlgItemVisible(id), id == c.shown) << c.language;
      const CRect r = dialog.GetItemRect(c.shown);
      // Centred in the width of 400: a button 100 wide would start at (400 - 100) / 2 = 150.
      EXPECT_EQ(r.left, (400 - r.Width()) / 2);
      EXPECT_EQ(r.top, 290);
      // A null pointer means that the control was not created at all, which is more than being
      // hidden.
      EXPECT_EQ(dialog.GetDlgItem(1007), nullptr);  // no contact lines in this form
      EXPECT_EQ(dialog.GetDlgItemText(1015), "(0x80004005)");
      EXPECT_EQ(PixelAt(dialog, 5, 79), kErrorEdge);
      Click(dialog, c.shown);
    });
    EXPECT_EQ(result, platform::IDOK);
  }
  // The tool keeps the language it found as its own setting too.
  EXPECT_EQ(CRegValue(HKEY_CURRENT_USER, "Settings\\", "language").ReadString(nullptr), "IT");
}

TEST_F(MessageDialogTest, InstallerErrorDialogIsTheSmallForm) {
  SetUserLanguage("DE");
  CErrorDialog dialog(nullptr, 164, ErrorDialogForm::Installer());
  // No title is set, and the dialog has not run yet: this caption comes from the form and is in
  // place after construction.
  EXPECT_EQ(dialog.GetWindowText(), "KELMORAD 2009");
  dialog.m_message = "Die Schnellsuche konnte nicht installiert werden!";
  dialog.m_errorCode = 2;
  RunModal(dialog, "error-installer", "de", [&](platform::CDialog&) {
    EXPECT_EQ(dialog.size(), QSize(400, 280));
    const CRect r = dialog.GetItemRect(1023);
    EXPECT_EQ(r.top, 230);
    // The button is centred here too: a left edge of 150 in a width of 400 goes with a button 100
    // wide.
    EXPECT_EQ(r.left, 150);
    EXPECT_EQ(dialog.GetDlgItemText(1015), "(0x00000002)");
    Click(dialog, 1023);
  });
}

TEST_F(MessageDialogTest, InfoDialogShowsItsTextAndOneCloseButton) {
  struct Case {
    const char* language;
    int shown;
    int hidden;
  };
  const Case cases[] = {{"DE", 1023, 1024}, {"EN", 1024, 1023}};
  for (const Case& c : cases) {
    SetUserLanguage(c.language);
    CInfoDialog dialog(InfoTemplateFor(c.language));
    // The button id doubles as the language flag, 1023 being the German close button.
    const bool german = c.shown == 1023;
    dialog.m_text = german ? "Das Importieren wurde fehlerfrei durchgef\xFChrt!" : "Words have been successfully imported";
    dialog.m_title = german ? "Importieren beendet" : "Import finished";
    const int result = RunModal(dialog, "info", c.language, [&](platform::CDialog&) {
      // Only the width is checked, since the height depends on the length of the text.
      EXPECT_EQ(dialog.width(), 400);
      EXPECT_EQ(dialog.GetWindowText(), dialog.m_title);
      EXPECT_EQ(dialog.GetDlgItemText(1016), dialog.m_text);
      EXPECT_TRUE(dialog.IsDlgItemVisible(c.shown));
      EXPECT_FALSE(dialog.IsDlgItemVisible(c.hidden));
      EXPECT_EQ(dialog.GetItemRect(1024), dialog.GetItemRect(1023));
      EXPECT_EQ(PixelAt(dialog, 5, 79), kInfoEdge);
      EXPECT_EQ(PixelAt(dialog, 5, 85), kGrey);
      Click(dialog, c.shown);
    });
    EXPECT_EQ(result, platform::IDOK);
  }
  // No French banner: a French user sees the grey only.
  SetUserLanguage("FR");
  // The template is the one English gets, so the English close button shows. The banner goes by
  // the user's language instead, and row 5, where it would be, is grey.
  CInfoDialog dialog(323);
  RunModal(dialog, "", "", [&](platform::CDialog&) {
    EXPECT_EQ(PixelAt(dialog, 5, 5), kGrey);
    EXPECT_TRUE(dialog.IsDlgItemVisible(1024));
    Click(dialog, 1024);
  });
}

TEST_F(MessageDialogTest, InfoDialogGrowsWithALongTextSoNoLineHidesUnderItsButton) {
  // One long word without a space, so the label has a hard time wrapping it into the dialog's
  // width.
  const std::string path = "/home/anna/.cache/kelmorad-2f9xQe/Benutzerw\xF6rterbuch-vom-18-Dezember.csv";
  struct Case {
    const char* language;
    int shown;
    std::string text;
    bool grows;
  };
  // The short text must leave the dialog at its normal height; the two long ones, with paragraphs
  // and the path, must make it taller.
  const Case cases[] = {
      {"DE", 1023, "Das Importieren wurde fehlerfrei durchgef\xFChrt!", false},
      {"DE", 1023,
       "Das Versenden der Mail ist fehlgeschlagen!\n\nBitte senden Sie die Datei '" + path +
           "' von Hand an userdic@kelmorad.example.\n\nVielen Dank f\xFCr Ihre Mithilfe.",
       true},
      {"EN", 1024,
       "Sending the mail failed!\n\nPlease send the file '" + path +
           "' by hand to userdic@kelmorad.example.\n\nThank you for your help.",
       true},
  };
  for (const Case& c : cases) {
    SetUserLanguage(c.language);
    CInfoDialog dialog(InfoTemplateFor(c.language));
    dialog.m_text = c.text;
    dialog.m_title = "Information";
    std::string shot = c.language;
    for (char& ch : shot) ch = static_cast<char>(std::tolower(ch));
    RunModal(dialog, c.grows ? "info-long" : "", shot, [&](platform::CDialog&) {
      auto* text = qobject_cast<QLabel*>(dialog.GetDlgItem(1016));
      ASSERT_NE(text, nullptr);
      const CRect button = dialog.GetItemRect(c.shown);
      // Every line of the text lies above the button, and the button inside the dialog.
      EXPECT_LE(text->geometry().top() + text->heightForWidth(text->width()), button.top) << c.text;
      // The label must be as tall as its wrapped text needs, or the last lines would be cut off
      // inside it.
      EXPECT_GE(text->height(), text->heightForWidth(text->width())) << c.text;
      // At least 10 pixels must stay free below the button, so the dialog has to grow along with
      // the text.
      EXPECT_LE(button.bottom + 10, dialog.height()) << c.text;
      // A height above 240 counts as grown. The comparison works both ways, so a short text that
      // makes the dialog taller fails as well.
      EXPECT_EQ(dialog.height() > 240, c.grows) << c.text;
      EXPECT_EQ(dialog.width(), 400);
      Click(dialog, c.shown);
    });
  }
}

TEST_F(MessageDialogTest, QuestionDialogCentresItsButtonsAndKeepsTheNotAgainBox) {
  struct Case {
    const char* language;
    int yes;
    int no;
  };
  // German and English have a yes and a no button each, in the same dialog: 1040 and 1043 for
  // German, 1041 and 1042 for English.
  const Case cases[] = {{"DE", 1040, 1043}, {"EN", 1041, 1042}};
  for (const Case& c : cases) {
    SetUserLanguage(c.language);
    CQuestionDialog dialog(QuestionTemplateFor(c.language));
    const bool german = c.yes == 1040;
    dialog.m_question = german ? "Wollen Sie wirklich die Ersetzung von Sonderzeichen aktivieren?\n\nDadurch werden in "
                                 "allen Client Anwendungen keine Sonderzeichen mehr angezeigt. Sie sollten diese "
                                 "Einstellung nur vornehmen, wenn Sie Probleme mit Multibyte-Zeichens\xE4tzen haben und "
                                 "die Sonderzeichen nicht korrekt dargestellt werden."
                               : "Would you really like to enable the replacement of special characters?\n\nAll client "
                                 "applications will not show any special characters such as german umlauts. You should "
                                 "enable this settings only when these characters are not displayed properly.";
    dialog.m_title = german ? "Ersetzung aktivieren?" : "Replace special characters?";
    const int result = RunModal(dialog, "question", c.language, [&](platform::CDialog&) {
      EXPECT_EQ(dialog.width(), 400);
      EXPECT_EQ(dialog.GetWindowText(), dialog.m_title);
      const CRect yes = dialog.GetItemRect(c.yes);
      const CRect no = dialog.GetItemRect(c.no);
      // The pair is centred with a gap of 10. Buttons 90 wide would give (400 - 180 - 10) / 2 =
      // 105: yes from 105 to 195, no from 205 to 295, and 105 left on the right side.
      EXPECT_EQ(yes.left, (400 - 2 * yes.Width() - 10) / 2);
      EXPECT_EQ(yes.top, 220);
      EXPECT_EQ(no.left, yes.right + 10);
      EXPECT_EQ(no.top, 220);
      // Exactly the pair of the chosen language may show; the other pair lies hidden in the same
      // two places, as the next checks confirm.
      for (const int id : {1040, 1041, 1042, 1043})
        EXPECT_EQ(dialog.IsDlgItemVisible(id), id == c.yes || id == c.no) << id;
      EXPECT_EQ(dialog.GetItemRect(1041), dialog.GetItemRect(1040));
      EXPECT_EQ(dialog.GetItemRect(1042), dialog.GetItemRect(1043));
      // This banner is lower than that of the error and info dialogs: its dark edge is at row 59,
      // not 79.
      EXPECT_EQ(PixelAt(dialog, 5, 59), kQuestionEdge);
      EXPECT_EQ(PixelAt(dialog, 5, 65), kGrey);
      // Ticked before the answer, so that the click on yes has a changed box to store in
      // m_notAgain.
      dialog.CheckDlgButton(1018, platform::BST_CHECKED);
      Click(dialog, c.yes);
    });
    EXPECT_EQ(result, platform::IDYES);
    EXPECT_EQ(dialog.m_notAgain, 1u);  // taken before the dialog ended
  }
}

// Goes through the ways to end the dialog by keyboard, button and close box. Yes and no store the
// box in m_notAgain; cancelling leaves the caller's value alone.
TEST_F(MessageDialogTest, QuestionDialogEnterEscapeAndNo) {
  SetUserLanguage("EN");
  struct Case {
    const char* what;
    std::function<void(CQuestionDialog&)> act;
    int result;
    std::uint32_t notAgain;  // the caller set 1; the user clears the box first
  };
  const Case cases[] = {
      {"Enter on the no button", [](CQuestionDialog& d) {
         // Return on a focused button must give that button's answer, not the default one.
         d.GetDlgItem(1042)->setFocus();
         QTest::keyClick(d.GetDlgItem(1042), Qt::Key_Return);
       }, platform::IDNO, 0},
      {"Enter on the check box", [](CQuestionDialog& d) {
         // The check box is no answer, so Return must fall back to the default, which is yes.
         d.GetDlgItem(1018)->setFocus();
         QTest::keyClick(d.GetDlgItem(1018), Qt::Key_Return);
       }, platform::IDYES, 0},
      {"Enter on the yes button", [](CQuestionDialog& d) {
         d.GetDlgItem(1041)->setFocus();
         QTest::keyClick(d.GetDlgItem(1041), Qt::Key_Return);
       }, platform::IDYES, 0},
      {"no button", [](CQuestionDialog& d) { Click(d, 1042); }, platform::IDNO, 0},
      {"Escape", [](CQuestionDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }, platform::IDCANCEL, 1},
      {"close box", [](CQuestionDialog& d) { d.close(); }, platform::IDCANCEL, 1},
      {"key N without the answer keys", [](CQuestionDialog& d) {
         // A dialog built without a form has no answer keys, so N must leave it open. The test
         // then ends it with reject, which counts as cancel.
         QTest::keyClick(&d, Qt::Key_N);
         EXPECT_TRUE(d.isVisible());
         d.reject();
       }, platform::IDCANCEL, 1},
  };
  for (const Case& c : cases) {
    // A new dialog for each case, so that neither the box nor the focus carries over.
    CQuestionDialog dialog(312);
    dialog.m_notAgain = 1;
    const int result = RunModal(dialog, "", "", [&](platform::CDialog&) {
      // The 1 set by the caller must show as a ticked box.
      EXPECT_EQ(dialog.IsDlgButtonChecked(1018), platform::BST_CHECKED) << c.what;
      // Clearing it sets the box apart from the stored value: an answer now turns the 1 into 0,
      // while a cancel keeps the 1.
      dialog.CheckDlgButton(1018, platform::BST_UNCHECKED);
      c.act(dialog);
    });
    EXPECT_EQ(result, c.result) << c.what;
    EXPECT_EQ(dialog.m_notAgain, c.notAgain) << c.what;
  }
}

TEST_F(MessageDialogTest, QuickSearchQuestionDialogInFrenchWithAnswerKeys) {
  SetUserLanguage("FR");
  const QuestionDialogForm form = QuestionDialogForm::QuickSearch();
  struct Case {
    const char* what;
    std::function<void(CQuestionDialog&)> act;
    int result;
  };
  // With the quick search form, Y and J both mean yes and N means no, in small letters too. The
  // keys must work wherever they arrive: on the dialog, the check box or a button.
  const Case cases[] = {
      {"Enter on the French no", [](CQuestionDialog& d) {
         // Return follows the focus here as well, now with the French no button 1044.
         d.GetDlgItem(1044)->setFocus();
         QTest::keyClick(d.GetDlgItem(1044), Qt::Key_Return);
       }, platform::IDNO},
      {"Y on the check box", [](CQuestionDialog& d) { QTest::keyClick(d.GetDlgItem(1018), Qt::Key_Y); }, platform::IDYES},
      {"J", [](CQuestionDialog& d) { QTest::keyClick(&d, Qt::Key_J); }, platform::IDYES},
      {"n", [](CQuestionDialog& d) { QTest::keyClicks(d.GetDlgItem(1044), "n"); }, platform::IDNO},
      {"French yes", [](CQuestionDialog& d) { Click(d, 1045); }, platform::IDYES},
  };
  // Every case opens with the same picture, so only the first one writes a screenshot.
  bool first = true;
  for (const Case& c : cases) {
    // The form is needed twice: for the template number, 314 for French, and for the dialog's own
    // behaviour.
    CQuestionDialog dialog(QuestionTemplateFor("FR", form), nullptr, form);
    EXPECT_EQ(dialog.GetTemplateId(), 314);
    dialog.m_question = "Voulez-vous vraiment quitter la recherche rapide ?";
    dialog.m_title = "KELMORAD";
    const int result = RunModal(dialog, first ? "question-quicksearch" : "", "fr", [&](platform::CDialog&) {
      // The French pair, 1045 for yes and 1044 for no, is the only one to show, and it takes the
      // places of the German buttons 1040 and 1043.
      for (const int id : {1040, 1041, 1042, 1043, 1044, 1045})
        EXPECT_EQ(dialog.IsDlgItemVisible(id), id == 1045 || id == 1044) << id;
      EXPECT_EQ(dialog.GetItemRect(1045), dialog.GetItemRect(1040));
      EXPECT_EQ(dialog.GetItemRect(1044), dialog.GetItemRect(1043));
      EXPECT_EQ(dialog.GetDlgItemText(1018), "Ne plus poser cette question");
      EXPECT_EQ(PixelAt(dialog, 5, 59), kQuestionEdge);
      c.act(dialog);
    });
    first = false;
    EXPECT_EQ(result, c.result) << c.what;
  }
}

// Calls the helper functions without a user. Each answer is queued before the calls and used up in
// order, so the four answers must match the four calls below.
TEST_F(MessageDialogTest, HelpersPickTheTemplateAndReportTheAnswer) {
  platform::testing::CScriptedUi ui;
  ui.QueueAnswer(platform::IDOK);
  ui.QueueAnswer(platform::IDOK);
  // This answer acts like a user: it ticks the box and then sends the no command, so the dialog's
  // own handler runs and stores the box before the script returns.
  ui.QueueAnswer([](platform::CDialog& dialog) {
    dialog.CheckDlgButton(1018, platform::BST_CHECKED);
    dialog.OnCommand(1043);  // no, as a click
    return platform::IDNO;
  });
  ui.QueueAnswer(platform::IDCANCEL);
  SetUserLanguage("DE");
  EXPECT_EQ(ShowErrorDialog(nullptr, "DE", "Fehler", "Kaputt", 0x101, {"Admin", "123", "a@example.org"}),
            platform::IDOK);
  EXPECT_EQ(ShowInfoDialog(nullptr, "EN", "Export finished without errors!", "Export finished"), platform::IDOK);
  // Passed by reference: the value goes in as the state of the box and comes back changed after an
  // answer.
  std::uint32_t notAgain = 0;
  EXPECT_EQ(AskQuestion(nullptr, "DE", "Ungesicherte \xC4nderungen?", "Ungesicherte \xC4nderungen", notAgain),
            platform::IDNO);
  EXPECT_EQ(notAgain, 1u);
  // Starts with the 1 from the call before, so a cancel that wrote anything else would be noticed.
  EXPECT_EQ(AskQuestion(nullptr, "EN", "Again?", "Q", notAgain), platform::IDCANCEL);
  EXPECT_EQ(notAgain, 1u);  // cancel keeps it

  const auto& shown = ui.Shown();
  // ASSERT rather than EXPECT, because the lines below index the list and would run past its end
  // if a dialog were absent.
  ASSERT_EQ(shown.size(), 4u);
  // The language argument picks the template: 164 and 169 for the German error and question, 323
  // and 312 for the English info and question.
  EXPECT_EQ(shown[0].templateId, 164);
  EXPECT_EQ(shown[0].caption, "Fehler");
  EXPECT_EQ(shown[0].texts.at(1006), "Kaputt");
  EXPECT_EQ(shown[0].texts.at(1015), "(0x00000101)");
  // The contact's parts are given as name, phone and mail address; 1009 is the phone line.
  EXPECT_EQ(shown[0].texts.at(1009), "123");
  EXPECT_EQ(shown[1].templateId, 323);
  EXPECT_EQ(shown[1].texts.at(1016), "Export finished without errors!");
  EXPECT_EQ(shown[2].templateId, 169);
  EXPECT_EQ(shown[3].templateId, 312);
}

}  // namespace
