/*
 * Saves a small styled label through SaveScreenshot and loads the returned file again to compare
 * one pixel.
 */
#include "platform/ui/testing/Screenshot.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>

namespace {

TEST(ScreenshotTest, WritesThePictureOfAWidget) {
  QLabel label("Kelmorad");
  label.resize(120, 40);
  label.setStyleSheet("background: #A3A3A3");
  const std::string path = platform::testing::SaveScreenshot(label, "screenshot-self-test", "en");
  ASSERT_FALSE(path.empty());
  QImage image(QString::fromStdString(path));
  ASSERT_FALSE(image.isNull());
  // Row 2 lies above the vertically centred text, so only background shows.
  EXPECT_EQ(image.pixelColor(2, 2), QColor(0xA3, 0xA3, 0xA3));
}

}  // namespace
