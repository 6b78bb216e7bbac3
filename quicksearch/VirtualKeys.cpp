/*
 * Lists the virtual-key codes to watch for a release and translates such codes into X11 keysyms.
 * The list is built at compile time and handed out as a view; the translation treats the
 * contiguous ranges by offset and the remaining keys one by one. The codes are those of Windows,
 * the results those of X11.
 */
#include "quicksearch/VirtualKeys.h"

#include <X11/keysym.h>

#include <array>

namespace {

// The size is the exact sum of the groups: 8+11+2+10+26+16+24+4 = 101. Adding a code without
// raising it stops the compilation; removing one leaves a 0 at the end.
constexpr std::array<std::uint8_t, 101> MakeWatchedKeys() {
  std::array<std::uint8_t, 101> keys{};
  std::size_t n = 0;
  for (int vk : {0x08, 0x09, 0x0C, 0x0D, 0x10, 0x11, 0x12, 0x1B}) keys[n++] = static_cast<std::uint8_t>(vk);
  for (int vk = 0x20; vk <= 0x2A; ++vk) keys[n++] = static_cast<std::uint8_t>(vk);
  keys[n++] = 0x2D;
  keys[n++] = 0x2E;
  for (int vk = 0x30; vk <= 0x39; ++vk) keys[n++] = static_cast<std::uint8_t>(vk);
  for (int vk = 0x41; vk <= 0x5A; ++vk) keys[n++] = static_cast<std::uint8_t>(vk);
  for (int vk = 0x60; vk <= 0x6F; ++vk) keys[n++] = static_cast<std::uint8_t>(vk);
  for (int vk = 0x70; vk <= 0x87; ++vk) keys[n++] = static_cast<std::uint8_t>(vk);
  for (int vk = 0xA0; vk <= 0xA3; ++vk) keys[n++] = static_cast<std::uint8_t>(vk);
  return keys;
}

constexpr std::array<std::uint8_t, 101> kWatchedKeys = MakeWatchedKeys();

}  // namespace

// The view points to a constant that lives as long as the program, so callers may keep it.
std::span<const std::uint8_t> WatchedKeys() { return kWatchedKeys; }

std::vector<unsigned long> KeysymsOfVirtualKey(std::uint8_t vk) {
  // Gives the unshifted keysym: 'C' becomes XK_c. Small letters are no letter codes here: 'a' is
  // 0x61, the 1 of the number pad.
  if (vk >= 'A' && vk <= 'Z') return {static_cast<unsigned long>(XK_a + (vk - 'A'))};
  if (vk >= '0' && vk <= '9') return {static_cast<unsigned long>(XK_0 + (vk - '0'))};
  if (vk >= 0x70 && vk <= 0x87) return {static_cast<unsigned long>(XK_F1 + (vk - 0x70))};
  if (vk >= 0x60 && vk <= 0x69) {
    // The pad's digit keys send another keysym without Num Lock, so both are returned: 0x67 gives
    // XK_KP_7 and XK_KP_Home.
    static constexpr unsigned long kNoNumLock[] = {XK_KP_Insert, XK_KP_End,  XK_KP_Down, XK_KP_Next, XK_KP_Left,
                                                   XK_KP_Begin,  XK_KP_Right, XK_KP_Home, XK_KP_Up,   XK_KP_Prior};
    return {static_cast<unsigned long>(XK_KP_0 + (vk - 0x60)), kNoNumLock[vk - 0x60]};
  }
  switch (vk) {
    case 0x08: return {XK_BackSpace};
    // With Shift held, X11 usually reports Tab as XK_ISO_Left_Tab.
    case 0x09: return {XK_Tab, XK_ISO_Left_Tab};
    case 0x0C: return {XK_Clear};
    case 0x0D: return {XK_Return, XK_KP_Enter};
    case 0x10: return {XK_Shift_L, XK_Shift_R};
    case 0x11: return {XK_Control_L, XK_Control_R};
    case 0x12: return {XK_Alt_L, XK_Alt_R, XK_Meta_L, XK_Meta_R};
    case 0x1B: return {XK_Escape};
    case 0x20: return {XK_space};
    case 0x21: return {XK_Prior};
    case 0x22: return {XK_Next};
    case 0x23: return {XK_End};
    case 0x24: return {XK_Home};
    case 0x25: return {XK_Left};
    case 0x26: return {XK_Up};
    case 0x27: return {XK_Right};
    case 0x28: return {XK_Down};
    case 0x29: return {XK_Select};
    case 0x2A: return {XK_Print};
    case 0x2D: return {XK_Insert};
    case 0x2E: return {XK_Delete};
    case 0x6A: return {XK_KP_Multiply};
    case 0x6B: return {XK_KP_Add};
    case 0x6C: return {XK_KP_Separator};
    case 0x6D: return {XK_KP_Subtract};
    case 0x6E: return {XK_KP_Decimal, XK_KP_Delete};
    case 0x6F: return {XK_KP_Divide};
    case 0xA0: return {XK_Shift_L};
    case 0xA1: return {XK_Shift_R};
    case 0xA2: return {XK_Control_L};
    case 0xA3: return {XK_Control_R};
    // An empty result means that no keysym is known for the code.
    default: return {};
  }
}
