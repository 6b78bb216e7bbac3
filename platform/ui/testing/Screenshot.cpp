/*
 * Shows the widget if needed, runs pending events so that its layout settles, then grabs it into a
 * PNG file.
 */
#include "platform/ui/testing/Screenshot.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace platform::testing {

std::string SaveScreenshotTo(QWidget& widget, const std::string& dir, const std::string& name,
                             const std::string& language) {
  if (!widget.isVisible()) widget.show();
  QApplication::processEvents();
  const QString folder = QString::fromStdString(dir);
  if (!QDir().mkpath(folder)) return {};
  // Only the language is lowered: "Main" and "DE" end in Main-de.png.
  const QString path =
      folder + "/" + QString::fromStdString(name) + "-" + QString::fromStdString(language).toLower() + ".png";
  if (!widget.grab().save(path, "PNG")) return {};
  return path.toStdString();
}

}  // namespace platform::testing
