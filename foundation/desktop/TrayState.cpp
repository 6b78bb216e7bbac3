/*
 * Turns window events into an action for the caller to carry out, and keeps one flag, icon shown
 * or not, in step with the tray. The events reach the tray through AddTrayIcon and RemoveTrayIcon,
 * which alone change that flag and leave the reason in m_lastError when they fail.
 */
#include "foundation/desktop/TrayState.h"

void CTrayState::SetIcon(const QIcon& icon) {
  // A missing icon keeps the one set before.
  if (!icon.isNull()) m_icon = icon;
}

void CTrayState::SetTip(std::string_view text) {
  m_tip = std::string(text.substr(0, kMaxTipChars));
  // A shown icon takes the new tip at once, together with the icon from the latest SetIcon, which
  // by itself does not touch the tray.
  if (m_bTrayIconShown) m_tray.ModifyIcon(m_icon, m_tip);
}

bool CTrayState::AddTrayIcon() {
  if (m_bTrayIconShown) {
    m_lastError = "icon already shown";
    return false;
  }
  if (!m_tray.AddIcon(m_icon, m_tip)) {
    m_lastError = m_tray.LastError();
    // The tray may still show an icon added before (a second add fails then).
    m_bTrayIconShown = m_tray.IsIconShown();
    return false;
  }
  m_bTrayIconShown = true;
  m_lastError.clear();
  return true;
}

bool CTrayState::RemoveTrayIcon() {
  if (!m_bTrayIconShown) {
    m_lastError = "no icon shown";
    return false;
  }
  if (!m_tray.DeleteIcon()) {
    m_lastError = m_tray.LastError();
    // The tray is asked again: if the icon is gone in spite of the failure, the next minimise can
    // add it.
    m_bTrayIconShown = m_tray.IsIconShown();
    return false;
  }
  m_bTrayIconShown = false;
  m_lastError.clear();
  return true;
}

CTrayState::WindowAction CTrayState::OnMinimize() {
  if (!m_bMinimizeToTray) return WindowAction::MinimizeNormally;
  if (m_bTrayIconShown) return WindowAction::Nothing;
  return AddTrayIcon() ? WindowAction::Hide : WindowAction::MinimizeNormally;
}

CTrayState::WindowAction CTrayState::OnMinimizeToTray() {
  if (m_bTrayIconShown || AddTrayIcon()) return WindowAction::Hide;
  return WindowAction::MinimizeNormally;
}

CTrayState::WindowAction CTrayState::OnRestore() {
  if (m_bTrayIconShown) RemoveTrayIcon();
  return WindowAction::Show;
}

CTrayState::WindowAction CTrayState::OnPeriodicCheck(bool windowHidden, bool windowMinimized) {
  if (!windowHidden && !windowMinimized) return WindowAction::Nothing;
  if (!m_bTrayIconShown && !AddTrayIcon()) {
    // A hidden window without icon could never come back.
    return windowHidden ? WindowAction::MinimizeNormally : WindowAction::Nothing;
  }
  // The icon is in place here, so a minimised window may hide; one that is hidden but not
  // minimised stays as it is.
  return windowMinimized && m_bMinimizeToTray ? WindowAction::Hide : WindowAction::Nothing;
}
