#include "quicksearch/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QStringList>
#include <QVariant>

namespace {

QClipboard* Board() { return QGuiApplication::clipboard(); }

// True when the data just set is ours to serve. On X11 the server may refuse
// the ownership (another client set the clipboard later); platforms without
// X selections keep the data in this process, so it is ours.
bool Owned() { return Board()->ownsClipboard() || !Board()->supportsSelection(); }

// Plain text that is produced only when someone asks for it; each request is
// reported.
class CDelayedTextMimeData : public QMimeData {
 public:
  CDelayedTextMimeData(std::string utf8, std::function<void()> onRequested)
      : m_utf8(std::move(utf8)), m_onRequested(std::move(onRequested)) {}

  QStringList formats() const override { return {QString::fromLatin1(kClipboardTextFormat)}; }
  bool hasFormat(const QString& mimeType) const override { return IsText(mimeType); }

 protected:
  QVariant retrieveData(const QString& mimeType, QMetaType type) const override {
    if (!IsText(mimeType)) return {};
    if (m_onRequested) m_onRequested();
    const QString text = QString::fromUtf8(m_utf8.data(), static_cast<qsizetype>(m_utf8.size()));
    if (type.id() == QMetaType::QByteArray) return text.toUtf8();
    return text;
  }

 private:
  static bool IsText(const QString& mimeType) {
    return mimeType == QLatin1String(kClipboardTextFormat) || mimeType.startsWith(QLatin1String("text/plain;"));
  }

  std::string m_utf8;
  std::function<void()> m_onRequested;
};

}  // namespace

std::vector<std::string> CQtClipboard::GetFormats() {
  std::vector<std::string> formats;
  const QMimeData* data = Board()->mimeData(QClipboard::Clipboard);
  if (data == nullptr) return formats;
  for (const QString& format : data->formats()) formats.push_back(format.toStdString());
  return formats;
}

bool CQtClipboard::GetData(const std::string& format, std::string& data) {
  data.clear();
  const QMimeData* mime = Board()->mimeData(QClipboard::Clipboard);
  const QString name = QString::fromStdString(format);
  if (mime == nullptr || !mime->hasFormat(name)) return false;
  const QByteArray bytes = mime->data(name);
  data.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  return true;
}

bool CQtClipboard::SetFormats(std::vector<CClipboardFormat> formats) {
  auto* mime = new QMimeData;  // the clipboard takes ownership
  for (const CClipboardFormat& format : formats) {
    mime->setData(QString::fromStdString(format.m_strFormat),
                  QByteArray(format.m_data.data(), static_cast<qsizetype>(format.m_data.size())));
  }
  Board()->setMimeData(mime, QClipboard::Clipboard);
  return Owned();
}

bool CQtClipboard::Clear() {
  Board()->clear(QClipboard::Clipboard);
  return true;
}

bool CQtClipboard::SetDelayedText(std::string utf8, std::function<void()> onRequested) {
  Board()->setMimeData(new CDelayedTextMimeData(std::move(utf8), std::move(onRequested)), QClipboard::Clipboard);
  return Owned();
}
