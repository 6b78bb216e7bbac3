#include "foundation/serveradmin/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

void DoWaitCursor(bool on) {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return;
  if (on) {
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  } else if (QGuiApplication::overrideCursor() != nullptr) {
    // An "off" without an "on" has nothing to restore.
    QGuiApplication::restoreOverrideCursor();
  }
}
