#pragma once
// CX11Desktop: IDesktop on X11, over a connection of its own.
//
// - The active window is _NET_ACTIVE_WINDOW where a window manager keeps it,
//   else the top-level window holding the input focus.
// - A window is ours when its _NET_WM_PID is this process.
// - Activating sends _NET_ACTIVE_WINDOW to the window manager (when there is
//   one) and raises the window and gives it the input focus; "topmost" is
//   _NET_WM_STATE_ABOVE (without a window manager: raised).
// - Key states come from XQueryKeymap, synthetic keys from XTest (they reach
//   the window with the input focus).
// - Web addresses open with the desktop's opener (platform::ShellOpen).
#include <map>
#include <memory>

#include "quicksearch/Desktop.h"
#include "quicksearch/X11Display.h"

class CX11Desktop : public IDesktop {
 public:
  // Opens its connection to `displayName` (null: $DISPLAY).
  explicit CX11Desktop(const char* displayName = nullptr);
  ~CX11Desktop() override;

  // False when the display could not be opened (every call then fails).
  bool IsOpen() const { return m_display.IsOpen(); }
  // True when the XTest extension is there (synthetic keys need it).
  bool HasXTest() const { return m_bXTest; }

  WindowId GetForegroundWindow() override;
  bool IsWindow(WindowId window) override;
  bool IsOwnWindow(WindowId window) override;
  std::uint32_t GetWindowProcessId(WindowId window) override;
  std::vector<std::string> GetWindowClass(WindowId window) override;
  bool ActivateWindow(WindowId window) override;
  void SetTopMost(WindowId window, bool topMost) override;
  bool IsAnyKeyDown(std::span<const std::uint8_t> keys) override;
  CKeyboardState GetKeyboardState() override;
  bool SendKey(std::uint8_t vk, bool down) override;
  bool OpenUrl(const std::string& url) override;

 private:
  // The key codes of a virtual key on this keyboard (cached).
  const std::vector<unsigned char>& KeyCodes(std::uint8_t vk);
  // True when the window manager announces support for the atom `name`.
  bool WindowManagerSupports(const char* name);
  // The window's top-level client window: the first ancestor with WM_STATE,
  // else the child of the root it belongs to.
  WindowId TopLevelOf(WindowId window);
  void SendClientMessage(WindowId window, const char* type, long data0, long data1, long data2);

  CX11Display m_display;
  bool m_bXTest = false;
  std::map<std::uint8_t, std::vector<unsigned char>> m_keyCodes;
};
