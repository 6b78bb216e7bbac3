/*
 * Settles the view and derives from it, the screen and the text height how many results a page
 * asks for.
 */
#include "client/ResultPageLayout.h"

#include <algorithm>

#include "client/ClientMainView.h"

int CResultPageLayout::SetView(int view) {
  if (view != -1 && view != VIEW_RICHTEXT && view != VIEW_HTML) view = VIEW_RICHTEXT;
  // With no view chosen yet, the switch gives the rich text.
  if (view == -1) view = m_view == VIEW_RICHTEXT ? VIEW_HTML : VIEW_RICHTEXT;
  m_view = view;
  return view;
}

void CResultPageLayout::SetScreenMetrics(int screenHeight, int dpiY) {
  m_screenHeight = screenHeight;
  m_dpiY = dpiY;
}

void CResultPageLayout::UpdatePageSize(int translationTwips) {
  m_pageSize = m_view == VIEW_HTML       ? 60
               : m_view == VIEW_RICHTEXT ? RichPageSize(m_screenHeight, m_dpiY, translationTwips)
                                         : 100;
}

int CResultPageLayout::RichPageSize(int screenHeight, int dpiY, int translationTwips) {
  if (screenHeight <= 0 || dpiY <= 0) return 100;
  // A line of less than a pixel counts as one pixel.
  const int lineHeight = std::max(1, dpiY * translationTwips / 1440);
  // For 800 pixels, 96 dpi and 200 twips, a line is 13 pixels and 660 / 13 gives 50.
  return std::max(11, (screenHeight - 140) / lineHeight);
}
