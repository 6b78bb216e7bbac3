#pragma once
// Controls addressed by their ids. Every control a dialog builds carries the
// id its template gives it; these helpers find a control by id below any
// window and read or write it whatever its kind, with Windows-1252 texts.
// They stop at nested top-level windows, so a dialog never finds the
// controls of another dialog it owns.
#include <QWidget>
#include <string>
#include <string_view>

namespace platform {

// Check states of buttons.
inline constexpr int BST_UNCHECKED = 0;
inline constexpr int BST_CHECKED = 1;
inline constexpr int BST_INDETERMINATE = 2;

// Gives `control` the id `id` (a positive number).
void SetDlgCtrlID(QWidget* control, int id);
// The id of `control`; 0 when it has none or is null.
int GetDlgCtrlID(const QWidget* control);
// The control with `id` below `owner` (not below other top-level windows);
// null when there is none or `owner` is null. Several controls with one id:
// the first in creation order.
QWidget* FindDlgItem(const QWidget* owner, int id);

// The text of a control: a label's, a button's caption, an edit's content, a
// combo box's current text, a group box's title, else the window title.
// Empty for null.
std::string GetControlText(const QWidget* control);
// Sets that text; false for null or a control kind without text.
bool SetControlText(QWidget* control, std::string_view text1252);

// A button's check state (BST_*); BST_UNCHECKED for null or a control that
// is not a checkable button.
int GetControlCheck(const QWidget* control);
// Sets it (BST_INDETERMINATE only where the box has three states, else
// checked); false for null or a control that cannot be checked.
bool SetControlCheck(QWidget* control, int state);

}  // namespace platform
