/*
 * Uses the caption as both the base name of the bitmaps and the source of the fallback text.
 * AutoLoad has to be called once the caption is set; until it finds an up bitmap, m_up is null,
 * and both size hint and painting take the plain form.
 */
#include "foundation/desktop/HoverBitmapButton.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <cctype>

#include "platform/ui/Bitmaps.h"
#include "platform/ui/UiText.h"

CHoverBitmapButton::CHoverBitmapButton(std::string_view caption, QWidget* parent) : QAbstractButton(parent) {
  setText(platform::ToQString(caption));
  // A plain widget takes no focus by default, and without focus the focused bitmap would never be
  // drawn.
  setFocusPolicy(Qt::StrongFocus);
}

bool CHoverBitmapButton::AutoLoad() {
  const std::string base = platform::FromQString(text());
  m_up = platform::LoadBitmap(base + "U");
  m_down = platform::LoadBitmap(base + "D");
  m_focused = platform::LoadBitmap(base + "F");
  m_disabled = platform::LoadBitmap(base + "X");
  // A layout that holds the button learns its new size hint.
  updateGeometry();
  if (m_up.isNull()) {
    update();
    return false;
  }
  resize(m_up.size());
  update();
  return true;
}

std::optional<QCursor> CHoverBitmapButton::SetHoverCursor(std::optional<QCursor> cursor) {
  std::optional<QCursor> previous = std::move(m_hoverCursor);
  m_hoverCursor = std::move(cursor);
  // Qt shows a widget's cursor exactly while the mouse is over it.
  if (m_hoverCursor) {
    setCursor(*m_hoverCursor);
  } else {
    unsetCursor();
  }
  return previous;
}

std::string CHoverBitmapButton::FallbackText(std::string_view caption) {
  std::string text(caption);
  while (!text.empty() && text.back() == '_') text.pop_back();
  // Trailing underscores must go first, or the ending would not match: "CLOSE_DE_" becomes
  // "CLOSE_DE", then "CLOSE", and finally "Close". The length tests keep a caption that is nothing
  // but an ending or "BTN" from becoming empty.
  for (const char* ending : {"_DE", "_EN", "_FR"})
    if (text.size() > 3 && text.compare(text.size() - 3, 3, ending) == 0) text.resize(text.size() - 3);
  if (text.rfind("BTN", 0) == 0 && text.size() > 3) text.erase(0, 3);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '_') {
      text[i] = ' ';
    } else {
      // An underscore before this character has already become a blank, so "SEARCH_NOW" gives
      // "Search Now".
      const bool first = i == 0 || text[i - 1] == ' ' || text[i - 1] == '_';
      const unsigned char c = static_cast<unsigned char>(text[i]);
      text[i] = static_cast<char>(first ? std::toupper(c) : std::tolower(c));
    }
  }
  return text;
}

QSize CHoverBitmapButton::sizeHint() const {
  if (!m_up.isNull()) return m_up.size();
  QStyleOptionButton option;
  option.initFrom(this);
  // Measures the same text that paintEvent draws, so the label fits the hinted size.
  option.text = platform::ToQString(FallbackText(platform::FromQString(text())));
  const QSize textSize = fontMetrics().size(Qt::TextShowMnemonic, option.text);
  return style()->sizeFromContents(QStyle::CT_PushButton, &option, textSize, this);
}

const QPixmap& CHoverBitmapButton::StateBitmap() const {
  // The order decides: a pressed button usually has the focus too, so down is tested before
  // focused. A disabled button without its own bitmap fails the other tests and gets the up one.
  if (!isEnabled() && !m_disabled.isNull()) return m_disabled;
  if (isEnabled() && isDown() && !m_down.isNull()) return m_down;
  if (isEnabled() && hasFocus() && !m_focused.isNull()) return m_focused;
  return m_up;
}

void CHoverBitmapButton::paintEvent(QPaintEvent* /*event*/) {
  if (!m_up.isNull()) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, StateBitmap());
    return;
  }
  QStylePainter painter(this);
  QStyleOptionButton option;
  option.initFrom(this);
  option.text = platform::ToQString(FallbackText(platform::FromQString(text())));
  // initFrom does not carry over the pressed state, so it is added here.
  if (isDown()) option.state |= QStyle::State_Sunken;
  painter.drawControl(QStyle::CE_PushButton, option);
}
