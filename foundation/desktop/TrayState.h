#pragma once
// CTrayState: what a window that can live as an icon in the notification
// area decides, without widgets: the minimise-to-tray switch, the icon
// record (icon, tip), whether the icon is shown, and what the window must do
// when it is minimised or brought back. CTrayDialog applies its answers to
// the window.
//
// Where the desktop has no tray host the icon cannot be added; the window
// then minimises normally, so it never hides where nobody can bring it back.
// Every way back (double click, the menu's show command, a show request)
// shows the window, also when the icon could not be removed.
#include <QIcon>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ui/TrayIcon.h"

class CTrayState {
 public:
  // The tip holds at most 63 characters (64 with the terminating NUL).
  static constexpr std::size_t kMaxTipChars = 63;

  // What the window does after a decision.
  enum class WindowAction {
    Nothing,           // the window keeps its state
    Hide,              // hidden behind the icon
    MinimizeNormally,  // minimised to the task bar (no tray host)
    Show,              // shown (normal size), raised and activated
  };

  // `tray` must outlive this object.
  explicit CTrayState(platform::ITrayIcon& tray) : m_tray(tray) {}
  CTrayState(const CTrayState&) = delete;
  CTrayState& operator=(const CTrayState&) = delete;

  // The icon for the next add (a null icon changes nothing).
  void SetIcon(const QIcon& icon);
  const QIcon& GetIcon() const { return m_icon; }
  // The tip for the next add, cut to kMaxTipChars characters.
  void SetTip(std::string_view text);
  const std::string& GetTip() const { return m_tip; }

  // Adds the icon. False (nothing changes) when it is shown already or the
  // tray refuses it; true sets the shown flag.
  bool AddTrayIcon();
  // Removes the icon. False (nothing changes) when it is not shown or the
  // tray refuses; true clears the shown flag.
  bool RemoveTrayIcon();
  bool IsIconShown() const { return m_bTrayIconShown; }
  // Why the last add or remove failed, as the tray says ("no tray host",
  // "icon already shown", ...); empty after success.
  const std::string& LastError() const { return m_lastError; }

  bool GetMinimizeToTray() const { return m_bMinimizeToTray; }
  void SetMinimizeToTray(bool on) { m_bMinimizeToTray = on; }

  // The window is to be minimised (the minimise command, Enter, Escape, the
  // close box of the console). With the switch on the icon is added and the
  // window hides; while the icon is shown already nothing happens; without a
  // tray host, or with the switch off, the window minimises normally.
  WindowAction OnMinimize();
  // The window is to go behind the icon whatever the switch says
  // (MinimizeToTray): hides when the icon could be added or is shown
  // already, else minimises normally.
  WindowAction OnMinimizeToTray();
  // A way back (double click, the show command, a show request): the icon is
  // removed when it is shown, and the window always shows.
  WindowAction OnRestore();
  // The periodic check while the window is hidden or minimised: brings the
  // icon back when it is not shown (a tray host that came up late, or was
  // restarted). A minimised window then goes behind the icon (switch on).
  WindowAction OnPeriodicCheck(bool windowHidden, bool windowMinimized);

 private:
  platform::ITrayIcon& m_tray;
  bool m_bMinimizeToTray = true;
  bool m_bTrayIconShown = false;
  QIcon m_icon;
  std::string m_tip;
  std::string m_lastError;
};
