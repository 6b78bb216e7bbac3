/*
 * Shows a tray icon through QSystemTrayIcon and turns its activations into mouse message numbers
 * for the owner's handler. CreateTrayIcon picks the implementation once; m_shown then decides
 * which calls are accepted, and m_error keeps the reason for a refusal.
 */
#include "platform/ui/TrayIcon.h"

#include <QMenu>
#include <QSystemTrayIcon>

#include "platform/ui/UiText.h"

namespace platform {

std::unique_ptr<ITrayIcon> CreateTrayIcon(QObject* parent) {
  if (QSystemTrayIcon::isSystemTrayAvailable()) return std::make_unique<CSystemTrayIcon>(parent);
  return std::make_unique<CNoTrayHost>();
}

CSystemTrayIcon::CSystemTrayIcon(QObject* parent)
    : m_icon(new QSystemTrayIcon(parent)), m_ownsIcon(parent == nullptr) {
  QObject::connect(m_icon, &QSystemTrayIcon::activated, m_icon, [this](QSystemTrayIcon::ActivationReason reason) {
    // Activations that arrive before a handler is set are dropped.
    if (!m_handler) return;
    switch (reason) {
      case QSystemTrayIcon::Trigger: m_handler(WM_LBUTTONDOWN); break;
      case QSystemTrayIcon::DoubleClick: m_handler(WM_LBUTTONDBLCLK); break;
      case QSystemTrayIcon::Context: m_handler(WM_CONTEXTMENU); break;
      case QSystemTrayIcon::MiddleClick: m_handler(WM_MBUTTONDOWN); break;
      default: break;
    }
  });
}

// With a parent given, this object must go before the parent does, because the destructor still
// uses m_icon.
CSystemTrayIcon::~CSystemTrayIcon() {
  // The connection captures `this`: it must not outlive this object when the
  // parent keeps the Qt icon.
  QObject::disconnect(m_icon, nullptr, nullptr, nullptr);
  m_icon->hide();
  if (m_ownsIcon) delete m_icon;
}

bool CSystemTrayIcon::AddIcon(const QIcon& icon, std::string_view tip) {
  if (m_shown) {
    m_error = "icon already shown";
    return false;
  }
  // Asked again although CreateTrayIcon did, since the tray host can disappear in between.
  if (!QSystemTrayIcon::isSystemTrayAvailable()) {
    m_error = "no tray host";
    return false;
  }
  m_icon->setIcon(icon);
  m_icon->setToolTip(ToQString(tip));
  m_icon->show();
  m_shown = true;
  m_error.clear();
  return true;
}

bool CSystemTrayIcon::ModifyIcon(const QIcon& icon, std::string_view tip) {
  if (!m_shown) {
    m_error = "no icon shown";
    return false;
  }
  m_icon->setIcon(icon);
  m_icon->setToolTip(ToQString(tip));
  m_error.clear();
  return true;
}

bool CSystemTrayIcon::DeleteIcon() {
  if (!m_shown) {
    m_error = "no icon shown";
    return false;
  }
  // The Qt icon is only hidden, so its menu and the handler stay set and a later AddIcon can show
  // it again.
  m_icon->hide();
  m_shown = false;
  m_error.clear();
  return true;
}

void CSystemTrayIcon::SetContextMenu(QMenu* menu) { m_icon->setContextMenu(menu); }

void CSystemTrayIcon::SetActivationHandler(std::function<void(std::uint32_t)> handler) {
  m_handler = std::move(handler);
}

}  // namespace platform
