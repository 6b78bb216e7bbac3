#pragma once
// CTrayDialog: a dialog window that can live as one icon in the desktop's
// notification area instead of on the screen. Minimising it adds the icon
// and hides the window; a double click on the icon, or the show command of
// its popup menu, removes the icon and shows the window again; a right click
// opens the popup menu. The administration console's and the quick-search
// tool's main windows derive from it; it knows neither.
//
// The decisions live in CTrayState (TrayState.h); this class applies them to
// the window. Where the desktop has no tray host, minimising minimises the
// window normally. A tray dialog runs modally with DoModal like any dialog,
// but hiding it behind the icon does not end the run: only EndDialog (or the
// application's quit) does. It may also start out of sight
// (SetStartVisibility), so a program started into the tray never flashes
// its window.
//
// Window messages it handles (OnMessage):
//   WM_SYSCOMMAND (0x0112) with SC_MINIMIZE (0xF020, low four bits ignored)
//     or SC_RESTORE (0xF120);
//   WM_TRAYNOTIFY (0x401): wParam the icon id (only 1 counts), lParam the
//     mouse message (WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN and
//     WM_CONTEXTMENU, WM_RBUTTONDBLCLK, WM_MOUSEMOVE; others are ignored).
// The window manager's own minimise (the title bar) counts as SC_MINIMIZE.
#include <QIcon>
#include <QPoint>
#include <QPointer>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/desktop/TrayState.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/TrayIcon.h"

class QMenu;

inline constexpr std::uint32_t WM_SYSCOMMAND = 0x0112;
inline constexpr std::uintptr_t SC_MINIMIZE = 0xF020;
inline constexpr std::uintptr_t SC_RESTORE = 0xF120;
// The icon's notification message (WM_USER + 1).
inline constexpr std::uint32_t WM_TRAYNOTIFY = 0x401;

// One item of a popup menu resource: a command id and its text
// (Windows-1252); id 0 is a separator.
struct CTrayMenuItem {
  std::uint32_t id = 0;
  std::string text;
};
// Adds (or replaces) the popup menu resource `menuId` of the program. A
// program registers its menus once at start-up, as it registers its texts.
void RegisterTrayMenu(std::uint32_t menuId, std::vector<CTrayMenuItem> items);
// A popup menu of `items` (separators for id 0) whose commands reach
// `owner`'s OnCommand(id).
std::unique_ptr<QMenu> MakePopupMenu(const std::vector<CTrayMenuItem>& items, platform::CDialog& owner);

class CTrayDialog : public platform::CDialog {
 public:
  // The one icon of the dialog.
  static constexpr std::uint32_t kTrayIconId = 1;

  // A dialog of template `templateId`. `tray` is the notification area to
  // use (tests give a scripted one); null: the desktop's (a host that comes
  // up later is used once it is there).
  CTrayDialog(int templateId, QWidget* parent = nullptr, std::unique_ptr<platform::ITrayIcon> tray = nullptr);
  // Removes a shown icon.
  ~CTrayDialog() override;

  // The icon resource `iconId` becomes the icon of the next add; a missing
  // resource changes nothing.
  void SetTrayIcon(int iconId);
  // The tip of the icon (cut to 63 characters).
  void SetTrayTip(std::string_view text);
  std::string GetTrayTip() const { return m_state.GetTip(); }
  // Adds or removes the icon; false when it is in that state already or the
  // tray refuses (see CTrayState).
  bool AddTrayIcon() { return m_state.AddTrayIcon(); }
  bool RemoveTrayIcon() { return m_state.RemoveTrayIcon(); }
  bool IsIconShown() const { return m_state.IsIconShown(); }
  // Replaces the popup menu by menu resource `menuId`; false (no menu then)
  // when the program has none of that id. May run from a command of the
  // menu it replaces (see RetireMenu).
  bool SetTrayMenu(std::uint32_t menuId);
  // Lets go of a popup menu that is no longer used. Its own item may be
  // what is running now (a command that builds the menus anew), so it is
  // deleted only once the event loop has it back, at the latest with the
  // dialog.
  void RetireMenu(std::unique_ptr<QMenu> menu);
  // The popup menu (null without one); its commands reach OnCommand(id).
  QMenu* GetTrayMenu() const { return m_trayMenu.get(); }
  // The position of the menu's default item (shown in bold, from the first
  // time the menu shows; 0 unless set).
  void SetDefaultMenuItem(unsigned position);

  // The minimise-to-tray switch (on after construction).
  bool GetMinimizeToTray() const { return m_state.GetMinimizeToTray(); }
  void SetMinimizeToTray(bool on) { m_state.SetMinimizeToTray(on); }
  CTrayState& TrayState() { return m_state; }
  platform::ITrayIcon& Tray() { return *m_tray; }

  // Mouse operations on the icon, with the cursor position in screen
  // coordinates. Here: the double click restores (RestoreFromTray), the
  // context menu opens the popup menu (unless the icon opened it already);
  // the others do nothing.
  virtual void OnTrayLButtonDown(QPoint position);
  virtual void OnTrayDblClk(QPoint position);
  virtual void OnTrayContextMenu(QPoint position);
  virtual void OnTrayRButtonDblClk(QPoint position);
  virtual void OnTrayMouseMove(QPoint position);
  // Hides the window behind the icon whatever the switch says (minimises
  // normally when no icon can be shown).
  virtual void MinimizeToTray();
  // Removes the icon when it is shown and shows the window.
  virtual void RestoreFromTray();

  std::intptr_t OnMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;

  // Whether DoModal shows the window once OnInitDialog is done (Shown), or
  // leaves it out of sight until the dialog shows it (Hidden).
  enum class StartVisibility { Shown, Hidden };
  void SetStartVisibility(StartVisibility visibility) { m_startVisibility = visibility; }

  // Hiding behind the icon keeps the modal run going; every other hide is
  // the dialog's as usual. A Hidden start skips the first show.
  void setVisible(bool visible) override;

  // True while the window is hidden behind the icon or minimised.
  bool IsOutOfSight() const;

 protected:
  void changeEvent(QEvent* event) override;
  // Applies a decision of CTrayState to the window.
  void ApplyTrayAction(CTrayState::WindowAction action);

 private:
  void MarkDefaultMenuItem();

  std::unique_ptr<platform::ITrayIcon> m_tray;
  CTrayState m_state;
  std::unique_ptr<QMenu> m_trayMenu;
  std::vector<QPointer<QMenu>> m_retiredMenus;
  unsigned m_nDefaultMenuItem = 0;
  StartVisibility m_startVisibility = StartVisibility::Shown;
  bool m_applying = false;
};
