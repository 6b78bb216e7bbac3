#pragma once
// Windows virtual-key codes, as the tool's settings store hot keys and as its
// logic names keys, and the X11 key symbols each stands for on this desktop.
#include <cstdint>
#include <span>
#include <vector>

inline constexpr std::uint8_t VK_BACK = 0x08;
inline constexpr std::uint8_t VK_TAB = 0x09;
inline constexpr std::uint8_t VK_CLEAR = 0x0C;
inline constexpr std::uint8_t VK_RETURN = 0x0D;
inline constexpr std::uint8_t VK_SHIFT = 0x10;
inline constexpr std::uint8_t VK_CONTROL = 0x11;
inline constexpr std::uint8_t VK_MENU = 0x12;  // Alt
inline constexpr std::uint8_t VK_ESCAPE = 0x1B;
inline constexpr std::uint8_t VK_SPACE = 0x20;
inline constexpr std::uint8_t VK_F1 = 0x70;
inline constexpr std::uint8_t VK_F12 = 0x7B;
inline constexpr std::uint8_t VK_LSHIFT = 0xA0;
inline constexpr std::uint8_t VK_RCONTROL = 0xA3;

// The 101 keys that must all be up before the tool sends its own keys:
// 0x08, 0x09, 0x0C, 0x0D, 0x10, 0x11, 0x12, 0x1B; 0x20-0x2A; 0x2D, 0x2E;
// 0x30-0x39; 0x41-0x5A; 0x60-0x6F; 0x70-0x87; 0xA0-0xA3.
std::span<const std::uint8_t> WatchedKeys();

// The X11 key symbols (X11/keysym.h values) a virtual key stands for: letters
// as their lower-case symbols, VK_SHIFT both shift keys, VK_MENU both Alt and
// Meta keys, the numeric pad's keys with and without NumLock. Empty for a
// code without a counterpart.
std::vector<unsigned long> KeysymsOfVirtualKey(std::uint8_t vk);
