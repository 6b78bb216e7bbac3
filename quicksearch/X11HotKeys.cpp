/*
 * Keeps a table of key grabs on the root window and turns the key presses they deliver into
 * handler calls. RegisterHotKey grabs a key under each lock combination and stores the grab by id;
 * ProcessPendingEvents strips the lock bits again and compares the rest with the stored modifiers.
 * Both get those bits from LockMasks. The socket notifier starts the reading, so the Qt event loop
 * must run for presses to arrive.
 */
#include "quicksearch/X11HotKeys.h"

// Qt before Xlib: Xlib defines macros (Status, Bool) that Qt's headers use as names.
#include <QSocketNotifier>
#include <QTimer>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>

#include "quicksearch/QuickSearchSettings.h"
#include "quicksearch/VirtualKeys.h"

CX11HotKeys::CX11HotKeys(const char* displayName) : m_display(displayName) {
  if (!IsOpen()) return;
  m_notifier = std::make_unique<QSocketNotifier>(ConnectionNumber(m_display.Get()), QSocketNotifier::Read);
  QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { ProcessPendingEvents(); });
}

CX11HotKeys::~CX11HotKeys() {
  // Goes first, so no event or queued timer call reaches this object while it is taken apart.
  m_notifier.reset();
  std::vector<int> ids;
  // The ids are copied because UnregisterHotKey erases from m_grabs, which would invalidate a loop
  // running over it.
  for (const auto& [id, grab] : m_grabs) ids.push_back(id);
  for (int id : ids) UnregisterHotKey(id);
}

int CX11HotKeys::AddAtom(std::string_view name) {
  if (!IsOpen()) return 0;
  // The server gives the same name the same number for every client. The copy supplies the
  // terminating zero that a string_view lacks.
  return static_cast<int>(XInternAtom(m_display.Get(), std::string(name).c_str(), False));
}

// The modifier map has eight rows of max_keypermod key codes, and row n stands for mask 1 << n.
// Num Lock in row 4 therefore gives 16, and the result is {2, 16} if Scroll Lock is in no row.
std::vector<unsigned int> CX11HotKeys::LockMasks() {
  std::vector<unsigned int> masks = {LockMask};
  Display* d = m_display.Get();
  XModifierKeymap* map = XGetModifierMapping(d);
  if (map == nullptr) return masks;
  for (KeySym lock : {static_cast<KeySym>(XK_Num_Lock), static_cast<KeySym>(XK_Scroll_Lock)}) {
    const KeyCode code = XKeysymToKeycode(d, lock);
    // Unused slots of the map hold 0, so a lock without a key would otherwise match them.
    if (code == 0) continue;
    for (int modifier = 0; modifier < 8; ++modifier) {
      for (int k = 0; k < map->max_keypermod; ++k) {
        if (map->modifiermap[modifier * map->max_keypermod + k] != code) continue;
        const unsigned int mask = 1u << modifier;
        if (std::find(masks.begin(), masks.end(), mask) == masks.end()) masks.push_back(mask);
      }
    }
  }
  XFreeModifiermap(map);
  return masks;
}

bool CX11HotKeys::RegisterHotKey(int id, std::uint32_t modifiers, std::uint8_t vk, CHotKeyError& error) {
  error = {};
  if (!IsOpen()) {
    error = {CHotKeyError::Kind::NoDisplay, "no X11 display"};
    return false;
  }
  // An id has one grab at most. The old one is released even if the new one then fails.
  if (m_grabs.count(id) != 0) UnregisterHotKey(id);
  Display* d = m_display.Get();
  const std::vector<unsigned long> keysyms = KeysymsOfVirtualKey(vk);
  const KeyCode keyCode = keysyms.empty() ? 0 : XKeysymToKeycode(d, keysyms.front());
  if (keyCode == 0) {
    char text[64];
    std::snprintf(text, sizeof text, "no key for code 0x%02X (0x0)", vk);
    error = {CHotKeyError::Kind::NoKey, text};
    return false;
  }
  CGrab grab;
  grab.m_keyCode = keyCode;
  if ((modifiers & MOD_SHIFT) != 0) grab.m_modifiers |= ShiftMask;
  if ((modifiers & MOD_CONTROL) != 0) grab.m_modifiers |= ControlMask;
  if ((modifiers & MOD_ALT) != 0) grab.m_modifiers |= Mod1Mask;
  const std::vector<unsigned int> locks = LockMasks();
  // Each bit of `subset` switches one lock on. Control (4) with the locks {2, 16} gives the masks
  // 4, 6, 20 and 22.
  for (unsigned int subset = 0; subset < (1u << locks.size()); ++subset) {
    unsigned int mask = grab.m_modifiers;
    for (std::size_t i = 0; i < locks.size(); ++i) {
      if ((subset & (1u << i)) != 0) mask |= locks[i];
    }
    if (std::find(grab.m_variants.begin(), grab.m_variants.end(), mask) == grab.m_variants.end()) {
      grab.m_variants.push_back(mask);
    }
  }
  const Window root = DefaultRootWindow(d);
  int code = 0;
  {
    CX11ErrorTrap trap(d);
    for (unsigned int mask : grab.m_variants) XGrabKey(d, keyCode, mask, root, False, GrabModeAsync, GrabModeAsync);
    // XGrabKey has no reply, so a refusal shows only after this round trip. One refused variant
    // fails the whole hot key.
    code = trap.Sync();
    if (code != 0) {
      // Give back the variants that were taken; the others belong to someone else.
      for (unsigned int mask : grab.m_variants) XUngrabKey(d, keyCode, mask, root);
    }
  }
  if (code != 0) {
    error = {code == BadAccess ? CHotKeyError::Kind::Taken : CHotKeyError::Kind::Refused,
             CX11ErrorTrap::ErrorText(d, code)};
    return false;
  }
  m_grabs[id] = std::move(grab);
  // Events may have been read off the connection while waiting for the server.
  if (m_notifier) QTimer::singleShot(0, m_notifier.get(), [this] { ProcessPendingEvents(); });
  return true;
}

bool CX11HotKeys::UnregisterHotKey(int id) {
  auto found = m_grabs.find(id);
  if (found == m_grabs.end() || !IsOpen()) return false;
  Display* d = m_display.Get();
  {
    CX11ErrorTrap trap(d);
    for (unsigned int mask : found->second.m_variants) {
      XUngrabKey(d, found->second.m_keyCode, mask, DefaultRootWindow(d));
    }
    trap.Sync();
  }
  m_grabs.erase(found);
  return true;
}

void CX11HotKeys::ProcessPendingEvents() {
  if (!IsOpen()) return;
  Display* d = m_display.Get();
  unsigned int lockBits = 0;
  for (unsigned int mask : LockMasks()) lockBits |= mask;
  std::vector<int> pressed;
  while (XPending(d) > 0) {
    XEvent event;
    XNextEvent(d, &event);
    if (event.type != KeyPress) continue;
    // 0xFF keeps the eight modifier bits and drops the mouse buttons. Control, Num Lock and the
    // left button give 4 + 16 + 256 = 276; the mask leaves 20, and without the lock bits 4
    // remains, which matches a Control hot key.
    const unsigned int state = event.xkey.state & 0xFF & ~lockBits;
    for (const auto& [id, grab] : m_grabs) {
      if (grab.m_keyCode == event.xkey.keycode && grab.m_modifiers == state) pressed.push_back(id);
    }
  }
  // The handler may run the event loop (and come back here): the queue is read first.
  for (int id : pressed) {
    if (m_handler) m_handler(id);
  }
}
