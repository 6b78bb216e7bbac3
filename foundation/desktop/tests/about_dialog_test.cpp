// The About box: the caption its creator hands over, the product and its
// version, and OK that closes it.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "foundation/desktop/AboutDialog.h"
#include "platform/ui/testing/Screenshot.h"

namespace {

TEST(AboutDialogTest, ShowsTheGivenCaptionAndClosesWithOk) {
  CAboutDlg dialog("\xDC" "ber KELMORAD");
  EXPECT_EQ(dialog.GetWindowText(), "\xDC" "ber KELMORAD");
  EXPECT_EQ(dialog.GetDlgItemText(CAboutDlg::IDC_PRODUCT), "KELMORAD 2012");
  EXPECT_EQ(dialog.GetDlgItemText(CAboutDlg::IDC_VERSION), "Version 5.02");
  EXPECT_FALSE(platform::testing::SaveScreenshot(dialog, "about", "de").empty());
  QTimer::singleShot(0, &dialog, [&] {
    QTest::mouseClick(dialog.GetDlgItem(platform::IDOK), Qt::LeftButton);
  });
  EXPECT_EQ(dialog.DoModal(), platform::IDOK);
}

}  // namespace
