#include "client/ResultBrowser.h"

#include <QScrollBar>
#include <QTimer>

#include "client/Artwork.h"
#include "platform/ui/Bitmaps.h"
#include "platform/ui/UiText.h"

CResultBrowser::CResultBrowser(std::string exeName, QWidget* parent)
    : QTextBrowser(parent), m_exeName(std::move(exeName)) {
  setOpenLinks(false);
  setOpenExternalLinks(false);
  setFrameShape(QFrame::NoFrame);
  connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
    // The search a link starts draws a new page into this widget: it runs
    // once the click is over, not inside the widget's own mouse handling.
    const std::string address = url.toString(QUrl::FullyEncoded).toStdString();
    QTimer::singleShot(0, this, [this, address] {
      if (m_handler) m_handler(address);
    });
  });
}

void CResultBrowser::SetPage(const std::string& html1252) {
  setHtml(platform::ToQString(html1252));
  verticalScrollBar()->setValue(0);
  horizontalScrollBar()->setValue(0);
}

std::string CResultBrowser::PictureFor(const QUrl& url) const {
  // QUrl keeps hosts in lower case; the program's name is compared alike.
  if (url.scheme() != QLatin1String("res") ||
      url.host().compare(QString::fromStdString(m_exeName), Qt::CaseInsensitive) != 0) {
    return {};
  }
  const QString path = url.path().toLower();
  if (path == QLatin1String("/gif/back.gif")) return client_art::GIF_BACK;
  if (path == QLatin1String("/gif/back_disabled.gif")) return client_art::GIF_BACK_DISABLED;
  if (path == QLatin1String("/gif/forward.gif")) return client_art::GIF_FORWARD;
  if (path == QLatin1String("/gif/forward_disabled.gif")) return client_art::GIF_FORWARD_DISABLED;
  return {};
}

QVariant CResultBrowser::loadResource(int type, const QUrl& name) {
  if (type != QTextDocument::ImageResource) return {};
  const std::string picture = PictureFor(name);
  if (picture.empty()) return {};
  const QPixmap pixmap = platform::LoadBitmap(picture);
  if (pixmap.isNull()) return {};
  return pixmap;
}
