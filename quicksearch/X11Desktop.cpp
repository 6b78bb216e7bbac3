/*
 * Carries out desktop queries and commands as Xlib requests on one connection. Requests that act
 * on a given window run under a CX11ErrorTrap, because the window can vanish at any moment and
 * Xlib's default handler would end the process. Traps share one global error code, so a helper
 * that sets its own must finish before its caller opens one. Window manager features are used once
 * WindowManagerSupports confirms them; otherwise plain Xlib calls stand in. Key queries and
 * synthetic keys both go through the KeyCodes cache. The private window helpers expect an open
 * display, which their callers check first.
 */
#include "quicksearch/X11Desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <algorithm>

#include "foundation/TextHelpers.h"
#include "platform/ui/ShellOpen.h"
#include "quicksearch/VirtualKeys.h"

namespace {

// Frees what Xlib returned.
struct XFreeDeleter {
  void operator()(void* data) const {
    if (data != nullptr) XFree(data);
  }
};

// A property of `window` as Xlib gives it: its type (None when absent) and,
// for 32-bit properties, its items as longs (up to 4096).
struct Property {
  Atom type = None;
  std::vector<unsigned long> longs;
};

// A property of another type than wanted comes back with its real type but no items, so a set type
// does not promise any longs. An absent property and a vanished window both give type None.
Property ReadProperty(Display* d, Window window, const char* name, Atom wantedType) {
  Property property;
  // True means no atom is created: a name nobody has interned cannot be a property either.
  const Atom atom = XInternAtom(d, name, True);
  if (atom == None) return property;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  CX11ErrorTrap trap(d);
  const bool read = XGetWindowProperty(d, window, atom, 0, 4096, False, wantedType, &property.type, &format, &count,
                                       &after, &data) == Success;
  // Owned before the error check, so the early return frees it too.
  std::unique_ptr<unsigned char, XFreeDeleter> owned(data);
  if (!read || trap.Sync() != 0) return Property();
  // Xlib hands over 32-bit items as C longs, 8 bytes each on 64-bit Unix systems, hence the cast
  // to long rather than to a 32-bit type.
  if (data != nullptr && format == 32) {
    const auto* longs = reinterpret_cast<const unsigned long*>(data);
    property.longs.assign(longs, longs + count);
  }
  return property;
}

// The items of a 32-bit property (empty when absent or of another format).
std::vector<unsigned long> ReadLongs(Display* d, Window window, const char* name, Atom type) {
  return ReadProperty(d, window, name, type).longs;
}

bool HasProperty(Display* d, Window window, const char* name) {
  return ReadProperty(d, window, name, AnyPropertyType).type != None;
}

}  // namespace

CX11Desktop::CX11Desktop(const char* displayName) : m_display(displayName) {
  // The extension query needs a live connection; without one m_bXTest stays false.
  if (!m_display.IsOpen()) return;
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  m_bXTest = XTestQueryExtension(m_display.Get(), &eventBase, &errorBase, &major, &minor) == True;
}

CX11Desktop::~CX11Desktop() = default;

