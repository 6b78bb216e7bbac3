/*
 * Keeps each control's id as a dynamic property on its widget and finds controls by walking the
 * widget tree. Text and check state are read and written by trying the control kinds in turn with
 * qobject_cast, which gives null for a null or unrelated widget. Windows-1252 text is converted on
 * the way in and out, so callers never handle a QString.
 */
#include "platform/ui/Controls.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVariant>

#include "platform/ui/UiText.h"

namespace platform {
namespace {

constexpr const char* kIdProperty = "kelmoradDlgCtrlId";

// Looks at all direct children before going down into any of them. A direct child therefore wins
// over a nested control with the same id, even when the nested one sits in a group box created
// earlier.
QWidget* FindBelow(const QWidget* parent, int id) {
  for (QObject* child : parent->children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (widget == nullptr || widget->isWindow()) continue;
    if (GetDlgCtrlID(widget) == id) return widget;
  }
  // Controls inside container widgets (group boxes, layouts' frames).
  for (QObject* child : parent->children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (widget == nullptr || widget->isWindow()) continue;
    if (QWidget* found = FindBelow(widget, id)) return found;
  }
  return nullptr;
}

}  // namespace

void SetDlgCtrlID(QWidget* control, int id) {
  if (control != nullptr) control->setProperty(kIdProperty, id);
}

int GetDlgCtrlID(const QWidget* control) {
  if (control == nullptr) return 0;
  const QVariant id = control->property(kIdProperty);
  return id.isValid() ? id.toInt() : 0;
}

QWidget* FindDlgItem(const QWidget* owner, int id) {
  // A widget without an id reports 0, so a search for 0 would match the first unnumbered widget.
  if (owner == nullptr || id == 0) return nullptr;
  return FindBelow(owner, id);
}

std::string GetControlText(const QWidget* control) {
  if (control == nullptr) return {};
  if (auto* label = qobject_cast<const QLabel*>(control)) return FromQString(label->text());
  if (auto* button = qobject_cast<const QAbstractButton*>(control)) return FromQString(button->text());
  if (auto* edit = qobject_cast<const QLineEdit*>(control)) return FromQString(edit->text());
  if (auto* edit = qobject_cast<const QTextEdit*>(control)) return FromQString(edit->toPlainText());
  if (auto* edit = qobject_cast<const QPlainTextEdit*>(control)) return FromQString(edit->toPlainText());
  if (auto* combo = qobject_cast<const QComboBox*>(control)) return FromQString(combo->currentText());
  if (auto* group = qobject_cast<const QGroupBox*>(control)) return FromQString(group->title());
  return FromQString(control->windowTitle());
}

bool SetControlText(QWidget* control, std::string_view text1252) {
  if (control == nullptr) return false;
  const QString text = ToQString(text1252);
  if (auto* label = qobject_cast<QLabel*>(control)) {
    label->setText(text);
  } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
    button->setText(text);
  } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    edit->setText(text);
  } else if (auto* edit = qobject_cast<QTextEdit*>(control)) {
    edit->setPlainText(text);
  } else if (auto* edit = qobject_cast<QPlainTextEdit*>(control)) {
    edit->setPlainText(text);
  } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
    // A list-only combo box has no edit field to write to, so setting fails although
    // GetControlText can still read its current text.
    if (!combo->isEditable()) return false;
    combo->setEditText(text);
  } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
    group->setTitle(text);
  } else {
    return false;
  }
  return true;
}

int GetControlCheck(const QWidget* control) {
  // QCheckBox is also a QAbstractButton, so it has to be tried first: the general branch below
  // knows only checked and unchecked and would lose the third state.
  if (auto* box = qobject_cast<const QCheckBox*>(control)) {
    switch (box->checkState()) {
      case Qt::Checked: return BST_CHECKED;
      case Qt::PartiallyChecked: return BST_INDETERMINATE;
      default: return BST_UNCHECKED;
    }
  }
  if (auto* button = qobject_cast<const QAbstractButton*>(control))
    return button->isCheckable() && button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
  return BST_UNCHECKED;
}

bool SetControlCheck(QWidget* control, int state) {
  if (auto* box = qobject_cast<QCheckBox*>(control)) {
    if (state == BST_INDETERMINATE && box->isTristate()) {
      box->setCheckState(Qt::PartiallyChecked);
    } else {
      // Every state but BST_UNCHECKED checks the box: BST_INDETERMINATE (2) on a two-state box
      // ends up as Qt::Checked.
      box->setCheckState(state == BST_UNCHECKED ? Qt::Unchecked : Qt::Checked);
    }
    return true;
  }
  auto* button = qobject_cast<QAbstractButton*>(control);
  if (button == nullptr || !button->isCheckable()) return false;
  button->setChecked(state != BST_UNCHECKED);
  return true;
}

}  // namespace platform
