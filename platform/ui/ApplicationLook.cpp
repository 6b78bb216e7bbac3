#include "platform/ui/ApplicationLook.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

namespace platform {

bool SetApplicationLook() {
  QFont font(kApplicationFontFamily, kApplicationFontPointSize);
  font.setStyleHint(QFont::SansSerif);
  QApplication::setFont(font);
  return QFontDatabase::families().contains(kApplicationFontFamily);
}

}  // namespace platform
