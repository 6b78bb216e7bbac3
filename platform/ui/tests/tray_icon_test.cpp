/*
 * Checks the tray icon on a platform without a tray: each operation is refused and leaves a
 * readable reason. The second test needs no tray either, because it emits the native icon's
 * activation signal itself and records what the owner's handler gets.
 */
#include "platform/ui/TrayIcon.h"

#include <gtest/gtest.h>

#include <QSystemTrayIcon>

namespace {

TEST(TrayIconTest, WithoutATrayHostTheIconIsRefusedSoTheOwnerMinimisesNormally) {
  // The headless platform has no tray host.
  ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
  std::unique_ptr<platform::ITrayIcon> tray = platform::CreateTrayIcon();
  EXPECT_FALSE(tray->AddIcon(QIcon(), "Kelmorad"));
  EXPECT_EQ(tray->LastError(), "no tray host");
  EXPECT_FALSE(tray->IsIconShown());
  EXPECT_FALSE(tray->ModifyIcon(QIcon(), "x"));
  EXPECT_FALSE(tray->DeleteIcon());

  // The Qt class is also tested directly, whatever CreateTrayIcon returned. Its last error follows
  // the latest failure: the refused add leaves "no tray host", the delete after it "no icon
  // shown".
  platform::CSystemTrayIcon qtForm;
  EXPECT_FALSE(qtForm.AddIcon(QIcon(), "Kelmorad"));
  EXPECT_EQ(qtForm.LastError(), "no tray host");
  EXPECT_FALSE(qtForm.DeleteIcon());
  EXPECT_EQ(qtForm.LastError(), "no icon shown");
}

TEST(TrayIconTest, ActivationsReachTheOwnerAsMouseMessages) {
  struct Case {
    QSystemTrayIcon::ActivationReason reason;
    std::uint32_t message;
  };
  const Case cases[] = {
      {QSystemTrayIcon::Trigger, platform::WM_LBUTTONDOWN},
      {QSystemTrayIcon::DoubleClick, platform::WM_LBUTTONDBLCLK},
      {QSystemTrayIcon::Context, platform::WM_CONTEXTMENU},
      {QSystemTrayIcon::MiddleClick, platform::WM_MBUTTONDOWN},
  };
  QObject owner;
  platform::CSystemTrayIcon tray(&owner);
  std::vector<std::uint32_t> seen;
  tray.SetActivationHandler([&](std::uint32_t message) { seen.push_back(message); });
  for (const Case& c : cases) {
    // Emptied for each case, so the size check proves exactly one message per activation.
    seen.clear();
    emit tray.Native()->activated(c.reason);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], c.message);
  }
  seen.clear();
  // A reason without a matching mouse message must not reach the handler.
  emit tray.Native()->activated(QSystemTrayIcon::Unknown);
  EXPECT_TRUE(seen.empty());
}

}  // namespace
