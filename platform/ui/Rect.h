#pragma once
// CRect: a rectangle as the dialogs compute it, left/top inclusive and
// right/bottom exclusive, so width = right - left. Qt's QRect counts its
// right edge inclusively; the two conversions keep the layout arithmetic in
// one form.
#include <QRect>

namespace platform {

struct CRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool IsRectEmpty() const { return right <= left || bottom <= top; }
  QRect ToQRect() const { return QRect(left, top, Width(), Height()); }
  static CRect FromQRect(const QRect& r) { return CRect{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }
  friend bool operator==(const CRect&, const CRect&) = default;
};

}  // namespace platform
