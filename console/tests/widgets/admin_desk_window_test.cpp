// The console's main window on a scripted DictHost: its switches follow the
// server, its commands send what they should, it goes to the tray and always
// comes back, and it speaks German and English (screenshots of both).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <fstream>

#include "console/AdminConnectionDlg.h"
#include "console/AdminDeskDlg.h"
#include "console/AdminImportDlg.h"
#include "console/ConnectingDlg.h"
#include "console/ConsoleStrings.h"
#include "console/tests/console_support.h"
#include "console/tests/fake_tray.h"
#include "foundation/HexCodec.h"
#include "foundation/RegValue.h"
#include "platform/ui/testing/MessageBoxAnswerer.h"
#include "platform/ui/testing/Screenshot.h"
#include "platform/ui/UiText.h"
#include "platform/ui/testing/ScriptedUi.h"

namespace {

using console_test::ConsoleEnvironment;
using console_test::FakeDictHost;
using console_test::FakeTray;
using console_test::WaitFor;
using platform::testing::CScriptedUi;
using platform::testing::SaveScreenshot;
using std::chrono::milliseconds;

// A console window logged in to a scripted server.
struct Desk {
  // The port goes into the configuration before the window exists, so the login in OnInitDialog
  // finds the scripted host. The tray pointer is taken before the move, because the unique_ptr is
  // empty afterwards.
  explicit Desk(const std::string& name, const std::string& language = "DE", bool trayHost = true)
      : env(name, language) {
    env.WriteDictHostXml(host.Port());
    auto fake = std::make_unique<FakeTray>(trayHost);
    tray = fake.get();
    window = std::make_unique<CAdminDeskDlg>(env.app, console_test::FastTimings(), std::move(fake));
  }
  // Runs the login as part of OnInitDialog and shows the window only if the model is ready. It
  // does not wait, so the login has to be complete when OnInitDialog returns. Tests of a minimised
  // or failing start call OnInitDialog themselves instead.
  bool Start() {
    window->OnInitDialog();
    if (!window->Model().IsReady()) return false;
    window->show();
    QApplication::processEvents();
    return true;
  }
  // Lets posted messages (the minimise command, tray notifications) arrive.
  void Settle() {
    // Several passes, because handling one message can post the next, and that one should have
    // arrived too before a test looks at the window.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }

  // The order of these members matters: they are destroyed from the bottom up, so the window goes
  // first, while the application object in env and the host still exist.
  ConsoleEnvironment env;
  FakeDictHost host;
  // Not owned: the window holds the fake, so this pointer is good only while the window lives.
  FakeTray* tray = nullptr;
  std::unique_ptr<CAdminDeskDlg> window;
};

bool Visible(CAdminDeskDlg& w, int id) { return w.IsDlgItemVisible(id); }

// Follows one window through three stages: the state after login, a change pushed by the server,
// and a language switch. The stages build on each other, so the macros switch is already off when
// its English text is read.
TEST(AdminDeskWindow, TheSwitchesFollowTheServerInBothLanguages) {
  Desk desk("window-switches", "DE");
  ASSERT_TRUE(desk.Start());
  CAdminDeskDlg& w = *desk.window;
  EXPECT_EQ(w.GetWindowText(), "Administration KELMORAD 2012 Netzwerk V. 5.02");
  // The yes and no controls are a pair for one switch, and one of the two is visible at a time.
  // Both are checked, so a window showing both or neither fails.
  EXPECT_TRUE(Visible(w, IDC_USERDICTYES));
  EXPECT_FALSE(Visible(w, IDC_USERDICTNO));
  // Window texts are compared in a single-byte encoding, in which \xF6 is the o with two dots.
  // Qt's own strings, such as the tooltip below, go through FromQString first.
  EXPECT_EQ(w.GetLabelText(IDC_USERDICTYES), "Verwendung des Benutzerw\xF6rterbuches aktiviert");
  EXPECT_EQ(w.GetDlgItemText(IDC_CLIENTDEPLOY_TEXT), "Client-Installationsdatei erzeugen");
  EXPECT_EQ(platform::FromQString(w.GetDlgItem(IDC_IMPORTCSV)->toolTip()),
            "Importieren eines CSV-Benutzerw\xF6rterbuches");
  // The record a second console finds this one by.
  EXPECT_EQ(CRegValue(HKEY_CURRENT_USER, "Window\\", "title").ReadString(""), w.GetWindowText());
  // Checked before the registry value, because that read falls back to 0: a window without a
  // handle would otherwise match a record that was never written.
  EXPECT_NE(w.WindowHandle(), 0u);
  EXPECT_EQ(CRegValue(HKEY_CURRENT_USER, "Window\\", "hwnd").ReadDWord(0), w.WindowHandle());
  EXPECT_FALSE(SaveScreenshot(w, "AdminDesk", "de").empty());

  // A click only asks; the buttons change with the server's push.
  QTest::mouseClick(w.GetDlgItem(IDC_USERDICTYES), Qt::LeftButton);
  // Clicking the control that says "on" asks for the opposite, hence enable="0". The request
  // travels over a connection, so the test waits for it to arrive instead of counting at once.
  ASSERT_TRUE(WaitFor([&] { return desk.host.CountReceived("task=\"userdic\" enable=\"0\"") == 1; }));
  EXPECT_TRUE(Visible(w, IDC_USERDICTYES));
  // One push carries three switches. Macros are turned off as well, which prepares the click on
  // IDC_MACROSNO further down.
  desk.host.Push("<xml><system type=\"userdict\" enabled=\"0\"></system><system type=\"macros\" "
                 "enabled=\"0\"></system><system type=\"book\" enabled=\"0\"></system></xml>");
  ASSERT_TRUE(WaitFor([&] { return Visible(w, IDC_USERDICTNO); }));
  EXPECT_FALSE(Visible(w, IDC_USERDICTYES));
  EXPECT_TRUE(Visible(w, IDC_MACROSNO));
  EXPECT_FALSE(Visible(w, IDC_MACROSYES));
  EXPECT_EQ(w.GetLabelText(IDC_USERDICTNO), "Verwendung des Benutzerw\xF6rterbuches nicht aktiviert");
  // The other direction: the "off" control asks for enable="1".
  QTest::mouseClick(w.GetDlgItem(IDC_MACROSNO), Qt::LeftButton);
  ASSERT_TRUE(WaitFor([&] { return desk.host.CountReceived("task=\"macros\" enable=\"1\"") == 1; }));

  // The language switch: English texts, title and tray menu.
  QTest::mouseClick(w.GetDlgItem(IDC_SWITCHLANGUAGE), Qt::LeftButton);
  // No waiting here: the switch is a local matter and is done when the click returns.
  EXPECT_EQ(desk.env.app.GetLanguage(), "EN");
  EXPECT_EQ(w.GetWindowText(), "Administration KELMORAD 2012 Network V. 5.02");
  EXPECT_EQ(w.GetLabelText(IDC_MACROSNO), "Quick Search disabled");
  EXPECT_EQ(w.GetDlgItemText(IDC_UPDATE), "Search update in internet");
  ASSERT_NE(w.GetTrayMenu(), nullptr);
  EXPECT_EQ(w.GetTrayMenu()->actions().at(0)->text().toStdString(), "Show KELMORAD Administration");
  // The record has to be rewritten with the title. Left alone, it would still say "Netzwerk" while
  // the window says "Network".
  EXPECT_EQ(CRegValue(HKEY_CURRENT_USER, "Window\\", "title").ReadString(""), w.GetWindowText());
  EXPECT_FALSE(SaveScreenshot(w, "AdminDesk", "en").empty());
}

// Takes one window to the tray three times, with Escape, the close box and Enter, and brings it
// back by a different way each time. The asserts on isHidden matter, since a window that never hid
// would pass the checks for its return.
TEST(AdminDeskWindow, EnterEscapeAndTheCloseBoxGoToTheTrayAndEveryWayBackShowsTheWindow) {
  Desk desk("window-tray");
  ASSERT_TRUE(desk.Start());
  CAdminDeskDlg& w = *desk.window;
  // The tip is still empty because the icon has not been shown yet, while the menu is already
  // attached to the tray.
  EXPECT_EQ(desk.tray->tip, "");
  ASSERT_NE(desk.tray->menu, nullptr);

  QTest::keyClick(&w, Qt::Key_Escape);
  // Hiding is a posted command, so nothing has happened yet when the key click returns.
  desk.Settle();
  EXPECT_TRUE(w.isHidden());
  EXPECT_TRUE(desk.tray->shown);
  EXPECT_EQ(desk.tray->tip, "KELMORAD 2012 Netzwerkversion Administration");
  // The window is still running: hiding behind the icon ends nothing.
  EXPECT_FALSE(w.Model().HasEnded());

  // A double click on the icon.
  desk.tray->activate(platform::WM_LBUTTONDBLCLK);
  desk.Settle();
  EXPECT_TRUE(w.isVisible());
  EXPECT_FALSE(desk.tray->shown);

  // The close box, then the menu's show command.
  w.close();
  desk.Settle();
  EXPECT_TRUE(w.isHidden());
  QAction* show = desk.tray->menu->actions().at(0);
  EXPECT_EQ(show->text().toStdString(), "KELMORAD Administration anzeigen");
  show->trigger();
  desk.Settle();
  EXPECT_TRUE(w.isVisible());
  EXPECT_FALSE(desk.tray->shown);

  // A second console's show request, while hidden behind the icon and while
  // the icon cannot be removed.
  QTest::keyClick(&w, Qt::Key_Return);
  desk.Settle();
  ASSERT_TRUE(w.isHidden());
  // The fake now refuses to remove its icon. The window has to come back all the same, and for
  // that reason the tray's shown flag is not checked after this.
  desk.tray->refuseDelete = true;
  w.PostMessage(platform::WM_SHOW_CONSOLE);
  desk.Settle();
  EXPECT_TRUE(w.isVisible());
}

TEST(AdminDeskWindow, TheTrayMenuShowsItsItemsWholeAndOpensTheAboutBox) {
  // Builds a new window for each language, so the menu is tested as created in that language. The
  // change of an existing menu is covered by the language switch in the first test.
  for (const std::string language : {"DE", "EN"}) {
    SCOPED_TRACE(language);
    const bool german = language == "DE";
    // Declared before the desk, so it is in place before the window exists and is destroyed after
    // it.
    CScriptedUi ui;
    Desk desk("window-traymenu-" + language, language);
    ASSERT_TRUE(desk.Start());
    CAdminDeskDlg& w = *desk.window;
    QMenu* menu = w.GetTrayMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(desk.tray->menu, menu);
    const QList<QAction*> actions = menu->actions();
    // Show command, separator, About: an assert, because the lines below index the list directly.
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(platform::FromQString(actions[0]->text()),
              german ? "KELMORAD Administration anzeigen" : "Show KELMORAD Administration");
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_EQ(platform::FromQString(actions[2]->text()), "Info KELMORAD Server");
    // Bold before it ever shows, so its width is measured in bold.
    EXPECT_EQ(menu->defaultAction(), actions[0]);

    // The desktop's tray opens the menu itself on a right click; the
    // notification that follows leaves it as it is.
    menu->popup(QPoint(40, 40));
    desk.Settle();
    const QRect opened = menu->geometry();
    // The default entry is drawn bold, and bold text is usually wider. Its room in the menu is
    // therefore compared with the bold width; a menu laid out for the regular font could cut the
    // text off.
    QFont bold = menu->font();
    bold.setBold(true);
    EXPECT_GE(menu->actionGeometry(actions[0]).width(), QFontMetrics(bold).horizontalAdvance(actions[0]->text()));
    desk.tray->activate(platform::WM_CONTEXTMENU);
    desk.Settle();
    EXPECT_EQ(menu->defaultAction(), actions[0]);
    EXPECT_EQ(menu->geometry(), opened);
    EXPECT_FALSE(SaveScreenshot(*menu, "AdminDesk-traymenu", german ? "de" : "en").empty());
    // Closed before the clicks below, because Qt directs mouse input to an open popup.
    menu->hide();

    // The About box, from the tray menu and from the window's button.
    const auto shoot = [&](platform::CDialog& dialog) {
      dialog.adjustSize();
      EXPECT_FALSE(SaveScreenshot(dialog, "AdminDesk-about", german ? "de" : "en").empty());
      return platform::IDOK;
    };
    // One answer is queued for two boxes: the one opened from the menu is pictured, and the one
    // from the button gets the scripted default.
    ui.QueueAnswer(shoot);
    actions[2]->trigger();
    desk.Settle();
    EXPECT_EQ(platform::FromQString(w.GetDlgItem(IDC_ABOUT)->property("text").toString()), "Info KELMORAD Server");
    QTest::mouseClick(w.GetDlgItem(IDC_ABOUT), Qt::LeftButton);
    desk.Settle();
    ASSERT_EQ(ui.Shown().size(), 2u);
    // Both ways must lead to the same box. Template 100 and the caption serve both languages; of
    // the texts checked, only 1000 differs between them.
    for (const auto& shown : ui.Shown()) {
      EXPECT_TRUE(shown.isDialog);
      EXPECT_EQ(shown.templateId, 100);
      EXPECT_EQ(shown.caption, "Info KELMORAD Server");
      EXPECT_EQ(shown.texts.at(1000), german ? "KELMORAD 2012 Netzwerk V. 5.02" : "KELMORAD 2012 Network V. 5.02");
      EXPECT_EQ(shown.texts.at(1001), "Version 5.02");
    }
  }
}

// With no tray host an icon could not be seen, so a hidden window would be out of reach. It has to
// be minimised and not hidden, which is why both states are checked.
TEST(AdminDeskWindow, WithoutATrayHostTheWindowMinimisesNormallyAndComesBack) {
  Desk desk("window-notray", "EN", false);
  ASSERT_TRUE(desk.Start());
  CAdminDeskDlg& w = *desk.window;
  QTest::keyClick(&w, Qt::Key_Escape);
  desk.Settle();
  EXPECT_FALSE(w.isHidden());
  EXPECT_TRUE(w.isMinimized());
  EXPECT_FALSE(desk.tray->shown);
  w.PostMessage(platform::WM_SHOW_CONSOLE);
  desk.Settle();
  EXPECT_FALSE(w.isMinimized());
  EXPECT_TRUE(w.isVisible());

  // A host that comes up later: the periodic check puts the minimised
  // window behind the icon.
  QTest::keyClick(&w, Qt::Key_Escape);
  desk.Settle();
  ASSERT_TRUE(w.isMinimized());
  desk.tray->hostAvailable = true;
  // The timer handler is called directly, which saves waiting for the interval. It acts before it
  // returns, so no Settle is needed.
  w.OnTimer(CAdminDeskDlg::kTrayCheckTimer);
  EXPECT_TRUE(w.isHidden());
  EXPECT_TRUE(desk.tray->shown);
}

TEST(AdminDeskWindow, AMinimisedStartShowsNoWindowAndGoesToTheTray) {
  Desk desk("window-minimized");
  // Has to be set before OnInitDialog, which decides how the console starts. Start is not used
  // here, because it would show the window itself.
  desk.env.app.SetMinimized(true);
  desk.window->OnInitDialog();
  ASSERT_TRUE(WaitFor([&] { return desk.window->Model().IsReady(); }));
  desk.Settle();
  EXPECT_TRUE(desk.window->isHidden());
  EXPECT_TRUE(desk.tray->shown);
  // The connecting window appeared while the login was awaited.
  ASSERT_NE(desk.window->ConnectingWindow(), nullptr);
  EXPECT_TRUE(desk.window->ConnectingWindow()->isHidden());
}

TEST(AdminDeskWindow, AQuitRequestEndsTheConsole) {
  Desk desk("window-quit");
  ASSERT_TRUE(desk.Start());
  platform::CWindowMessageEvent quit(platform::WM_QUIT_REQUEST, 0, 0);
  // Qt creates events already accepted. Without this line the check below would pass even if the
  // window had ignored the request.
  quit.ignore();
  QApplication::sendEvent(desk.window.get(), &quit);
  EXPECT_TRUE(quit.isAccepted());
  EXPECT_TRUE(desk.window->isHidden());
}

TEST(AdminDeskWindow, ALostServerShowsTheConnectionErrorAndEndsTheConsole) {
  CScriptedUi ui;
  Desk desk("window-noserver", "EN");
  // The port is already in the configuration, so the console tries an address where nobody listens
  // any more.
  desk.host.StopListening();
  desk.window->OnInitDialog();
  EXPECT_TRUE(desk.window->Model().HasEnded());
  ASSERT_EQ(ui.Shown().size(), 1u);
  EXPECT_EQ(ui.Shown()[0].templateId, 311);
  EXPECT_EQ(ui.Shown()[0].caption, "Error");
  EXPECT_NE(ui.Shown()[0].texts.at(1006).find("Connection to server couldn't be established!"), std::string::npos);
}

TEST(AdminDeskWindow, ACsvImportThroughItsDialogReachesTheServer) {
  CScriptedUi ui;
  Desk desk("window-import", "EN");
  ASSERT_TRUE(desk.Start());
  const std::filesystem::path csv = desk.env.Folder() / "words.csv";
  // Two rows in the two accepted forms, plain and quoted, with binary mode keeping the line ends
  // as written. The temporary stream closes at the end of the statement, so the file is complete
  // before the import reads it.
  std::ofstream(csv, std::ios::binary) << "Zauberstab;m;magic wand;n\r\n\"Kobold\";\"m\";\"goblin\";\"n\"\r\n";

  // "No" in the confirmation keeps the import dialog open and sends nothing.
  ui.QueueAnswer([&](platform::CDialog& dialog) {
    // This runs while the import dialog is open. Its OK opens the confirmation inside it, and that
    // takes the next queued answer, the IDCANCEL below. Answers are therefore queued in the order
    // in which the dialogs open.
    dialog.SetDlgItemText(CAdminImportDlg::IDC_PATH, csv.string());
    dialog.OnCommand(platform::IDOK);
    EXPECT_TRUE(dialog.IsModalRunning());
    return platform::IDCANCEL;
  });
  ui.QueueAnswer(platform::IDCANCEL);
  desk.window->OnImport(CAdminImportDlg::Kind::Csv);
  EXPECT_EQ(desk.host.CountReceived("importuserwords"), 0);
  // The confirmation (inside) is recorded before the import dialog.
  ASSERT_EQ(ui.Shown().size(), 2u);
  EXPECT_EQ(ui.Shown()[0].templateId, 308);
  EXPECT_EQ(ui.Shown()[1].templateId, 306);

  ui.QueueAnswer([&](platform::CDialog& dialog) {
    dialog.SetDlgItemText(CAdminImportDlg::IDC_PATH, csv.string());
    dialog.OnCommand(platform::IDOK);
    // Hands back the result the dialog has set for itself, so the import goes on only if the
    // confirmed OK really ended it.
    return dialog.result();
  });
  ui.QueueAnswer(platform::IDOK);
  desk.window->OnImport(CAdminImportDlg::Kind::Csv);
  ASSERT_EQ(desk.host.CountReceived("task=\"importuserwords\""), 1);
  // Words travel hex-encoded, so the g of "goblin" is sent as 67. The expected text is made from
  // the bare words, which shows that the quotes of the second row were removed.
  EXPECT_EQ(desk.host.CountReceived("<word>" + HexEncode("Kobold") + "</word><cat>" + HexEncode("m") +
                                    "</cat><word2>" + HexEncode("goblin") + "</word2>"),
            1);
  // Two dialogs from the first round, two from this one, and the success message, which comes last
  // and so has index 4.
  ASSERT_EQ(ui.Shown().size(), 5u);
  EXPECT_EQ(ui.Shown()[4].text, "Words have been successfully imported");
  EXPECT_EQ(ui.Shown()[4].caption, "Import finished");
}

TEST(AdminDeskWindow, ABadImportFileIsRefusedWithTheReadersWarning) {
  CScriptedUi ui;
  Desk desk("window-badimport", "DE");
  ASSERT_TRUE(desk.Start());
  const std::filesystem::path csv = desk.env.Folder() / "bad.csv";
  // Two fields, where the rows of the successful import have four.
  std::ofstream(csv, std::ios::binary) << "Kupplung;hitch\r\n";
  ui.QueueAnswer([&](platform::CDialog& dialog) {
    dialog.SetDlgItemText(CAdminImportDlg::IDC_PATH, csv.string());
    dialog.OnCommand(platform::IDOK);
    // The dialog is still open after the refusal, so a second attempt with a missing file can
    // follow in it. Both warnings are recorded before the dialog, which makes three entries.
    dialog.SetDlgItemText(CAdminImportDlg::IDC_PATH, (desk.env.Folder() / "missing.csv").string());
    dialog.OnCommand(platform::IDOK);
    return platform::IDCANCEL;
  });
  desk.window->OnImport(CAdminImportDlg::Kind::Csv);
  ASSERT_EQ(ui.Shown().size(), 3u);
  EXPECT_EQ(ui.Shown()[0].caption, "Formatfehler");
  EXPECT_EQ(ui.Shown()[0].text, "Ung\xFCltiges Format in der Zeile \n\nKupplung;hitch");
  EXPECT_EQ(ui.Shown()[0].type, platform::MB_OK | platform::MB_ICONWARNING);
  EXPECT_EQ(ui.Shown()[1].caption, "Fehler");
  // rfind with position 0 finds a match only at the very start, so this tests how the message
  // begins and leaves the rest open.
  EXPECT_EQ(ui.Shown()[1].text.rfind("Datei nicht gefunden", 0), 0u);
  EXPECT_EQ(desk.host.CountReceived("importuserwords"), 0);
}

TEST(AdminDeskWindow, TheSpecialCharacterBoxAsksBeforeSwitchingOn) {
  CScriptedUi ui;
  Desk desk("window-replace", "DE");
  ASSERT_TRUE(desk.Start());
  auto* box = desk.window->GetDlgItemAs<QCheckBox>(IDC_REPLACECOMPTEXTS);
  ui.QueueAnswer(platform::IDNO);
  QTest::mouseClick(box, Qt::LeftButton);
  // The click itself has already ticked the box, so after a No the window must take the tick out
  // again.
  EXPECT_FALSE(box->isChecked());
  ui.QueueAnswer(platform::IDYES);
  QTest::mouseClick(box, Qt::LeftButton);
  EXPECT_TRUE(box->isChecked());
  EXPECT_TRUE(desk.window->Model().ReadReplaceCompTexts());
  ASSERT_EQ(ui.Shown().size(), 2u);
  EXPECT_EQ(ui.Shown()[0].caption, "Ersetzung aktivieren?");
  EXPECT_EQ(ui.Shown()[0].type, platform::MB_YESNO | platform::MB_ICONQUESTION);
}

// Two modal levels run here: a click opens the connection dialog and blocks, and the timer works
// that dialog from inside its event loop. MessageBoxAnswerer deals with the questions on top.
TEST(AdminDeskWindow, ItsQuestionsAnswerInTheConsolesLanguage) {
  // The real message boxes, answered No after their pictures: the
  // special-character question from the main window and the connection
  // question from its dialog, in German, and again after the language switch.
  Desk desk("window-questions", "DE");
  ASSERT_TRUE(desk.Start());
  CAdminDeskDlg& w = *desk.window;
  auto* replace = w.GetDlgItemAs<QCheckBox>(IDC_REPLACECOMPTEXTS);
  // Drives the connection dialog once it is open: a new port and Apply,
  // which asks; then Cancel.
  QTimer driver;
  bool applied = false;
  // OnOK blocks on the question while the timer goes on ticking. Without this flag the next tick
  // would find applied already true and end the dialog underneath its open question.
  bool applying = false;
  QObject::connect(&driver, &QTimer::timeout, [&] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      // The window creates the dialog inside its click handler, so the test has no pointer to it
      // and searches the top-level widgets.
      auto* dialog = dynamic_cast<CAdminConnectionDlg*>(widget);
      if (dialog == nullptr || !dialog->isVisible() || applying) continue;
      if (applied) {
        dialog->EndDialog(platform::IDCANCEL);
      } else {
        applied = applying = true;
        dialog->SetDlgItemText(CAdminConnectionDlg::IDC_PORT, "46700");
        dialog->OnOK();
        applying = false;
      }
      return;
    }
  });
  driver.start(20);
  for (const std::string language : {"DE", "EN"}) {
    SCOPED_TRACE(language);
    const bool german = language == "DE";
    if (!german) QTest::mouseClick(w.GetDlgItem(IDC_SWITCHLANGUAGE), Qt::LeftButton);
    ASSERT_EQ(desk.env.app.GetLanguage(), language);
    const std::string lower = german ? "de" : "en";
    platform::testing::MessageBoxAnswerer answers(
        lower, {{"AdminDesk-replace-question", QMessageBox::No}, {"AdminDesk-connection-question", QMessageBox::No}});
    QTest::mouseClick(replace, Qt::LeftButton);
    EXPECT_FALSE(replace->isChecked());
    // Without this reset the English round would cancel the dialog at once and its question would
    // never come up.
    applied = false;
    QTest::mouseClick(w.GetDlgItem(IDC_IPCONFIG), Qt::LeftButton);
    EXPECT_TRUE(applied);
    EXPECT_EQ(answers.Left(), 0u);
    ASSERT_EQ(answers.Seen().size(), 2u);
    EXPECT_EQ(answers.Seen()[0].rfind(german ? "Ersetzung aktivieren?" : "Replace special characters?", 0), 0u)
        << answers.Seen()[0];
    const platform::testing::MessageBoxAnswerer::Buttons yesNo = {{QMessageBox::Yes, german ? "Ja" : "Yes"},
                                                                 {QMessageBox::No, german ? "Nein" : "No"}};
    // The labels must follow the console's language, also after the switch in the running window:
    // "Ja" and "Nein" first, then "Yes" and "No".
    for (const auto& buttons : answers.SeenButtons()) EXPECT_EQ(buttons, yesNo);
  }
  EXPECT_FALSE(desk.window->Model().ReadReplaceCompTexts());
}

}  // namespace
