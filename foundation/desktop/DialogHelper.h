#pragma once
// CDialogHelper: moving, sizing, showing, enabling, checking and labelling
// the controls of an owner window by id, and loading a bitmap by name. Any
// dialog can own one or derive from it; the owner is the window whose
// controls it addresses (a CDialog or any widget whose controls carry ids).
// Rectangles are in the owner's client coordinates, right and bottom
// exclusive (platform::CRect).
#include <QPixmap>
#include <QSize>
#include <string>
#include <string_view>

#include "platform/ui/Rect.h"

class QWidget;

class CDialogHelper {
 public:
  explicit CDialogHelper(QWidget* owner = nullptr) : m_owner(owner) {}
  virtual ~CDialogHelper() = default;

  virtual QWidget* GetWnd() const { return m_owner; }
  virtual void SetWnd(QWidget* owner) { m_owner = owner; }

  // The owner's client rectangle (0, 0, width, height); empty without owner.
  virtual platform::CRect GetClientRect() const;
  // The control's rectangle in the owner's client coordinates; empty when
  // the owner or the control is missing.
  virtual platform::CRect GetItemRect(int id) const;
  // Moves and sizes the control (stacking order kept). These operations
  // return false and do nothing when the owner or the control is missing.
  virtual bool SetItemRect(int id, int left, int top, int right, int bottom);
  // New top, left and size kept.
  virtual bool SetItemTop(int id, int top);
  // New left = client right - control width - margin; top kept.
  virtual bool AlignItemRight(int id, int margin);
  // New left, top and size kept.
  virtual bool SetItemLeft(int id, int left);
  // New top = client bottom - control height - margin; left kept.
  virtual bool AlignItemBottom(int id, int margin);
  // New size, position kept.
  virtual bool SetItemSize(int id, int width, int height);
  // Moves by the offsets.
  virtual bool OffsetItem(int id, int dx, int dy);
  // Loads bitmap `name` (platform::LoadBitmap) into `bitmap` and its size
  // into `info`; false (both left as they were) when the program carries no
  // such bitmap.
  virtual bool LoadBitmapToDC(std::string_view name, QPixmap& bitmap, QSize& info) const;
  // The owner's window rectangle in screen coordinates; empty without owner.
  virtual platform::CRect GetWindowRect() const;
  // False when the control is missing.
  virtual bool IsItemEnabled(int id) const;
  // Whether the control is visible on screen (so false before its window
  // shows); false when it is missing.
  virtual bool IsItemVisible(int id) const;
  virtual void EnableItem(int id, bool enable);
  // Shown for true, hidden for false.
  virtual void ShowItem(int id, bool show);
  // The button's check state (platform::BST_*); 0 when the control is
  // missing.
  virtual int GetCheck(int id) const;
  virtual void SetCheck(int id, int state);
  // Enables or disables every control of the owner.
  virtual void EnableAllChildren(bool enable);
  // Texts in Windows-1252; GetItemText is empty when the control is missing.
  virtual void SetItemText(int id, std::string_view text);
  virtual std::string GetItemText(int id) const;

 protected:
  QWidget* Item(int id) const;

 private:
  QWidget* m_owner;
};
