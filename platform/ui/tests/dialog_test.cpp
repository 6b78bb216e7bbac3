/*
 * Exercises CDialog through its public calls and through real key presses, clicks and timers. A
 * recording subclass notes which handlers ran and with what values, and the tests compare these
 * notes with the result of DoModal. DoModal blocks, so whatever ends a run is arranged beforehand:
 * a zero timer, a dialog timer, a posted message or an EndDialog during initialisation. A run that
 * nothing ends would hang the test program.
 */
#include "platform/ui/Dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <vector>

#include "platform/ui/testing/Screenshot.h"

namespace {

using platform::CDialog;

// A dialog that records what happens to it.
class TestDialog : public CDialog {
 public:
  // Zero means that OnInitDialog leaves the dialog open, so 0 itself can't be tested as an early
  // result.
  explicit TestDialog(int endInInit = 0) : CDialog(500), m_endInInit(endInInit) {
    AddControl(1001, new QLabel("Label", this))->setGeometry(10, 10, 200, 20);
    AddControl(1002, new QLineEdit(this))->setGeometry(10, 40, 200, 24);
    AddControl(1003, new QCheckBox("Box", this))->setGeometry(10, 70, 200, 20);
    AddControl(1004, new QPushButton("Button", this))->setGeometry(10, 100, 90, 26);
    AddControl(platform::IDOK, new QPushButton("OK", this))->setGeometry(110, 100, 60, 26);
    AddControl(platform::IDCANCEL, new QPushButton("Cancel", this))->setGeometry(175, 100, 60, 26);
    resize(240, 140);
  }
  bool OnInitDialog() override {
    ++m_inits;
    m_visibleInInit = isVisible();
    if (m_endInInit != 0) EndDialog(m_endInInit);
    return true;
  }
  void OnCommand(int id) override {
    m_commands.push_back(id);
    // The id is noted first and then passed on, so the recording doesn't replace the base class's
    // own handling.
    CDialog::OnCommand(id);
  }
  void OnTimer(std::uintptr_t id) override {
    // Noted before the callback runs, so a callback that looks at m_timerIds already finds the
    // current tick in it.
    m_timerIds.push_back(id);
    if (m_onTimer) m_onTimer(id);
  }
  std::intptr_t OnMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override {
    m_messages.push_back({message, wParam, lParam});
    // The result depends on the message, so a test can tell that it came from this handler: 0x1600
    // gives 0x1601.
    return static_cast<std::intptr_t>(message) + 1;
  }
  void showEvent(QShowEvent* event) override {
    ++m_shows;
    CDialog::showEvent(event);
  }

