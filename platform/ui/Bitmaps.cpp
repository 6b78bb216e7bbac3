/*
 * Turns bitmap names and numeric ids into PNG pictures from the Qt resources; icons take the same
 * path as bitmaps.
 */
#include "platform/ui/Bitmaps.h"

#include <QFile>
#include <string>

namespace platform {
namespace {

QString ResourcePath(std::string_view name) {
  return QStringLiteral(":/kelmorad/artwork/") + QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())) +
         QStringLiteral(".png");
}

}  // namespace

QPixmap LoadBitmap(std::string_view name) {
  if (name.empty()) return {};
  return QPixmap(ResourcePath(name), "PNG");
}

bool HasBitmap(std::string_view name) { return !name.empty() && QFile::exists(ResourcePath(name)); }

QIcon LoadIcon(int id) {
  // Id 128 becomes the name "128", hence ":/kelmorad/artwork/128.png".
  const QPixmap pixmap = LoadBitmap(std::to_string(id));
  return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}

QCursor LoadCursor(int id) { return id == IDC_HAND_CURSOR ? QCursor(Qt::PointingHandCursor) : QCursor(Qt::ArrowCursor); }

}  // namespace platform
