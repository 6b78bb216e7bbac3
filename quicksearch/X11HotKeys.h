#pragma once
// CX11HotKeys: IHotKeys on X11. A hot key is a passive grab of its key with
// its modifiers on the root window (XGrabKey), taken once for every
// combination of the lock modifiers (Caps Lock, Num Lock, Scroll Lock, each
// as this keyboard maps it), so it works whatever lock is on. A key another
// program has grabbed gives BadAccess (CHotKeyError::Kind::Taken). Pressed hot keys arrive on the Qt
// event loop (a socket notifier on the connection of its own).
#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "quicksearch/Desktop.h"
#include "quicksearch/X11Display.h"

class QSocketNotifier;

class CX11HotKeys : public IHotKeys {
 public:
  // Opens its connection to `displayName` (null: $DISPLAY). Needs a
  // QCoreApplication for the notifier.
  explicit CX11HotKeys(const char* displayName = nullptr);
  ~CX11HotKeys() override;

  bool IsOpen() const { return m_display.IsOpen(); }

  int AddAtom(std::string_view name) override;
  bool RegisterHotKey(int id, std::uint32_t modifiers, std::uint8_t vk, CHotKeyError& error) override;
  bool UnregisterHotKey(int id) override;
  void SetHandler(std::function<void(int id)> handler) override { m_handler = std::move(handler); }

  // Reads the events that have arrived and calls the handler for each hot key.
  void ProcessPendingEvents();

 private:
  struct CGrab {
    unsigned char m_keyCode = 0;
    unsigned int m_modifiers = 0;             // X modifier mask without locks
    std::vector<unsigned int> m_variants;     // every mask grabbed
  };
  // The masks of the lock modifiers on this keyboard (Caps is always LockMask).
  std::vector<unsigned int> LockMasks();

  CX11Display m_display;
  std::map<int, CGrab> m_grabs;
  std::function<void(int)> m_handler;
  std::unique_ptr<QSocketNotifier> m_notifier;
};
