#pragma once
// What the quick-search tool needs of the desktop, behind small interfaces so
// its logic runs in tests without a display: windows, focus and keys
// (IDesktop), global hot keys (IHotKeys) and the event loop with its waits
// (IEventLoop). X11Desktop.h and X11HotKeys.h are the X11 implementations,
// QtEventLoop.h the Qt one.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quicksearch/HotKeyModel.h"

// A top-level window of the desktop (an X11 window id); 0 = none.
using WindowId = std::uint64_t;

class IDesktop {
 public:
  virtual ~IDesktop() = default;

  // The top-level window that has the keyboard focus (the active window); 0
  // when there is none.
  virtual WindowId GetForegroundWindow() = 0;
  // True when `window` exists.
  virtual bool IsWindow(WindowId window) = 0;
  // True when `window` belongs to this process.
  virtual bool IsOwnWindow(WindowId window) = 0;
  // The process that shows `window` (0 when unknown).
  virtual std::uint32_t GetWindowProcessId(WindowId window) = 0;
  // The window's class names (WM_CLASS: instance, class); empty when unknown.
  virtual std::vector<std::string> GetWindowClass(WindowId window) = 0;
  // Raises `window`, makes it the active window and gives it the keyboard
  // focus; false when it is no window.
  virtual bool ActivateWindow(WindowId window) = 0;
  // Keeps `window` above all others, or no longer.
  virtual void SetTopMost(WindowId window, bool topMost) = 0;

  // True when one of `keys` (Windows virtual-key codes) is held now.
  virtual bool IsAnyKeyDown(std::span<const std::uint8_t> keys) = 0;
  // The state of every virtual key now.
  virtual CKeyboardState GetKeyboardState() = 0;
  // Sends one synthetic key event (press or release of the virtual key) to
  // the window with the keyboard focus; false when the key cannot be sent.
  virtual bool SendKey(std::uint8_t vk, bool down) = 0;

  // Opens an http or https address with the user's browser; other schemes
  // are refused (false).
  virtual bool OpenUrl(const std::string& url) = 0;
};

// Why a hot key could not be registered.
struct CHotKeyError {
  enum class Kind {
    NoError,    // nothing failed (not "None": Xlib defines that as a macro)
    Taken,      // another program holds the combination
    NoKey,      // the keyboard has no key for the key code
    NoDisplay,  // there is no connection to the display
    Refused,    // the display refused it for another reason
  };
  Kind m_kind = Kind::NoError;
  // The display's own words, as "text (0xN)" (a combination another program
  // holds gives "BadAccess ..."): for the trace, never for the user.
  std::string m_strDetail;
};

class IHotKeys {
 public:
  virtual ~IHotKeys() = default;
  // A process-wide identifier for `name`, the same for the same name.
  virtual int AddAtom(std::string_view name) = 0;
  // Takes the combination (MOD_* bits and a virtual-key code) for this
  // program on the whole desktop, whatever lock keys (Caps, Num, Scroll) are
  // on. False when it cannot: `error` then tells why.
  virtual bool RegisterHotKey(int id, std::uint32_t modifiers, std::uint8_t vk, CHotKeyError& error) = 0;
  // Gives the combination of `id` back; false when none was registered.
  virtual bool UnregisterHotKey(int id) = 0;
  // Who is told of a pressed hot key (on the event loop's thread).
  virtual void SetHandler(std::function<void(int id)> handler) = 0;
};

class IEventLoop {
 public:
  virtual ~IEventLoop() = default;
  // Handles the events that are waiting, without waiting for more.
  virtual void PumpMessages() = 0;
  // Waits `milliseconds` (a pause the logic prescribes).
  virtual void Sleep(int milliseconds) = 0;
  // Waits a moment (a few ms) for events and handles them: the pause of a
  // loop that polls for an event.
  virtual void Idle() = 0;
  // Whole seconds of a steady clock.
  virtual std::int64_t Seconds() = 0;
  // Runs `work` (which blocks, waiting for a server) while the events go on
  // being handled, and returns when it is done. Here: runs it at once.
  virtual void RunAside(const std::function<void()>& work) { work(); }
};
