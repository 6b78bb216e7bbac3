// The pictures behind the main window, painted alone.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>

#include "client/MainBackdrop.h"
#include "client/Artwork.h"

namespace {

QColor PixelAt(const QImage& image, int x, int y) { return QColor(image.pixel(x, y)); }

// The corner picture (400 by 100, #A3A3A3), the strip to its right and the
// status strip (20 high, #D4D4D4) over a white window.
TEST(MainBackdropTest, CornerStripAndStatusStrip) {
  CMainBackdrop backdrop;
  backdrop.Load(client_art::BGTOPLEFT, client_art::BGTOP, client_art::BGSTATUS);
  struct Case {
    int width;
    QColor topRight;  // the top row's last pixel
  };
  const Case cases[] = {{600, QColor(0xA3A3A3)}, {300, QColor(0xA3A3A3)}, {400, QColor(0xA3A3A3)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    QImage image(c.width, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    backdrop.PaintTop(painter, c.width);
    backdrop.PaintStatus(painter, c.width, 300);
    painter.end();
    EXPECT_EQ(PixelAt(image, 5, 5), QColor(0xA3A3A3));
    EXPECT_EQ(PixelAt(image, c.width - 1, 50), c.topRight);
    EXPECT_EQ(PixelAt(image, c.width / 2, 100), QColor(Qt::white));  // below the top pictures
    EXPECT_EQ(PixelAt(image, c.width / 2, 279), QColor(Qt::white));
    EXPECT_EQ(PixelAt(image, 0, 280), QColor(0xD4D4D4));
    EXPECT_EQ(PixelAt(image, c.width - 1, 299), QColor(0xD4D4D4));
  }
}

TEST(MainBackdropTest, PicturesThatCannotBeLoadedAreLeftOut) {
  CMainBackdrop none;
  none.Load("NOSUCHPICTURE", "NOSUCHPICTURE", "NOSUCHPICTURE");
  QImage image(500, 200, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  none.PaintTop(painter, 500);
  none.PaintStatus(painter, 500, 200);
  // Without the corner picture the strip starts at the left edge.
  CMainBackdrop stripOnly;
  stripOnly.Load("NOSUCHPICTURE", client_art::BGTOP, "NOSUCHPICTURE");
  QImage strip(500, 200, QImage::Format_RGB32);
  strip.fill(Qt::white);
  QPainter stripPainter(&strip);
  stripOnly.PaintTop(stripPainter, 500);
  painter.end();
  stripPainter.end();
  for (const auto& [x, y] : {std::pair{5, 5}, {450, 50}, {250, 195}}) {
    EXPECT_EQ(PixelAt(image, x, y), QColor(Qt::white)) << x << "," << y;
  }
  EXPECT_EQ(PixelAt(strip, 0, 5), QColor(0xA3A3A3));
  EXPECT_EQ(PixelAt(strip, 250, 195), QColor(Qt::white));
}

}  // namespace
