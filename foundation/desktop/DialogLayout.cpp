/*
 * Creates small pieces for the caller to place. Labels and lines belong to the given parent, while
 * the button row comes back without one and must be added to a layout.
 */
#include "foundation/desktop/DialogLayout.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "platform/ui/Dialog.h"

namespace console {

QLabel* WrappingLabel(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setWordWrap(true);
  return label;
}

QHBoxLayout* OkCancelRow(platform::CDialog& dialog) {
  auto* buttons = new QHBoxLayout;
  // The stretch takes the spare width and so pushes both buttons right.
  buttons->addStretch(1);
  auto* ok = dialog.AddControl(platform::IDOK, new QPushButton(&dialog));
  ok->setDefault(true);
  buttons->addWidget(ok);
  buttons->addWidget(dialog.AddControl(platform::IDCANCEL, new QPushButton(&dialog)));
  return buttons;
}

QFrame* Separator(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

}  // namespace console