  struct Message {
    std::uint32_t message;
    std::uintptr_t wParam;
    std::intptr_t lParam;
  };
  int m_endInInit;
  int m_inits = 0;
  int m_shows = 0;
  // Starts as true, so a test expecting false also fails when OnInitDialog never ran.
  bool m_visibleInInit = true;
  std::vector<std::uintptr_t> m_timerIds;
  std::vector<int> m_commands;
  std::function<void(std::uintptr_t)> m_onTimer;
  std::vector<Message> m_messages;
};

TEST(DialogTest, EndDialogInsideOnInitDialogReturnsWithoutShowing) {
  TestDialog dialog(platform::IDNO);
  EXPECT_EQ(dialog.DoModal(), platform::IDNO);
  EXPECT_EQ(dialog.m_inits, 1);
  // The show event is counted, which also catches a dialog that appeared briefly and was hidden
  // again before DoModal returned.
  EXPECT_EQ(dialog.m_shows, 0);
  EXPECT_FALSE(dialog.isVisible());
}

TEST(DialogTest, DoModalInitialisesBeforeShowingAndReturnsTheEndResult) {
  TestDialog dialog;
  // A zero timer fires only from an event loop, and the first one to run here is that of DoModal.
  // The lambda therefore finds the dialog already initialised and shown.
  QTimer::singleShot(0, &dialog, [&] {
    platform::testing::SaveScreenshot(dialog, "test-dialog", "en");
    dialog.EndDialog(platform::IDYES);
  });
  EXPECT_EQ(dialog.DoModal(), platform::IDYES);
  EXPECT_EQ(dialog.m_inits, 1);
  EXPECT_FALSE(dialog.m_visibleInInit);
  EXPECT_EQ(dialog.m_shows, 1);
  EXPECT_FALSE(dialog.isVisible());
}

TEST(DialogTest, EnterEscapeAndTheCloseBoxGiveOkAndCancel) {
  struct Case {
    const char* what;
    std::function<void(CDialog&)> act;
    int result;
  };
  // The table covers both Enter keys, a key press that goes to the edit control first, and the
  // ways to cancel, so a failure names the input by its text.
  const Case cases[] = {
      {"Enter", [](CDialog& d) { QTest::keyClick(&d, Qt::Key_Return); }, platform::IDOK},
      {"keypad Enter", [](CDialog& d) { QTest::keyClick(&d, Qt::Key_Enter, Qt::KeypadModifier); }, platform::IDOK},
      {"Enter in an edit", [](CDialog& d) { QTest::keyClick(d.GetDlgItem(1002), Qt::Key_Return); }, platform::IDOK},
      {"Escape", [](CDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }, platform::IDCANCEL},
      {"close box", [](CDialog& d) { d.close(); }, platform::IDCANCEL},
      {"button IDOK", [](CDialog& d) { qobject_cast<QPushButton*>(d.GetDlgItem(platform::IDOK))->click(); },
       platform::IDOK},
      {"button IDCANCEL", [](CDialog& d) { qobject_cast<QPushButton*>(d.GetDlgItem(platform::IDCANCEL))->click(); },
       platform::IDCANCEL},
  };
  for (const Case& c : cases) {
    // A new dialog for each case keeps the result of one run from leaking into the next.
    TestDialog dialog;
    QTimer::singleShot(0, &dialog, [&] { c.act(dialog); });
    EXPECT_EQ(dialog.DoModal(), c.result) << c.what;
  }
}

TEST(DialogTest, ButtonClicksReachOnCommandById) {
  TestDialog dialog;
  // No modal run is needed: click() emits its signal at once, so the ids are recorded by the time
  // it returns.
  qobject_cast<QPushButton*>(dialog.GetDlgItem(1004))->click();
  qobject_cast<QCheckBox*>(dialog.GetDlgItem(1003))->click();  // a check box is a button too
  EXPECT_EQ(dialog.m_commands, (std::vector<int>{1004, 1003}));
}

TEST(DialogTest, ADialogWhoseCancelDoesNotEndStaysOpen) {
  struct Stubborn : TestDialog {
    // Without a call to the base class nothing ends the dialog here, so Escape and the close box
    // must both leave it open.
    void OnCancel() override { ++cancels; }
    int cancels = 0;
  } dialog;
  QTimer::singleShot(0, &dialog, [&] {
    QTest::keyClick(&dialog, Qt::Key_Escape);
    dialog.close();
    EXPECT_TRUE(dialog.isVisible());
    // Any number can be a result, not just the ID constants; 42 must come back unchanged.
    dialog.EndDialog(42);
  });
  EXPECT_EQ(dialog.DoModal(), 42);
  EXPECT_EQ(dialog.cancels, 2);
}

TEST(DialogTest, ControlTextsByIdInWindows1252) {
  CDialog dialog(1);
  auto* box = dialog.AddControl(20, new QGroupBox(&dialog));
  // The label is a child of the group box and not of the dialog itself, so the lookup by id has to
  // reach deeper than direct children.
  dialog.AddControl(21, new QLabel(box));  // inside a container
  dialog.AddControl(22, new QLineEdit(&dialog));
  dialog.AddControl(23, new QTextEdit(&dialog));
  dialog.AddControl(24, new QPushButton(&dialog));
  auto* combo = dialog.AddControl(25, new QComboBox(&dialog));
  // A combo box that isn't editable takes only a text from its list, and this list is empty, so
  // the text would not stick.
  combo->setEditable(true);
  dialog.AddControl(26, new QCheckBox(&dialog));
  // The byte 0x80 is the euro sign in Windows-1252 but a control character in Latin-1, so a mix-up
  // of the two shows here.
  const std::string text = "\xC4rger \x80 100 \xDF";  // Ärger € 100 ß
  for (const int id : {20, 21, 22, 23, 24, 25, 26}) {
    EXPECT_TRUE(dialog.SetDlgItemText(id, text)) << id;
    EXPECT_EQ(dialog.GetDlgItemText(id), text) << id;
  }
  EXPECT_EQ(qobject_cast<QLabel*>(dialog.GetDlgItem(21))->text(), QString::fromUtf8("Ärger € 100 ß"));
  EXPECT_FALSE(dialog.SetDlgItemText(99, "x"));
  EXPECT_EQ(dialog.GetDlgItemText(99), "");
  EXPECT_EQ(dialog.GetDlgItem(99), nullptr);

  // A dialog owned by this one keeps its controls to itself.
  CDialog child(2, &dialog);
  // The child dialog is also a child object of the first one, so a plain recursive search from the
  // outer dialog would find control 30.
  child.AddControl(30, new QLabel("child", &child));
  EXPECT_EQ(dialog.GetDlgItem(30), nullptr);
  EXPECT_NE(child.GetDlgItem(30), nullptr);
}

TEST(DialogTest, CheckEnableAndShowById) {
  CDialog dialog(1);
  auto* box = dialog.AddControl(10, new QCheckBox(&dialog));
  box->setTristate(true);
  auto* radio = dialog.AddControl(11, new QRadioButton(&dialog));
  dialog.AddControl(12, new QLabel(&dialog));

  dialog.CheckDlgButton(10, platform::BST_INDETERMINATE);
  EXPECT_EQ(dialog.IsDlgButtonChecked(10), platform::BST_INDETERMINATE);
  dialog.CheckDlgButton(10, platform::BST_CHECKED);
  EXPECT_EQ(dialog.IsDlgButtonChecked(10), platform::BST_CHECKED);
  dialog.CheckDlgButton(11, platform::BST_CHECKED);
  EXPECT_TRUE(radio->isChecked());
  EXPECT_EQ(dialog.IsDlgButtonChecked(11), platform::BST_CHECKED);
  // A missing control and one that can't be checked both read as unchecked; the caller gets no
  // error.
  EXPECT_EQ(dialog.IsDlgButtonChecked(12), platform::BST_UNCHECKED);  // not a button
  EXPECT_EQ(dialog.IsDlgButtonChecked(99), platform::BST_UNCHECKED);  // missing

  EXPECT_TRUE(dialog.EnableDlgItem(12, false));
  EXPECT_FALSE(dialog.IsDlgItemEnabled(12));
  EXPECT_TRUE(dialog.ShowDlgItem(12, false));
  EXPECT_FALSE(dialog.IsDlgItemVisible(12));
  EXPECT_TRUE(dialog.ShowDlgItem(12, true));
  // The dialog is never shown in this test, so QWidget::isVisible() would be false. The answer has
  // to come from the control's own hidden state.
  EXPECT_TRUE(dialog.IsDlgItemVisible(12));  // shown once the dialog shows
  EXPECT_FALSE(dialog.EnableDlgItem(99, true));
  EXPECT_FALSE(dialog.ShowDlgItem(99, true));
  EXPECT_FALSE(dialog.IsDlgItemEnabled(99));
  EXPECT_FALSE(dialog.IsDlgItemVisible(99));
}

TEST(DialogTest, TimersById) {
  TestDialog dialog;
  EXPECT_EQ(dialog.SetTimer(7, 5), 7u);
  EXPECT_EQ(dialog.SetTimer(9, 5), 9u);
  EXPECT_EQ(dialog.SetTimer(9, 5), 9u);  // restarted, not doubled
  auto count = [&](std::uintptr_t id) { return std::count(dialog.m_timerIds.begin(), dialog.m_timerIds.end(), id); };
  // The wait runs the event loop, which the timers need. The counts are lower bounds because the
  // two timers may tick unevenly; 30000 ms is only the limit for a slow machine.
  ASSERT_TRUE(QTest::qWaitFor([&] { return count(7) >= 2 && count(9) >= 2; }, 30000));

  EXPECT_TRUE(dialog.KillTimer(7));
  EXPECT_FALSE(dialog.KillTimer(7));
  EXPECT_FALSE(dialog.KillTimer(8));
  // Earlier ticks are dropped, so the count of 7 covers only the time after its kill. Three more
  // ticks of 9, at the same interval, give a surviving timer 7 the chance to show up.
  dialog.m_timerIds.clear();
  ASSERT_TRUE(QTest::qWaitFor([&] { return count(9) >= 3; }, 30000));
  EXPECT_EQ(count(7), 0);
  EXPECT_TRUE(dialog.KillTimer(9));
}

TEST(DialogTest, TimersRunDuringTheModalRun) {
  TestDialog dialog;
  dialog.m_onTimer = [&](std::uintptr_t id) {
    // The third tick has already been noted, so the size is 3 here. Killing the timer before
    // ending keeps the list at exactly three entries.
    if (dialog.m_timerIds.size() == 3) {
      dialog.KillTimer(id);
      dialog.EndDialog(platform::IDOK);
    }
  };
  // Set before the run starts, so the test also shows that DoModal keeps timers that exist
  // already.
  dialog.SetTimer(1, 1);
  EXPECT_EQ(dialog.DoModal(), platform::IDOK);
  EXPECT_EQ(dialog.m_timerIds, (std::vector<std::uintptr_t>{1, 1, 1}));
}

TEST(DialogTest, HidingDoesNotEndTheModalRunAndEndingAHiddenDialogDoes) {
  // As a window that hides behind a tray icon: the run goes on while it is
  // hidden, and ending it then returns from DoModal.
  TestDialog dialog;
  int ticks = 0;
  dialog.m_onTimer = [&](std::uintptr_t id) {
    // Tick 1 hides the dialog, tick 2 just passes while it is hidden, and tick 3 checks the run
    // and ends it.
    ++ticks;
    if (ticks == 1) {
      dialog.hide();
    } else if (ticks == 3) {
      EXPECT_TRUE(dialog.IsModalRunning());
      EXPECT_TRUE(dialog.isHidden());
      dialog.KillTimer(id);
      dialog.EndDialog(platform::IDCANCEL);
    }
  };
  dialog.SetTimer(1, 1);
  EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL);
  EXPECT_EQ(ticks, 3);
  EXPECT_FALSE(dialog.IsModalRunning());
}

