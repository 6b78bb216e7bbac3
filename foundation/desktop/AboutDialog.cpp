/*
 * Builds the whole dialog in its constructor as a small grid: the icon spans two rows on the left,
 * name and version stand beside it, and OK sits below. Each control is added under its id before
 * its text is set through that id.
 */
#include "foundation/desktop/AboutDialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "platform/ui/Bitmaps.h"

CAboutDlg::CAboutDlg(const std::string& caption1252, QWidget* parent) : platform::CDialog(IDD, parent) {
  SetWindowText(caption1252);
  auto* layout = new QGridLayout(this);
  auto* icon = new QLabel(this);
  icon->setPixmap(platform::LoadIcon(128).pixmap(64, 64));
  layout->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
  auto* product = AddControl(IDC_PRODUCT, new QLabel(this));
  SetDlgItemText(IDC_PRODUCT, "KELMORAD 2012");
  QFont bold = product->font();
  bold.setBold(true);
  product->setFont(bold);
  layout->addWidget(product, 0, 1);
  layout->addWidget(AddControl(IDC_VERSION, new QLabel(this)), 1, 1);
  SetDlgItemText(IDC_VERSION, "Version 5.02");
  auto* ok = AddControl(platform::IDOK, new QPushButton(QStringLiteral("OK"), this));
  ok->setDefault(true);
  layout->addWidget(ok, 2, 1, Qt::AlignRight);
  // Ties the dialog's size to its contents, so longer texts set by the creator widen it and the
  // user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}
