/*
 * Computes the rectangles of the main window's controls and result columns, and loads, checks and
 * saves the window's position. The layout functions are pure: they take the client area and the
 * controls' own sizes and return rectangles, so they can be called again after every resize. For
 * the position, LoadWindowPlacement reads four stored edges and lets ChooseWindowPlacement accept
 * them or fall back to a default.
 */
#include "client/MainLayout.h"

#include "client/ClientRegistry.h"

namespace {

// An id without an entry gives a default size instead of an error, so callers need not check
// first.
CSizeI SizeOf(const CControlSizes& own, int id) {
  const auto it = own.find(id);
  return it == own.end() ? CSizeI{} : it->second;
}

}  // namespace

std::map<int, CRectI> LayoutCommon(const CRectI& client, const CControlSizes& own) {
  std::map<int, CRectI> out;
  const CSizeI tab1 = SizeOf(own, 1031);
  // Without a size for 1031 nothing can be placed, and the empty map tells the caller so.
  if (tab1.width == 0 && tab1.height == 0) return out;
  const CSizeI tab2 = SizeOf(own, 1032);
  // 1031 and 1033 share one rectangle, as do 1032 and 1034 on the next line.
  out[1031] = out[1033] = RectFromSize(8, 5, tab1.width, tab1.height);
  out[1032] = out[1034] = RectFromSize(8 + tab1.width + 2, 5, tab2.width, tab2.height);
  const CSizeI back = SizeOf(own, 1071);
  out[1071] = RectFromSize(14, 38, back.width, back.height);
  out[1072] = RectFromSize(243, 38, back.width, back.height);
  // The width is fixed at 205 and only the height is the control's own. It spans 34 to 239,
  // between 1071 and 1072, which starts at 243.
  out[1030] = RectFromSize(34, 35, 205, SizeOf(own, 1030).height);
  const CSizeI search = SizeOf(own, 1073);
  out[1073] = out[1074] = RectFromSize(262, 35, search.width, search.height);
  const int modeLeft[] = {34, 127, 221};
  for (int i = 0; i < 3; ++i) {
    const CSizeI mode = SizeOf(own, 1037 + i);
    out[1037 + i] = RectFromSize(modeLeft[i], 63, mode.width, mode.height);
  }
  // All four controls take the size of 1061 and stand 60 pixels apart.
  const CSizeI tool = SizeOf(own, 1061);
  const int toolLeft[] = {399, 459, 519, 579};
  const int toolId[] = {1059, 1060, 1061, 1062};
  for (int i = 0; i < 4; ++i) out[toolId[i]] = RectFromSize(toolLeft[i], 27, tool.width, tool.height);
  const CSizeI product = SizeOf(own, 1058);
  out[1058] = RectFromSize(659, 12, product.width, product.height);
  const CSizeI maker = SizeOf(own, 1063);
  out[1063] = CRectI{client.right - maker.width, client.bottom - maker.height, client.right, client.bottom};
  // Ends where 1063 begins, so 1063 must be placed first; otherwise operator[] would insert an
  // empty rectangle and use its edge.
  out[1021] = CRectI{client.left, client.bottom - 18, out[1063].left, client.bottom};
  return out;
}

CRectI ResultArea(const CRectI& client) { return CRectI{client.left, 100, client.right, client.bottom - 20}; }

