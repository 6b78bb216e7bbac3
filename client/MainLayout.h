#pragma once
// Where the main window's controls go and where it stands, as plain
// arithmetic on rectangles (pixels, client coordinates unless said).
//
// The fixed part (LayoutCommon) comes from the window's design: the direction
// tabs at the top left, the history buttons around the search field, the
// mode buttons below it, the four tool buttons, the product logo, the maker's
// logo in the bottom-right corner and the status line along the bottom. The
// result area is the client area from y = 100 down to 20 pixels above the
// bottom: the HTML view fills it; the rich-text view frames two columns in
// it, an open book whose pages hold the text.
#include <map>
#include <optional>

#include "platform/ui/Rect.h"

using CRectI = platform::CRect;

// The rectangle of `width` x `height` at (`left`, `top`).
inline CRectI RectFromSize(int left, int top, int width, int height) {
  return CRectI{left, top, left + width, top + height};
}

struct CSizeI {
  int width = 0;
  int height = 0;
  bool operator==(const CSizeI&) const = default;
};

// The controls' own sizes by control id (their bitmaps' sizes).
using CControlSizes = std::map<int, CSizeI>;

// The fixed controls' rectangles by id. Nothing is placed when button 1031
// has no size (the window is not built yet).
std::map<int, CRectI> LayoutCommon(const CRectI& client, const CControlSizes& own);

// The result area: the client area from y = 100 to 20 above its bottom.
CRectI ResultArea(const CRectI& client);
// The HTML view's rectangle (the result area).
inline CRectI HtmlViewRect(const CRectI& client) { return ResultArea(client); }

// The rich-text view in the result area: two columns of
// (area width - 129) / 2 and (area width - 130) / 2 pixels between the
// frame's edges (kFrameEdge at each side, the middle piece takes the rest),
// each with a header strip for its page button above the page; a page's text
// lies 10 pixels in from its left and right and 5 from its top and bottom.
struct CRichViewLayout {
  static constexpr int kFrameEdge = 20;
  static constexpr int kTopEdge = 8;
  static constexpr int kHeaderHeight = 26;
  static constexpr int kBottomEdge = 12;

  CRectI area;
  CRectI leftColumn, rightColumn;  // header strip and page
  CRectI strip;                    // between the columns
  CRectI leftHeader, rightHeader;
  CRectI firstPage, secondPage;    // controls 1027 and 1028
  CRectI firstText, secondText;    // the pages' text rectangles (page coordinates)
  CRectI prevButton, nextButton;   // controls 1022 and 1023
};
CRichViewLayout LayoutRichViews(const CRectI& client, CSizeI prevButton, CSizeI nextButton);

// The window's default and smallest size.
inline constexpr int kMainWindowMinWidth = 790;
inline constexpr int kMainWindowMinHeight = 550;

// The window rectangle to open with: the stored one ("Window\" left, top,
// right, bottom of the client's registry home) when its left and top are not
// negative and it is at least 790 x 550 (and, when `desktop` is given, it
// meets the desktop), else (10, 10) with 790 x 550.
CRectI ChooseWindowPlacement(const CRectI& stored, const std::optional<CRectI>& desktop = std::nullopt);
CRectI LoadWindowPlacement(const std::optional<CRectI>& desktop = std::nullopt);
// Stores the window rectangle (four 4-byte binary values) when its left and
// top are not negative; false when it was not stored.
bool SaveWindowPlacement(const CRectI& window);