TEST(DialogTest, PostMessageReachesOnMessageLaterSendMessageAtOnce) {
  TestDialog dialog;
  EXPECT_TRUE(dialog.PostMessage(0x1800, 3, -4));
  EXPECT_TRUE(dialog.m_messages.empty());  // queued, not yet delivered
  // Delivers what is queued for this dialog without running an event loop, so nothing else can
  // interfere.
  QCoreApplication::sendPostedEvents(&dialog);
  ASSERT_EQ(dialog.m_messages.size(), 1u);
  EXPECT_EQ(dialog.m_messages[0].message, 0x1800u);
  EXPECT_EQ(dialog.m_messages[0].wParam, 3u);
  EXPECT_EQ(dialog.m_messages[0].lParam, -4);

  EXPECT_EQ(dialog.SendMessage(0x1600, 1, 2), 0x1601);
  EXPECT_EQ(dialog.m_messages.size(), 2u);
  EXPECT_EQ(platform::SendWindowMessage(&dialog, 0x400), 0x401);
  // A null window gives 0, which differs from the 0x401 a handler here would return for the same
  // message.
  EXPECT_EQ(platform::SendWindowMessage(nullptr, 0x400), 0);
}

TEST(DialogTest, PostMessageReachesTheDialogDuringItsModalRun) {
  struct Ender : TestDialog {
    std::intptr_t OnMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override {
      // The message is posted before DoModal and waits in the queue until the modal loop delivers
      // it; its wParam, 77, becomes the result.
      if (message == platform::WM_LANGUAGE_CHANGED) EndDialog(static_cast<int>(wParam));
      return TestDialog::OnMessage(message, wParam, lParam);
    }
  } ender;
  ender.PostMessage(platform::WM_LANGUAGE_CHANGED, 77, 0);
  EXPECT_EQ(ender.DoModal(), 77);
}

TEST(DialogTest, WindowTitleAndFocusId) {
  TestDialog dialog;
  // The literal is split because "e" is a hex digit and would otherwise be read as part of the
  // escape \xDF.
  dialog.SetWindowText("Gr\xFC\xDF" "e");
  EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Grüße"));
  EXPECT_EQ(dialog.GetWindowText(), "Gr\xFC\xDF" "e");
  dialog.show();
  dialog.activateWindow();
  dialog.GetDlgItem(1002)->setFocus();
  // Focus follows the activation of the window, which may arrive later as an event, so the test
  // waits for it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.GetFocusId() == 1002; }, 30000));
  dialog.GetDlgItem(1004)->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.GetFocusId() == 1004; }, 30000));
}

}  // namespace