CRichViewLayout LayoutRichViews(const CRectI& client, CSizeI prevButton, CSizeI nextButton) {
  using L = CRichViewLayout;
  L l;
  l.area = ResultArea(client);
  const int width = l.area.Width();
  // The differing constants share out an odd pixel. Width 1000 gives 435 and 435, width 1001 gives
  // 436 and 435. Either way 130 pixels remain for the frame edges and the strip, so the strip
  // keeps its width while the columns grow.
  const int leftWidth = (width - 129) / 2;
  const int rightWidth = (width - 130) / 2;
  const int top = l.area.top + L::kTopEdge;
  const int bottom = l.area.bottom - L::kBottomEdge;
  l.leftColumn = CRectI{l.area.left + L::kFrameEdge, top, l.area.left + L::kFrameEdge + leftWidth, bottom};
  l.rightColumn = CRectI{l.area.right - L::kFrameEdge - rightWidth, top, l.area.right - L::kFrameEdge, bottom};
  l.strip = CRectI{l.leftColumn.right, top, l.rightColumn.left, bottom};
  l.leftHeader = CRectI{l.leftColumn.left, top, l.leftColumn.right, top + L::kHeaderHeight};
  l.rightHeader = CRectI{l.rightColumn.left, top, l.rightColumn.right, top + L::kHeaderHeight};
  l.firstPage = CRectI{l.leftColumn.left, l.leftHeader.bottom, l.leftColumn.right, bottom};
  l.secondPage = CRectI{l.rightColumn.left, l.rightHeader.bottom, l.rightColumn.right, bottom};
  // The text rectangles are relative to their page, not to the client area like the others.
  l.firstText = CRectI{10, 5, l.firstPage.Width() - 10, l.firstPage.Height() - 5};
  l.secondText = CRectI{10, 5, l.secondPage.Width() - 10, l.secondPage.Height() - 5};
  l.prevButton = RectFromSize(l.leftHeader.left + 10, l.leftHeader.top + 2, prevButton.width, prevButton.height);
  // Placed from the right edge, so it stays 10 pixels inside the header whatever the button's
  // width.
  l.nextButton = RectFromSize(l.rightHeader.right - 10 - nextButton.width, l.rightHeader.top + 2,
                                  nextButton.width, nextButton.height);
  return l;
}

// Accepts the stored rectangle only if it starts at no negative coordinate, has at least the
// minimum size and overlaps the desktop. A partly visible window is kept; one that merely touches
// the desktop's edge is not. Without a desktop the overlap test is skipped.
CRectI ChooseWindowPlacement(const CRectI& stored, const std::optional<CRectI>& desktop) {
  const CRectI fallback = RectFromSize(10, 10, kMainWindowMinWidth, kMainWindowMinHeight);
  if (stored.left < 0 || stored.top < 0 || stored.Width() < kMainWindowMinWidth ||
      stored.Height() < kMainWindowMinHeight) {
    return fallback;
  }
  // A screen that was removed must not keep the window out of sight.
  if (desktop && (stored.left >= desktop->right || stored.top >= desktop->bottom || stored.right <= desktop->left ||
                  stored.bottom <= desktop->top)) {
    return fallback;
  }
  return stored;
}

CRectI LoadWindowPlacement(const std::optional<CRectI>& desktop) {
  const auto read = [](const char* name) {
    // A missing value reads as 0. If all four are missing, the width is 0, below the minimum, and
    // the default placement is used.
    return static_cast<int>(client::ClientValue("Window\\", name).ReadDWord(0));
  };
  return ChooseWindowPlacement(CRectI{read("left"), read("top"), read("right"), read("bottom")}, desktop);
}

bool SaveWindowPlacement(const CRectI& window) {
  // ChooseWindowPlacement would refuse such a position anyway, so nothing is written and the last
  // stored one survives.
  if (window.left < 0 || window.top < 0) return false;
  bool ok = client::ClientValue("Window\\", "left").WriteBinaryDWord(static_cast<std::uint32_t>(window.left));
  // The write stands before `&& ok`, so it runs even after an earlier one failed. The result is
  // true only if all four succeeded.
  ok = client::ClientValue("Window\\", "right").WriteBinaryDWord(static_cast<std::uint32_t>(window.right)) && ok;
  ok = client::ClientValue("Window\\", "top").WriteBinaryDWord(static_cast<std::uint32_t>(window.top)) && ok;
  ok = client::ClientValue("Window\\", "bottom").WriteBinaryDWord(static_cast<std::uint32_t>(window.bottom)) && ok;
  return ok;
}