// Asks the server anew on each call, so a window manager that starts or ends later is noticed.
bool CX11Desktop::WindowManagerSupports(const char* name) {
  Display* d = m_display.Get();
  const Window root = DefaultRootWindow(d);
  // A window manager that died can leave its list behind: its check window must still point at itself.
  const std::vector<unsigned long> check = ReadLongs(d, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
  if (check.empty() || check[0] == 0) return false;
  const std::vector<unsigned long> self = ReadLongs(d, check[0], "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
  if (self.empty() || self[0] != check[0]) return false;
  const Atom wanted = XInternAtom(d, name, True);
  if (wanted == None) return false;
  for (unsigned long atom : ReadLongs(d, root, "_NET_SUPPORTED", XA_ATOM)) {
    if (atom == wanted) return true;
  }
  return false;
}

// Climbs from the window towards the root. With root > frame > client > input field, the field
// leads to the client if that has WM_STATE, else to the frame. Gives 0 for the root itself, for a
// window that vanishes on the way and after 64 levels.
WindowId CX11Desktop::TopLevelOf(WindowId window) {
  Display* d = m_display.Get();
  const Window root = DefaultRootWindow(d);
  Window current = static_cast<Window>(window);
  for (int depth = 0; depth < 64 && current != None && current != root; ++depth) {
    if (HasProperty(d, current, "WM_STATE")) return current;
    Window rootReturn = None, parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    // HasProperty has closed its own trap by now; opened inside this one, it would reset the
    // recorded error.
    CX11ErrorTrap trap(d);
    const Status ok = XQueryTree(d, current, &rootReturn, &parent, &children, &count);
    std::unique_ptr<Window, XFreeDeleter> owned(children);
    if (ok == 0 || trap.Sync() != 0) return 0;
    if (parent == root) return current;
    current = parent;
  }
  return 0;
}

WindowId CX11Desktop::GetForegroundWindow() {
  if (!IsOpen()) return 0;
  Display* d = m_display.Get();
  if (WindowManagerSupports("_NET_ACTIVE_WINDOW")) {
    const std::vector<unsigned long> active = ReadLongs(d, DefaultRootWindow(d), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    if (!active.empty() && active[0] != 0) return active[0];
  }
  Window focus = None;
  int revert = 0;
  XGetInputFocus(d, &focus, &revert);
  // PointerRoot is a mode in which the focus follows the pointer, not a window that could be
  // climbed from.
  if (focus == None || focus == PointerRoot) return 0;
  return TopLevelOf(focus);
}

// The answer holds for this moment only, so callers still trap errors in the requests that follow.
bool CX11Desktop::IsWindow(WindowId window) {
  if (!IsOpen() || window == 0) return false;
  XWindowAttributes attributes;
  CX11ErrorTrap trap(m_display.Get());
  const Status ok = XGetWindowAttributes(m_display.Get(), static_cast<Window>(window), &attributes);
  return trap.Sync() == 0 && ok != 0;
}

std::uint32_t CX11Desktop::GetWindowProcessId(WindowId window) {
  if (!IsOpen() || window == 0) return 0;
  const std::vector<unsigned long> pid =
      ReadLongs(m_display.Get(), static_cast<Window>(window), "_NET_WM_PID", XA_CARDINAL);
  return pid.empty() ? 0 : static_cast<std::uint32_t>(pid[0]);
}

bool CX11Desktop::IsOwnWindow(WindowId window) {
  // An unknown process gives 0, which getpid never returns, so such a window does not count as
  // ours.
  return window != 0 && GetWindowProcessId(window) == static_cast<std::uint32_t>(::getpid());
}

std::vector<std::string> CX11Desktop::GetWindowClass(WindowId window) {
  std::vector<std::string> names;
  if (!IsOpen() || window == 0) return names;
  // Zeroed so that the owners below hold null when the call fails and fills in nothing.
  XClassHint hint{};
  CX11ErrorTrap trap(m_display.Get());
  const Status ok = XGetClassHint(m_display.Get(), static_cast<Window>(window), &hint);
  std::unique_ptr<char, XFreeDeleter> name(hint.res_name), cls(hint.res_class);
  if (ok == 0 || trap.Sync() != 0) return names;
  if (hint.res_name != nullptr) names.emplace_back(hint.res_name);
  if (hint.res_class != nullptr) names.emplace_back(hint.res_class);
  return names;
}

// Goes to the root window with the substructure masks, which is where a window manager listens;
// `window` only names the subject. The message stays in Xlib's buffer until the caller syncs or
// flushes.
void CX11Desktop::SendClientMessage(WindowId window, const char* type, long data0, long data1, long data2) {
  Display* d = m_display.Get();
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = static_cast<Window>(window);
  event.xclient.message_type = XInternAtom(d, type, False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = data0;
  event.xclient.data.l[1] = data1;
  event.xclient.data.l[2] = data2;
  event.xclient.data.l[3] = 2;  // the request comes from a tool acting for the user
  XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

// True means the window existed and the requests went out, not that it has the focus now.
bool CX11Desktop::ActivateWindow(WindowId window) {
  if (!IsWindow(window)) return false;
  Display* d = m_display.Get();
  if (WindowManagerSupports("_NET_ACTIVE_WINDOW")) SendClientMessage(window, "_NET_ACTIVE_WINDOW", 2, CurrentTime, 0);
  CX11ErrorTrap trap(d);
  XRaiseWindow(d, static_cast<Window>(window));
  // Fails (BadMatch) for a window that is not viewable; the window manager's part still counts.
  XSetInputFocus(d, static_cast<Window>(window), RevertToParent, CurrentTime);
  trap.Sync();
  return true;
}

void CX11Desktop::SetTopMost(WindowId window, bool topMost) {
  if (!IsWindow(window)) return;
  Display* d = m_display.Get();
  if (WindowManagerSupports("_NET_WM_STATE")) {
    const Atom above = XInternAtom(d, "_NET_WM_STATE_ABOVE", False);
    // In this message 1 adds the state and 0 removes it.
    SendClientMessage(window, "_NET_WM_STATE", topMost ? 1 : 0, static_cast<long>(above), 0);
  } else if (topMost) {
    CX11ErrorTrap trap(d);
    XRaiseWindow(d, static_cast<Window>(window));
    trap.Sync();
  }
  XFlush(d);
}

// An empty result is cached too, so a code without a key is looked up once. The returned reference
// survives later insertions, because a std::map does not move its entries.
const std::vector<unsigned char>& CX11Desktop::KeyCodes(std::uint8_t vk) {
  auto found = m_keyCodes.find(vk);
  if (found != m_keyCodes.end()) return found->second;
  std::vector<unsigned char> codes;
  if (IsOpen()) {
    for (unsigned long keysym : KeysymsOfVirtualKey(vk)) {
      const KeyCode code = XKeysymToKeycode(m_display.Get(), keysym);
      // Several symbols can sit on one key, as on the numeric pad with and without NumLock, so
      // repeats are dropped.
      if (code != 0 && std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
    }
  }
  return m_keyCodes.emplace(vk, std::move(codes)).first->second;
}

bool CX11Desktop::IsAnyKeyDown(std::span<const std::uint8_t> keys) {
  if (!IsOpen()) return false;
  char map[32] = {};
  // One snapshot serves all the keys, with one bit for each of the 256 key codes.
  XQueryKeymap(m_display.Get(), map);
  for (std::uint8_t vk : keys) {
    for (unsigned char code : KeyCodes(vk)) {
      // Key code 50, for example, is bit 2 of byte 6: 50 / 8 = 6 and 50 % 8 = 2.
      if ((map[code / 8] & (1 << (code % 8))) != 0) return true;
    }
  }
  return false;
}

CKeyboardState CX11Desktop::GetKeyboardState() {
  CKeyboardState state{};
  if (!IsOpen()) return state;
  char map[32] = {};
  XQueryKeymap(m_display.Get(), map);
  // An int counter, since an 8-bit one would wrap from 255 to 0 and never end the loop.
  for (int vk = 1; vk < 256; ++vk) {
    for (unsigned char code : KeyCodes(static_cast<std::uint8_t>(vk))) {
      if ((map[code / 8] & (1 << (code % 8))) != 0) state[static_cast<std::size_t>(vk)] = true;
    }
  }
  return state;
}

bool CX11Desktop::SendKey(std::uint8_t vk, bool down) {
  if (!IsOpen() || !m_bXTest) return false;
  const std::vector<unsigned char>& codes = KeyCodes(vk);
  if (codes.empty()) return false;
  // Only the first key code is used, so a virtual key with two keys, such as VK_SHIFT, presses one
  // of them, and its release goes to the same one. The last argument is a delay, and CurrentTime
  // is 0.
  XTestFakeKeyEvent(m_display.Get(), codes.front(), down ? True : False, CurrentTime);
  XFlush(m_display.Get());
  return true;
}

bool CX11Desktop::OpenUrl(const std::string& url) {
  // Web pages only: the opener would take files as well.
  const std::string lower = ToLowerUmlauts(url);
  // Only this prefix test uses the lowered copy; the opener gets the address as it came, since
  // paths can depend on case.
  if (lower.rfind("http://", 0) != 0 && lower.rfind("https://", 0) != 0) return false;
  return platform::ShellOpen(url);
}
