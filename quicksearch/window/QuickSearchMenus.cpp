/*
 * Keeps the wording and order of the tray and help menus as literal tables, looked up by menu id,
 * and picks a menu id from a language code. Registration passes the same tables on, so a changed
 * entry reaches both direct callers and the registered tray menus.
 */
#include "quicksearch/window/QuickSearchMenus.h"

namespace quicksearch {

std::vector<CTrayMenuItem> QuickSearchMenu(std::uint32_t menuId) {
  switch (menuId) {
    case IDR_TRAY_MENU_DE:
      return {{ID_SHOW, "KELMORAD Schnellsuche anzeigen"}, {0, ""}, {ID_SETTINGS, "Einstellungen"}, {0, ""},
              {ID_HELP, "Hilfe zur KELMORAD Schnellsuche"}, {0, ""}, {ID_EXIT, "Beenden"}};
    case IDR_TRAY_MENU_EN:
      return {{ID_SHOW, "Show KELMORAD Quick Search"}, {0, ""}, {ID_SETTINGS, "Settings"}, {0, ""},
              {ID_HELP, "KELMORAD Quick Search help"}, {0, ""}, {ID_EXIT, "Exit"}};
    case IDR_HELP_MENU_EN:
      // The help menus hold the tray menus' entries without ID_SHOW and the separator after it.
      return {{ID_SETTINGS, "Settings"}, {0, ""}, {ID_HELP, "KELMORAD Quick Search help"}, {0, ""}, {ID_EXIT, "Exit"}};
    case IDR_HELP_MENU_DE:
      return {{ID_SETTINGS, "Einstellungen"}, {0, ""}, {ID_HELP, "Hilfe zur KELMORAD Schnellsuche"}, {0, ""},
              {ID_EXIT, "Beenden"}};
    default:
      return {};
  }
}

void RegisterQuickSearchMenus() {
  for (const std::uint32_t id : {IDR_TRAY_MENU_DE, IDR_TRAY_MENU_EN, IDR_HELP_MENU_EN, IDR_HELP_MENU_DE})
    RegisterTrayMenu(id, QuickSearchMenu(id));
}

std::uint32_t TrayMenuFor(std::string_view language) {
  // The comparison is exact: "FR", "de" and an empty code all give 137.
  return language == "DE" ? IDR_TRAY_MENU_DE : IDR_TRAY_MENU_EN;
}

std::uint32_t HelpMenuFor(std::string_view language) {
  return language == "DE" ? IDR_HELP_MENU_DE : IDR_HELP_MENU_EN;
}

}  // namespace quicksearch
