/*
 * Paints the pictures of one artwork item into memory with QPainter. Render picks the painting
 * function by kind and pairs each image with a name from PictureNames; a button is painted four
 * times, once per state. The painting functions share the helpers for colour, text and blank
 * images, and they let FittingFont shrink captions to the room there is. Within each function the
 * order of calls is the stacking order: background first, then lines, then text on top.
 */
#include "tools/artwork/ArtworkPainter.h"

#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace artwork {
namespace {

constexpr const char* kFamily = "Liberation Sans";

// Splits 0xRRGGBB into its bytes: 0x2F4A6D gives red 47, green 74, blue 109. The result is opaque.
QColor Rgb(std::uint32_t value) { return QColor((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF); }

QString Text(const std::string& utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

QImage NewImage(const Item& item) {
  QImage image(item.width, item.height, QImage::Format_ARGB32_Premultiplied);
  // A new QImage has undefined content, so it must be cleared. What stays unpainted, such as the
  // corners outside a rounded rectangle, remains transparent.
  image.fill(Qt::transparent);
  return image;
}

// The largest bold font up to `maxPixels` in which `text` fits `width`.
QFont FittingFont(const QString& text, int maxPixels, int width, bool bold) {
  QFont font(kFamily);
  font.setBold(bold);
  // Tries sizes downwards one pixel at a time. The lower bound of 6 on the start makes the loop
  // run at least once, so the font gets a pixel size. If even 6 pixels are too wide, that size is
  // returned and the text is wider than asked.
  for (int pixels = std::max(maxPixels, 6); pixels >= 6; --pixels) {
    font.setPixelSize(pixels);
    if (QFontMetrics(font).horizontalAdvance(text) <= width) return font;
  }
  return font;
}

QImage Banner(const Item& item) {
  QImage image = NewImage(item);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  const QColor base = Rgb(item.colour);
  const int w = item.width;
  const int h = item.height;
  QLinearGradient shade(0, 0, 0, h);
  shade.setColorAt(0.0, base.lighter(135));
  shade.setColorAt(1.0, base);
  p.fillRect(0, 0, w, h, shade);
  // A soft light arc across the right half gives the band some depth.
  QPainterPath arc;
  // The ellipse reaches beyond the top and right of the image and is clipped there. For 400x80 it
  // spans x 180 to 540 and y -96 to 64, so only its lower left part shows.
  arc.addEllipse(QRectF(w * 0.45, -h * 1.2, w * 0.9, h * 2.0));
  p.fillPath(arc, QColor(255, 255, 255, 22));
  // Edge to the grey body below: a dark line under a light one.
  p.fillRect(0, h - 3, w, 1, QColor(255, 255, 255, 70));
  // For a height of 80 the light line is row 77 and the dark one rows 78 and 79. These three rows
  // are why h - 3 is used for centring below.
  p.fillRect(0, h - 2, w, 2, base.darker(150));

  const QColor ink = item.textColour ? Rgb(*item.textColour) : QColor(Qt::white);
  // A height of 20 or less gives zero or a negative size; the tests for > 0 then drop the sign and
  // give its room back to the text.
  const int emblemSize = item.emblem ? std::min(h - 20, 56) : 0;
  const int textLeft = 18;
  // With a 56 pixel emblem on a width of 400, the text gets 296 pixels and ends at 314. The circle
  // starts at 324, so the two stay 10 pixels apart.
  const int textWidth = w - textLeft - (emblemSize > 0 ? emblemSize + 30 : 18);
  const QString caption = Text(item.caption);
  const QString subtitle = Text(item.subtitle);
  // The caption starts at three tenths of the height, within 10 to 28 pixels: a height of 80
  // allows 24, and the subtitle at most 11.
  const QFont captionFont = FittingFont(caption, std::clamp(h * 3 / 10, 10, 28), textWidth, true);
  const QFont subtitleFont = FittingFont(subtitle, std::clamp(h / 7, 8, 13), textWidth, false);
  const QFontMetrics cm(captionFont);
  const QFontMetrics sm(subtitleFont);
  // Caption and subtitle are centred as one block; without a subtitle neither its height nor the
  // gap of 2 counts.
  const int blockHeight = cm.height() + (subtitle.isEmpty() ? 0 : sm.height() + 2);
  int y = (h - 3 - blockHeight) / 2;
  p.setPen(ink);
  p.setFont(captionFont);
  p.drawText(QRect(textLeft, y, textWidth, cm.height()), Qt::AlignLeft | Qt::AlignVCenter, caption);
  y += cm.height() + 2;
  if (!subtitle.isEmpty()) {
    QColor soft = ink;
    soft.setAlpha(200);
    p.setPen(soft);
    p.setFont(subtitleFont);
    p.drawText(QRect(textLeft, y, textWidth, sm.height()), Qt::AlignLeft | Qt::AlignVCenter, subtitle);
  }
  if (emblemSize > 0) {
    const QRectF circle(w - emblemSize - 20, (h - 3 - emblemSize) / 2.0, emblemSize, emblemSize);
    p.setPen(QPen(ink, 2.5));
    p.setBrush(QColor(255, 255, 255, 40));
    p.drawEllipse(circle);
    QFont signFont(kFamily);
    signFont.setBold(true);
    signFont.setPixelSize(emblemSize * 6 / 10);
    p.setFont(signFont);
    p.setPen(ink);
    p.drawText(circle, Qt::AlignCenter, QString(QChar(item.emblem)));
  }
  return image;
}

enum class State { kUp, kDown, kFocused, kDisabled };

// Paints one state of a push button. The states differ in shading, border and ink, and focus adds
// a ring over the look of the up state.
QImage Button(const Item& item, State state) {
  QImage image = NewImage(item);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  const QColor accent = Rgb(item.colour);
  // The half pixel inset puts the centre of the 1 pixel border on pixel centres, so its straight
  // sides stay sharp under antialiasing.
  const QRectF face(0.5, 0.5, item.width - 1.0, item.height - 1.0);
  QLinearGradient shade(0, 0, 0, item.height);
  QColor border(0x4D, 0x4D, 0x4D);
  QColor ink = item.textColour ? Rgb(*item.textColour) : QColor(0x1C, 0x1C, 0x1C);
  switch (state) {
    case State::kDown:
      shade.setColorAt(0.0, QColor(0xC4, 0xC4, 0xC4));
      shade.setColorAt(1.0, QColor(0xE2, 0xE2, 0xE2));
      border = accent.darker(130);
      break;
    case State::kDisabled:
      shade.setColorAt(0.0, QColor(0xCA, 0xCA, 0xCA));
      shade.setColorAt(1.0, QColor(0xCA, 0xCA, 0xCA));
      border = QColor(0x8C, 0x8C, 0x8C);
      // Replaces a text colour given by the item too, so a disabled caption is grey whatever the
      // description says.
      ink = QColor(0x7D, 0x7D, 0x7D);
      break;
    default:
      shade.setColorAt(0.0, QColor(0xF8, 0xF8, 0xF8));
      shade.setColorAt(1.0, QColor(0xD9, 0xD9, 0xD9));
      break;
  }
  p.setPen(QPen(border, 1.0));
  p.setBrush(shade);
  p.drawRoundedRect(face, 4, 4);
  if (state != State::kDisabled) {
    // The accent line along the bottom edge.
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    p.drawRoundedRect(QRectF(3, item.height - 4.5, item.width - 6.0, 2.0), 1, 1);
  }
  if (state == State::kFocused) {
    p.setPen(QPen(accent, 2.0));
    p.setBrush(Qt::NoBrush);
    // The pen is 2 pixels wide and centred on this outline, so the ring covers pixels 1 to 3 from
    // the edge and leaves the outer border visible.
    p.drawRoundedRect(QRectF(2, 2, item.width - 4.0, item.height - 4.0), 3, 3);
  }
  const QString caption = Text(item.caption);
  p.setFont(FittingFont(caption, std::clamp(item.height * 45 / 100, 7, 13), item.width - 10, true));
  p.setPen(ink);
  // A pressed caption moves one pixel right and down, from offset (0, -1) to (1, 0), which makes
  // the button seem to sink.
  const int shift = state == State::kDown ? 1 : 0;
  p.drawText(QRect(shift, shift - 1, item.width, item.height), Qt::AlignCenter, caption);
  return image;
}

QImage Icon(const Item& item) {
  QImage image = NewImage(item);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor base = Rgb(item.colour);
  QLinearGradient shade(0, 0, 0, item.height);
  shade.setColorAt(0.0, base.lighter(140));
  shade.setColorAt(1.0, base);
  // The corner radius follows the shorter side: 6.4 for a 32x32 icon.
  const qreal radius = std::min(item.width, item.height) / 5.0;
  p.setPen(QPen(base.darker(150), 1.0));
  p.setBrush(shade);
  p.drawRoundedRect(QRectF(0.5, 0.5, item.width - 1.0, item.height - 1.0), radius, radius);
  const QString caption = Text(item.caption);
  // For 32x32 the caption may be up to 19 pixels tall and 25 wide, which keeps it off the rounded
  // border.
  p.setFont(FittingFont(caption, item.height * 6 / 10, item.width * 8 / 10, true));
  p.setPen(item.textColour ? Rgb(*item.textColour) : QColor(Qt::white));
  p.drawText(QRect(0, 0, item.width, item.height), Qt::AlignCenter, caption);
  return image;
}

QImage Picture(const Item& item) {
  QImage image = NewImage(item);
  QPainter p(&image);
  p.setRenderHint(QPainter::TextAntialiasing);
  const QColor base = Rgb(item.colour);
  p.fillRect(0, 0, item.width, item.height, base);
  // A side of 1 or 2 pixels would be all edge, with nothing of the main colour left, so such
  // pictures stay flat.
  if (item.edge && item.width > 2 && item.height > 2) {
    p.setPen(base.darker(140));
    // With a 1 pixel pen, drawRect covers one pixel more than the given width and height, hence
    // the - 1 to keep the right and bottom lines inside the image.
    p.drawRect(0, 0, item.width - 1, item.height - 1);
  }
  const QString caption = Text(item.caption);
  if (!caption.isEmpty()) {
    p.setFont(FittingFont(caption, std::clamp(item.height * 6 / 10, 6, 24), item.width - 4, true));
    p.setPen(item.textColour ? Rgb(*item.textColour) : QColor(Qt::white));
    p.drawText(QRect(0, 0, item.width, item.height), Qt::AlignCenter, caption);
  }
  return image;
}

}  // namespace

// Returns the pictures in the order of PictureNames: one for most kinds, four for a button.
std::vector<std::pair<std::string, QImage>> Render(const Item& item) {
  const std::vector<std::string> names = PictureNames(item);
  std::vector<std::pair<std::string, QImage>> out;
  switch (item.kind) {
    case Kind::kBanner: out.emplace_back(names[0], Banner(item)); break;
    case Kind::kIcon: out.emplace_back(names[0], Icon(item)); break;
    case Kind::kPicture: out.emplace_back(names[0], Picture(item)); break;
    case Kind::kButton:
      // The states must follow the suffixes U, D, F and X that PictureNames appends; a change
      // there has to be repeated here, or images get the wrong names.
      out.emplace_back(names[0], Button(item, State::kUp));
      out.emplace_back(names[1], Button(item, State::kDown));
      out.emplace_back(names[2], Button(item, State::kFocused));
      out.emplace_back(names[3], Button(item, State::kDisabled));
      break;
  }
  return out;
}

}  // namespace artwork
