/*
 * Holds the installer's texts as pairs of id and text, German at the id and English at the id plus
 * 10000, and hands them to the program's string table. RegisterQuickSearchSetupStrings has to run
 * before the first text is loaded, for the message about a missing display as much as for the
 * dialog.
 */
#include "setup/client/weboffice/QuickSearchSetupStrings.h"

#include "platform/strings/StringTable.h"

namespace {

// The text 10505, for example, has its English form at 20505. The German ids run from 10000 to
// 11023, so the two ranges stay apart as long as no German id reaches 20000.
constexpr std::uint32_t E = 10000;  // English at id + 10000

// Umlauts and sharp s are written as single bytes in hex. Such an escape takes in any hex digits
// after it, so where a digit or a letter from a to f follows, a new string literal has to begin.
// ResultText fills the "%s" of the failure texts.
const platform::StringTableEntry kStrings[] = {
    {IDS_TIP_SWITCH_LANGUAGE, "Wechseln der Sprache zu Englisch"},
    {IDS_TIP_SWITCH_LANGUAGE + E, "Switch language to german"},
    {IDS_TIP_HELP, "Hilfe zur Schnellsuche"},
    {IDS_TIP_HELP + E, "Help for Quick Search"},
    {IDS_TIP_LOGO, "http://www.kelmorad.example"},
    {IDS_TIP_LOGO + E, "http://www.kelmorad.example"},
    {IDS_INSTALLED, "Die Schnellsuche wurde auf Ihrem Rechner installiert!"},
    {IDS_INSTALLED + E, "Quick Search was successful installed!"},
    {IDS_FINISHED, "Fertig!"},
    {IDS_FINISHED + E, "Finished!"},
    {IDS_INSTALL_FAILED,
     "Die Schnellsuche konnte nicht installiert werden! Bitte stellen Sie sicher, da\xDF Sie die Datei %s nicht "
     "schreibgesch\xFCtzt ist und Sie die notwendigen Zugriffsrechte besitzen."},
    {IDS_INSTALL_FAILED + E,
     "Installing Quick Search failed. Please assure, that the file %s isn't write protected and that you have the "
     "privileges to access this file."},
    {IDS_REMOVED, "Die Schnellsuche wurde entfernt!"},
    {IDS_REMOVED + E, "Quick Search has been removed!"},
    {IDS_ERROR, "Fehler"},
    {IDS_ERROR + E, "Error"},
    {IDS_REMOVE_FAILED,
     "Die Schnellsuche konnte nicht entfernt werden! Bitte stellen Sie sicher, da\xDF Sie die Datei %s nicht "
     "schreibgesch\xFCtzt ist und Sie die notwendigen Zugriffsrechte besitzen."},
    {IDS_NEEDS_DISPLAY,
     "Das Setup der Schnellsuche zeigt ein Fenster und braucht dazu eine grafische Anzeige, erreicht aber keine "
     "(DISPLAY und WAYLAND_DISPLAY fehlen, oder die Anzeige antwortet nicht). Bitte starten Sie es in Ihrer "
     "grafischen Sitzung."},
    {IDS_NEEDS_DISPLAY + E,
     "The Quick Search setup shows a window and needs a graphical display for it, but it reaches none (DISPLAY and "
     "WAYLAND_DISPLAY are missing, or the display does not answer). Please start it in your graphical session."},
    {IDS_TITLE, "KELMORAD Office Integration"},
    {IDS_TITLE + E, "KELMORAD office integration"},
    {IDS_CURRENT_USER, "Nur f\xFCr aktuellen Benutzer installieren (Standard)"},
    {IDS_CURRENT_USER + E, "Install for current user only (default)"},
    {IDS_ALL_USERS, "F\xFCr alle Benutzer installieren (Administratorrechte erforderlich)"},
    {IDS_ALL_USERS + E, "Install for all user (administrative privileges needed)"},
    {IDS_INSTALL_INTO, "Installieren nach:"},
    {IDS_INSTALL_INTO + E, "Install into"},
    {IDS_INSTALL_TYPE, "Installationstyp"},
    {IDS_INSTALL_TYPE + E, "Install type"},
};

}  // namespace

void RegisterQuickSearchSetupStrings() { platform::RegisterStringTable(kStrings); }
