#pragma once
// The quick-search window's menus: the tray menus 136 (German) and 137
// (English, also for every other language) and the help menus 139 (German)
// and 138 (the others), with their commands.
#include <cstdint>
#include <string_view>
#include <vector>

#include "foundation/desktop/TrayDialog.h"

namespace quicksearch {

inline constexpr std::uint32_t IDR_TRAY_MENU_DE = 136;
inline constexpr std::uint32_t IDR_TRAY_MENU_EN = 137;
inline constexpr std::uint32_t IDR_HELP_MENU_EN = 138;
inline constexpr std::uint32_t IDR_HELP_MENU_DE = 139;

inline constexpr int ID_SETTINGS = 32771;
inline constexpr int ID_EXIT = 32772;
inline constexpr int ID_HELP = 32773;
inline constexpr int ID_SHOW = 32774;

// The items of menu `menuId` (separators as id 0); empty for another id.
std::vector<CTrayMenuItem> QuickSearchMenu(std::uint32_t menuId);
// Registers the four menus as the program's tray menus (idempotent).
void RegisterQuickSearchMenus();
// The tray and help menus of a language: 136/139 for "DE", 137/138 for any other.
std::uint32_t TrayMenuFor(std::string_view language);
std::uint32_t HelpMenuFor(std::string_view language);

}  // namespace quicksearch
