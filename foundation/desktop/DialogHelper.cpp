/*
 * Finds controls by id afresh on each call and keeps no pointers to them, so controls may be added
 * or removed between calls. The moving methods share one path: GetItemRect reads the current place
 * in the owner's coordinates, the method changes some edges, and SetItemRect converts the result
 * back and applies it.
 */
#include "foundation/desktop/DialogHelper.h"

#include <QWidget>

#include "platform/ui/Bitmaps.h"
#include "platform/ui/Controls.h"

using platform::CRect;

QWidget* CDialogHelper::Item(int id) const { return platform::FindDlgItem(m_owner, id); }

CRect CDialogHelper::GetClientRect() const {
  if (m_owner == nullptr) return {};
  return CRect{0, 0, m_owner->width(), m_owner->height()};
}

CRect CDialogHelper::GetItemRect(int id) const {
  const QWidget* item = Item(id);
  if (item == nullptr) return {};
  // pos() counts from the direct parent, so a control inside a container has to be mapped. At (5,
  // 5) in a group box at (20, 40) it gives left 25 and top 45.
  const QPoint topLeft = item->parentWidget() == m_owner ? item->pos() : item->mapTo(m_owner, QPoint(0, 0));
  return CRect{topLeft.x(), topLeft.y(), topLeft.x() + item->width(), topLeft.y() + item->height()};
}

bool CDialogHelper::SetItemRect(int id, int left, int top, int right, int bottom) {
  QWidget* item = Item(id);
  if (item == nullptr) return false;
  // Controls inside a container are placed in the container's coordinates.
  QPoint topLeft(left, top);
  // The reverse of the mapping in GetItemRect: with that group box, (25, 45) in the owner becomes
  // (5, 5) again.
  if (item->parentWidget() != m_owner) topLeft = item->parentWidget()->mapFrom(m_owner, topLeft);
  // Right and bottom are exclusive, so the plain differences are the size: left 10 and right 110
  // give a width of 100.
  item->setGeometry(topLeft.x(), topLeft.y(), right - left, bottom - top);
  return true;
}

bool CDialogHelper::SetItemTop(int id, int top) {
  // Reading the rectangle before testing the control is harmless: a missing control yields an
  // empty rectangle, and the test below then stops the move.
  const CRect r = GetItemRect(id);
  return Item(id) != nullptr && SetItemRect(id, r.left, top, r.right, top + r.Height());
}

bool CDialogHelper::AlignItemRight(int id, int margin) {
  if (Item(id) == nullptr) return false;
  const CRect r = GetItemRect(id);
  // In a client area 400 wide, a control of width 100 with margin 10 gets left 290 and right 390.
  const int left = GetClientRect().right - r.Width() - margin;
  return SetItemRect(id, left, r.top, left + r.Width(), r.bottom);
}

bool CDialogHelper::SetItemLeft(int id, int left) {
  const CRect r = GetItemRect(id);
  return Item(id) != nullptr && SetItemRect(id, left, r.top, left + r.Width(), r.bottom);
}

bool CDialogHelper::AlignItemBottom(int id, int margin) {
  if (Item(id) == nullptr) return false;
  const CRect r = GetItemRect(id);
  const int top = GetClientRect().bottom - r.Height() - margin;
  return SetItemRect(id, r.left, top, r.right, top + r.Height());
}

bool CDialogHelper::SetItemSize(int id, int width, int height) {
  const CRect r = GetItemRect(id);
  return Item(id) != nullptr && SetItemRect(id, r.left, r.top, r.left + width, r.top + height);
}

bool CDialogHelper::OffsetItem(int id, int dx, int dy) {
  const CRect r = GetItemRect(id);
  // Both edges of each axis shift by the same amount, which keeps the size.
  return Item(id) != nullptr && SetItemRect(id, r.left + dx, r.top + dy, r.right + dx, r.bottom + dy);
}

bool CDialogHelper::LoadBitmapToDC(std::string_view name, QPixmap& bitmap, QSize& info) const {
  // Loads into a local first, so a failed load leaves the caller's bitmap and size untouched. The
  // size is read before the pixmap is moved away.
  QPixmap loaded = platform::LoadBitmap(name);
  if (loaded.isNull()) return false;
  info = loaded.size();
  bitmap = std::move(loaded);
  return true;
}

CRect CDialogHelper::GetWindowRect() const {
  if (m_owner == nullptr) return {};
  return CRect::FromQRect(m_owner->frameGeometry());
}

bool CDialogHelper::IsItemEnabled(int id) const {
  const QWidget* item = Item(id);
  // Qt also reports a control as disabled while one of its parents is disabled.
  return item != nullptr && item->isEnabled();
}

bool CDialogHelper::IsItemVisible(int id) const {
  const QWidget* item = Item(id);
  return item != nullptr && item->isVisible();
}

void CDialogHelper::EnableItem(int id, bool enable) {
  if (QWidget* item = Item(id)) item->setEnabled(enable);
}

void CDialogHelper::ShowItem(int id, bool show) {
  if (QWidget* item = Item(id)) item->setVisible(show);
}

int CDialogHelper::GetCheck(int id) const { return platform::GetControlCheck(Item(id)); }

void CDialogHelper::SetCheck(int id, int state) { platform::SetControlCheck(Item(id), state); }

void CDialogHelper::EnableAllChildren(bool enable) {
  if (m_owner == nullptr) return;
  for (QWidget* child : m_owner->findChildren<QWidget*>()) {
    // findChildren also descends into windows that the owner has as children. The first test skips
    // such a window itself, the second the controls inside it.
    if (child->isWindow() || child->window() != m_owner->window()) continue;
    // Sets the state of each control individually, so enabling also turns on those that had been
    // disabled one by one.
    child->setEnabled(enable);
  }
}

void CDialogHelper::SetItemText(int id, std::string_view text) { platform::SetControlText(Item(id), text); }

std::string CDialogHelper::GetItemText(int id) const { return platform::GetControlText(Item(id)); }
