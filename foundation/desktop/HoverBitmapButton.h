#pragma once
// CHoverBitmapButton: a push button drawn from four bitmaps named after its
// caption ("CLOSE_DE_" -> CLOSE_DE_U up, CLOSE_DE_D down, CLOSE_DE_F
// focused, CLOSE_DE_X disabled), which shows its hover cursor while the
// mouse is over it. A missing down, focused or disabled bitmap is drawn with
// the up one; without an up bitmap the button is drawn as a plain push
// button with a readable text made from its caption, never as an empty
// control.
#include <QAbstractButton>
#include <QCursor>
#include <QPixmap>
#include <optional>
#include <string>
#include <string_view>

class CHoverBitmapButton : public QAbstractButton {
 public:
  // A button whose caption (Windows-1252) names its bitmaps.
  explicit CHoverBitmapButton(std::string_view caption = {}, QWidget* parent = nullptr);

  // Loads the four bitmaps named by the caption and sizes the button to the
  // up bitmap. False when there is no up bitmap (the button then keeps its
  // size and is drawn as a plain text button).
  bool AutoLoad();
  bool HasBitmaps() const { return !m_up.isNull(); }

  // Stores the hover cursor (nothing: the default cursor) and returns the
  // one stored before.
  std::optional<QCursor> SetHoverCursor(std::optional<QCursor> cursor);
  const std::optional<QCursor>& HoverCursor() const { return m_hoverCursor; }

  // The text of the plain form: the caption without "BTN", its language
  // ending and underscores ("BTNSEARCHUPDATES_DE_" -> "Searchupdates").
  static std::string FallbackText(std::string_view caption);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The bitmap of the current state.
  const QPixmap& StateBitmap() const;

  QPixmap m_up;
  QPixmap m_down;
  QPixmap m_focused;
  QPixmap m_disabled;
  std::optional<QCursor> m_hoverCursor;
};
