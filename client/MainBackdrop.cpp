/*
 * Loads three pictures and paints them along the top and bottom edges of a window.
 */
#include "client/MainBackdrop.h"

#include <QPainter>

#include "platform/ui/Bitmaps.h"

void CMainBackdrop::Load(std::string_view topLeft, std::string_view top, std::string_view status) {
  m_topLeft = platform::LoadBitmap(topLeft);
  m_top = platform::LoadBitmap(top);
  m_status = platform::LoadBitmap(status);
}

void CMainBackdrop::PaintTop(QPainter& painter, int width) const {
  if (!m_topLeft.isNull()) painter.drawPixmap(0, 0, m_topLeft);
  // With a corner 300 wide and a window of 800, the strip is stretched over the remaining 500. A
  // missing corner has width 0, so the strip then starts at the left edge.
  if (!m_top.isNull() && width > m_topLeft.width()) {
    painter.drawPixmap(QRect(m_topLeft.width(), 0, width - m_topLeft.width(), m_top.height()), m_top);
  }
}

void CMainBackdrop::PaintStatus(QPainter& painter, int width, int height) const {
  if (!m_status.isNull()) painter.drawPixmap(QRect(0, height - m_status.height(), width, m_status.height()), m_status);
}
