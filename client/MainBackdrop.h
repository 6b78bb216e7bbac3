#pragma once
// CMainBackdrop: the pictures behind the main window's controls: the picture
// in the top left corner, the strip that continues it to the right edge, and
// the status strip along the bottom edge. A picture that cannot be loaded is
// left out.
#include <string_view>

#include <QPixmap>

class QPainter;

class CMainBackdrop {
 public:
  // Loads the three pictures by their names (platform::LoadBitmap).
  void Load(std::string_view topLeft, std::string_view top, std::string_view status);
  // The corner picture, and the strip to the right of it across a window
  // `width` wide.
  void PaintTop(QPainter& painter, int width) const;
  // The status strip across the bottom of a window of `width` by `height`.
  void PaintStatus(QPainter& painter, int width, int height) const;

 private:
  QPixmap m_topLeft;
  QPixmap m_top;
  QPixmap m_status;
};
