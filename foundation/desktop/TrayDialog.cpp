#include "foundation/desktop/TrayDialog.h"

#include <QCursor>
#include <QEvent>
#include <QMenu>
#include <QTimer>
#include <QWindowStateChangeEvent>
#include <map>
#include <mutex>

#include "platform/ui/Bitmaps.h"
#include "platform/ui/UiText.h"

namespace {

std::mutex& MenuMutex() {
  static std::mutex mutex;
  return mutex;
}

std::map<std::uint32_t, std::vector<CTrayMenuItem>>& Menus() {
  static std::map<std::uint32_t, std::vector<CTrayMenuItem>> menus;
  return menus;
}

}  // namespace

void RegisterTrayMenu(std::uint32_t menuId, std::vector<CTrayMenuItem> items) {
  std::lock_guard lock(MenuMutex());
  Menus()[menuId] = std::move(items);
}

std::unique_ptr<QMenu> MakePopupMenu(const std::vector<CTrayMenuItem>& items, platform::CDialog& owner) {
  auto menu = std::make_unique<QMenu>();
  for (const CTrayMenuItem& item : items) {
    if (item.id == 0) {
      menu->addSeparator();
      continue;
    }
    QAction* action = menu->addAction(platform::ToQString(item.text));
    const int id = static_cast<int>(item.id);
    action->setData(id);
    QObject::connect(action, &QAction::triggered, &owner, [&owner, id] { owner.OnCommand(id); });
  }
  return menu;
}

CTrayDialog::CTrayDialog(int templateId, QWidget* parent, std::unique_ptr<platform::ITrayIcon> tray)
    : CDialog(templateId, parent),
      // The desktop's tray even when no host runs yet: at log-on the panel
      // often comes up after the programs started into it.
      m_tray(tray ? std::move(tray) : std::make_unique<platform::CSystemTrayIcon>()),
      m_state(*m_tray) {
  m_tray->SetActivationHandler([this](std::uint32_t mouseMessage) {
    // As the icon's notification message, so a derived window sees it in
    // OnMessage like every other message.
    PostMessage(WM_TRAYNOTIFY, kTrayIconId, static_cast<std::intptr_t>(mouseMessage));
  });
}

CTrayDialog::~CTrayDialog() {
  m_tray->SetActivationHandler({});
  m_tray->SetContextMenu(nullptr);
  if (m_state.IsIconShown()) m_state.RemoveTrayIcon();
  for (const QPointer<QMenu>& menu : m_retiredMenus) delete menu.data();
}

void CTrayDialog::RetireMenu(std::unique_ptr<QMenu> menu) {
  if (!menu) return;
  std::erase_if(m_retiredMenus, [](const QPointer<QMenu>& gone) { return gone.isNull(); });
  QMenu* retired = menu.release();
  m_retiredMenus.emplace_back(retired);
  retired->deleteLater();
}

void CTrayDialog::SetTrayIcon(int iconId) { m_state.SetIcon(platform::LoadIcon(iconId)); }

void CTrayDialog::SetTrayTip(std::string_view text) { m_state.SetTip(text); }

bool CTrayDialog::SetTrayMenu(std::uint32_t menuId) {
  m_tray->SetContextMenu(nullptr);
  RetireMenu(std::move(m_trayMenu));
  std::vector<CTrayMenuItem> items;
  {
    std::lock_guard lock(MenuMutex());
    const auto it = Menus().find(menuId);
    if (it == Menus().end()) return false;
    items = it->second;
  }
  m_trayMenu = MakePopupMenu(items, *this);
  MarkDefaultMenuItem();
  // Desktops whose tray draws the menu itself need it given to the icon.
  m_tray->SetContextMenu(m_trayMenu.get());
  return true;
}

void CTrayDialog::SetDefaultMenuItem(unsigned position) {
  m_nDefaultMenuItem = position;
  MarkDefaultMenuItem();
}

