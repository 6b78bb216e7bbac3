#include "platform/ui/MessageBox.h"

#include <QMessageBox>

#include "platform/ui/Dialog.h"
#include "platform/ui/UiText.h"

namespace platform {
namespace {

IMessageBox*& Installed() {
  static IMessageBox* box = nullptr;
  return box;
}

}  // namespace

IMessageBox& MessageBoxes() {
  static CQtMessageBox qtBox;
  return Installed() != nullptr ? *Installed() : qtBox;
}

IMessageBox* SetMessageBoxes(IMessageBox* box) {
  IMessageBox* previous = Installed();
  Installed() = box;
  return previous;
}

int ShowMessageBox(QWidget* owner, std::string_view text, std::string_view caption, unsigned type) {
  return MessageBoxes().Show(owner, text, caption, type);
}

int CQtMessageBox::Show(QWidget* owner, std::string_view text, std::string_view caption, unsigned type) {
  QMessageBox box(owner);
  box.setText(ToQString(text));
  box.setWindowTitle(ToQString(caption));
  switch (type & MB_ICONMASK) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
  }
  QMessageBox::StandardButtons buttons;
  QMessageBox::StandardButton escape = QMessageBox::NoButton;
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: buttons = QMessageBox::Ok | QMessageBox::Cancel; escape = QMessageBox::Cancel; break;
    case MB_YESNOCANCEL:
      buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
      escape = QMessageBox::Cancel;
      break;
    case MB_YESNO: buttons = QMessageBox::Yes | QMessageBox::No; escape = QMessageBox::No; break;
    case MB_RETRYCANCEL: buttons = QMessageBox::Retry | QMessageBox::Cancel; escape = QMessageBox::Cancel; break;
    default: buttons = QMessageBox::Ok; escape = QMessageBox::Ok; break;
  }
  box.setStandardButtons(buttons);
  box.setEscapeButton(escape);
  box.exec();
  switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    case QMessageBox::Retry: return IDRETRY;
    case QMessageBox::Cancel: return IDCANCEL;
    default: break;
  }
  // Closed without a button: the escape button's answer.
  return escape == QMessageBox::No ? IDNO : escape == QMessageBox::Ok ? IDOK : IDCANCEL;
}

}  // namespace platform
