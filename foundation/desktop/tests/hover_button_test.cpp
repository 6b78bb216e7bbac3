/*
 * Checks a button drawn from one bitmap per state by comparing its picture with the expected
 * bitmap, pixel by pixel. Picture and Bitmap bring both sides to the same RGB32 format, without
 * which equal looks could compare as different. The other tests cover the button without bitmaps,
 * which falls back to a text made from its caption, and the cursor set for hovering.
 */
#include "foundation/desktop/HoverBitmapButton.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <set>
#include <QTest>

#include "foundation/desktop/tests/Artwork.h"
#include "platform/ui/Bitmaps.h"
#include "platform/ui/testing/Screenshot.h"

namespace {

QImage Picture(CHoverBitmapButton& button) { return button.grab().toImage().convertToFormat(QImage::Format_RGB32); }

QImage Bitmap(const std::string& name) {
  QImage image(platform::LoadBitmap(name).size(), QImage::Format_RGB32);
  // Black matches the test window's background, so transparent parts of a bitmap compare equal
  // too.
  image.fill(Qt::black);
  // The temporary painter ends with this statement, before the image is returned.
  QPainter(&image).drawPixmap(0, 0, platform::LoadBitmap(name));
  return image;
}

TEST(HoverBitmapButtonTest, DrawsTheBitmapOfItsState) {
  QWidget window;
  window.setStyleSheet("background: black");
  window.resize(200, 100);
  auto* button = new CHoverBitmapButton(test_art::TESTBTN_DE_, &window);
  // The second button is there to take the focus, so that the first can be drawn without it.
  auto* other = new CHoverBitmapButton(test_art::TESTBTN_EN_, &window);
  other->move(100, 0);
  EXPECT_TRUE(button->AutoLoad());
  EXPECT_TRUE(button->HasBitmaps());
  EXPECT_EQ(button->size(), QSize(90, 26));  // sized to its bitmap
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  other->setFocus();
  EXPECT_EQ(Picture(*button), Bitmap("TESTBTN_DE_U"));
  button->setDown(true);
  EXPECT_EQ(Picture(*button), Bitmap("TESTBTN_DE_D"));
  button->setDown(false);
  button->setFocus();
  // Focus needs an active window and may arrive late, so the test waits instead of reading it at
  // once.
  ASSERT_TRUE(QTest::qWaitFor([&] { return button->hasFocus(); }, 30000));
  EXPECT_EQ(Picture(*button), Bitmap("TESTBTN_DE_F"));
  button->setEnabled(false);
  EXPECT_EQ(Picture(*button), Bitmap("TESTBTN_DE_X"));
}

TEST(HoverBitmapButtonTest, WithoutBitmapsItIsAPlainButtonWithReadableText) {
  CHoverBitmapButton button("BTNNOSUCHPICTURE_DE_");
  button.resize(120, 26);
  EXPECT_FALSE(button.AutoLoad());
  EXPECT_FALSE(button.HasBitmaps());
  EXPECT_EQ(button.size(), QSize(120, 26));  // the template's size stays
  EXPECT_GT(button.sizeHint().width(), 0);
  platform::testing::SaveScreenshot(button, "hover-button-plain", "de");
  // Something is drawn: the picture is not one flat colour.
  const QImage picture = Picture(button);
  std::set<QRgb> colours;
  for (int x = 0; x < picture.width(); ++x) colours.insert(picture.pixel(x, picture.height() / 2));
  // Only the middle row is sampled. A plain background with a frame of one colour would give two
  // colours, so more are required.
  EXPECT_GT(colours.size(), 2u);

  struct Case {
    const char* caption;
    const char* text;
  };
  // The language ending and a leading BTN go, underscores become spaces and each word keeps one
  // capital: BTNSEARCHUPDATES_EN_ loses _EN_ and BTN and becomes Searchupdates. ICON is no such
  // prefix and stays.
  const Case cases[] = {{"CLOSE_DE_", "Close"},         {"BTNSEARCHUPDATES_EN_", "Searchupdates"},
                        {"BTNIMPORT97_", "Import97"},     {"ICON_SETTINGS", "Icon Settings"},
                        {"", ""},                         {"YES_FR_", "Yes"}};
  for (const Case& c : cases) EXPECT_EQ(CHoverBitmapButton::FallbackText(c.caption), c.text) << c.caption;
}

TEST(HoverBitmapButtonTest, HoverCursor) {
  CHoverBitmapButton button(test_art::TESTBTN_EN_);
  EXPECT_FALSE(button.HoverCursor().has_value());
  // The attribute tells a cursor of the button's own from an inherited one; cursor() returns a
  // shape in both cases.
  EXPECT_FALSE(button.testAttribute(Qt::WA_SetCursor));
  EXPECT_FALSE(button.SetHoverCursor(platform::LoadCursor(166)).has_value());
  EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
  // The call hands back the cursor it replaces, and nullopt takes the button's own cursor away.
  const std::optional<QCursor> previous = button.SetHoverCursor(std::nullopt);
  ASSERT_TRUE(previous.has_value());
  EXPECT_EQ(previous->shape(), Qt::PointingHandCursor);
  EXPECT_EQ(button.cursor().shape(), Qt::ArrowCursor);  // the default cursor again
}

}  // namespace