void CTrayDialog::MarkDefaultMenuItem() {
  // Before the menu is ever shown: its width is measured with the default
  // item in bold, so no text is cut.
  if (!m_trayMenu) return;
  const QList<QAction*> actions = m_trayMenu->actions();
  m_trayMenu->setDefaultAction(m_nDefaultMenuItem < static_cast<unsigned>(actions.size())
                                   ? actions[static_cast<int>(m_nDefaultMenuItem)]
                                   : nullptr);
}

void CTrayDialog::OnTrayLButtonDown(QPoint /*position*/) {}

void CTrayDialog::OnTrayDblClk(QPoint /*position*/) { RestoreFromTray(); }

void CTrayDialog::OnTrayContextMenu(QPoint position) {
  // The icon may have opened the same menu already; it stays where it is.
  if (!m_trayMenu || m_trayMenu->isVisible()) return;
  m_trayMenu->popup(position);
}

void CTrayDialog::OnTrayRButtonDblClk(QPoint /*position*/) {}

void CTrayDialog::OnTrayMouseMove(QPoint /*position*/) {}

void CTrayDialog::MinimizeToTray() { ApplyTrayAction(m_state.OnMinimizeToTray()); }

void CTrayDialog::RestoreFromTray() { ApplyTrayAction(m_state.OnRestore()); }

std::intptr_t CTrayDialog::OnMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  if (message == WM_SYSCOMMAND) {
    if ((wParam & 0xFFF0) == SC_MINIMIZE) {
      ApplyTrayAction(m_state.OnMinimize());
    } else if ((wParam & 0xFFF0) == SC_RESTORE) {
      ApplyTrayAction(CTrayState::WindowAction::Show);
    }
    return 0;
  }
  if (message == WM_TRAYNOTIFY) {
    if (wParam != kTrayIconId) return 0;
    const QPoint position = QCursor::pos();
    switch (static_cast<std::uint32_t>(lParam)) {
      case platform::WM_LBUTTONDOWN: OnTrayLButtonDown(position); break;
      case platform::WM_LBUTTONDBLCLK: OnTrayDblClk(position); break;
      case platform::WM_RBUTTONDOWN:
      case platform::WM_CONTEXTMENU: OnTrayContextMenu(position); break;
      case platform::WM_RBUTTONDBLCLK: OnTrayRButtonDblClk(position); break;
      case platform::WM_MOUSEMOVE: OnTrayMouseMove(position); break;
      default: break;
    }
    return 0;
  }
  return CDialog::OnMessage(message, wParam, lParam);
}

bool CTrayDialog::IsOutOfSight() const { return isHidden() || isMinimized(); }

void CTrayDialog::setVisible(bool visible) {
  if (visible && m_startVisibility == StartVisibility::Hidden) {
    // The modal run's first show: the dialog stays out of sight until it
    // shows itself.
    m_startVisibility = StartVisibility::Shown;
    return;
  }
  CDialog::setVisible(visible);
}

void CTrayDialog::changeEvent(QEvent* event) {
  CDialog::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange || m_applying) return;
  const auto* change = static_cast<QWindowStateChangeEvent*>(event);
  const bool nowMinimized = isMinimized() && !(change->oldState() & Qt::WindowMinimized);
  // The window manager minimised the window (its title bar): as the minimise
  // command. Handled once the state change is over.
  if (nowMinimized) {
    QTimer::singleShot(0, this, [this] {
      if (isMinimized()) PostMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
    });
  }
}

void CTrayDialog::ApplyTrayAction(CTrayState::WindowAction action) {
  m_applying = true;
  switch (action) {
    case CTrayState::WindowAction::Nothing: break;
    case CTrayState::WindowAction::Hide:
      // A later show brings the window back at its normal size.
      setWindowState(windowState() & ~Qt::WindowMinimized);
      hide();  // the modal run goes on behind the icon
      break;
    case CTrayState::WindowAction::MinimizeNormally:
      m_startVisibility = StartVisibility::Shown;
      if (!isMinimized() || isHidden()) showMinimized();
      break;
    case CTrayState::WindowAction::Show:
      m_startVisibility = StartVisibility::Shown;
      setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
      show();
      raise();
      activateWindow();
      break;
  }
  m_applying = false;
}
