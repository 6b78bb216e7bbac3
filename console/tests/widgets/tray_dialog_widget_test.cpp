// The tray dialog's popup menu: a command of the menu may build the menu
// anew (a language change does), and the menu clicked must outlive the
// handling of its own item; the icon always holds the menu in use.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include "foundation/desktop/TrayDialog.h"
#include "console/tests/fake_tray.h"
#include "platform/ui/UiText.h"

namespace {

constexpr std::uint32_t kGermanMenu = 9801;
constexpr std::uint32_t kEnglishMenu = 9802;
constexpr int kSwitch = 9811;

// A window whose one menu item switches the menu to the other language.
class CSwitchingDialog : public CTrayDialog {
 public:
  explicit CSwitchingDialog(std::unique_ptr<platform::ITrayIcon> tray) : CTrayDialog(1, nullptr, std::move(tray)) {}
  void OnCommand(int id) override {
    if (id != kSwitch) return CTrayDialog::OnCommand(id);
    ++m_switches;
    m_german = !m_german;
    SetTrayMenu(m_german ? kGermanMenu : kEnglishMenu);
  }
  int m_switches = 0;
  bool m_german = true;
};

void ClickFirstItem(QMenu& menu) {
  ASSERT_FALSE(menu.actions().isEmpty());
  menu.popup(QPoint(20, 20));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
  const QPoint at = menu.actionGeometry(menu.actions().front()).center();
  QTest::mouseMove(&menu, at);
  QTest::mouseClick(&menu, Qt::LeftButton, Qt::NoModifier, at);
}

TEST(TrayDialogMenu, AnItemThatReplacesItsOwnMenuLeavesAWorkingMenu) {
  RegisterTrayMenu(kGermanMenu, {{kSwitch, "Sprache wechseln"}});
  RegisterTrayMenu(kEnglishMenu, {{kSwitch, "Switch language"}});
  auto tray = std::make_unique<console_test::FakeTray>();
  console_test::FakeTray& fake = *tray;
  CSwitchingDialog dialog(std::move(tray));
  ASSERT_TRUE(dialog.SetTrayMenu(kGermanMenu));
  for (int round = 1; round <= 3; ++round) {
    const QPointer<QMenu> clicked(dialog.GetTrayMenu());
    ASSERT_FALSE(clicked.isNull());
    ClickFirstItem(*clicked);
    EXPECT_EQ(dialog.m_switches, round);
    // The clicked menu is still whole once its item is handled ...
    EXPECT_FALSE(clicked.isNull()) << round;
    // ... and goes when the event loop has it back; the icon has the new one.
    for (int spin = 0; spin < 100 && !clicked.isNull(); ++spin) {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_TRUE(clicked.isNull()) << round;
    ASSERT_NE(dialog.GetTrayMenu(), nullptr);
    EXPECT_EQ(fake.menu, dialog.GetTrayMenu());
    EXPECT_EQ(platform::FromQString(dialog.GetTrayMenu()->actions().front()->text()),
              round % 2 == 1 ? "Switch language" : "Sprache wechseln");
  }
}

// A menu let go of and never handed back to the event loop goes with the
// dialog.
TEST(TrayDialogMenu, ARetiredMenuGoesWithTheDialog) {
  QPointer<QMenu> retired;
  {
    CSwitchingDialog dialog(std::make_unique<console_test::FakeTray>());
    auto menu = std::make_unique<QMenu>();
    retired = menu.get();
    dialog.RetireMenu(std::move(menu));
    EXPECT_FALSE(retired.isNull());
  }
  EXPECT_TRUE(retired.isNull());
}

}  // namespace
