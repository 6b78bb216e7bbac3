#include <iterator>

#include "platform/strings/StringTable.h"
#include "setup/client/removal/ClientRemoval.h"

namespace {

constexpr std::uint32_t E = 10000;  // English at id + 10000

const platform::StringTableEntry kStrings[] = {
    {IDS_UNINSTALL_QUESTION,
     "Wollen Sie wirklich den KELMORAD 2009 Client vollst\xE4ndig von Ihrem System entfernen?"},
    {IDS_UNINSTALL_QUESTION + E, "Would you really like to remove the whole KELMORAD 2009 client application?"},
    {IDS_UNINSTALL_QUESTION_CAPTION, "KELMORAD 2009 entfernen?"},
    {IDS_UNINSTALL_QUESTION_CAPTION + E, "Remove KELMORAD 2009?"},
    {IDS_PREPARING, "Die Deinstallation wird vorbereitet..."},
    {IDS_PREPARING + E, "Preparing uninstall..."},
    {IDS_REMOVING_QUICKSEARCH, "Office-Integration wird entfernt..."},
    {IDS_REMOVING_QUICKSEARCH + E, "Removing office integration..."},
    {IDS_DELETING_FILES, "L\xF6sche die installierten Dateien..."},
    {IDS_DELETING_FILES + E, "Deleting installed files..."},
    {IDS_DELETING_HELP, "L\xF6sche die installierte Hilfe..."},
    {IDS_DELETING_HELP + E, "Deleting installed help files..."},
    {IDS_REMOVING_SHORTCUTS, "Entferne die Verkn\xFCpfungen..."},
    {IDS_REMOVING_SHORTCUTS + E, "Removing shortcuts..."},
    {IDS_REMOVING_FOLDERS, "Entferne die Verzeichnisse.."},
    {IDS_REMOVING_FOLDERS + E, "Removing directories..."},
    {IDS_REMOVING_SETTINGS, "L\xF6sche die anwendungsspezifischen Einstellungen..."},
    {IDS_REMOVING_SETTINGS + E, "Removing application settings..."},
    {IDS_NOT_DELETED, " konnte nicht entfernt werden!"},
    {IDS_NOT_DELETED + E, " could not be deleted!"},
    {IDS_REMOVED_WITHOUT_ERRORS, "Das Entfernen wurde fehlerfrei ausgef\xFChrt."},
    {IDS_REMOVED_WITHOUT_ERRORS + E, "Uninstall finished without errors."},
    {IDS_FINISHED_CAPTION, "Entfernen abgeschlossen"},
    {IDS_FINISHED_CAPTION + E, "Uninstall complete"},
    {IDS_FINISHED_WITH_ERRORS,
     "Das Entfernen konnte nicht fehlerfrei durchgef\xFChrt werden. Folgende Fehler sind aufgetreten:\n\n"},
    {IDS_FINISHED_WITH_ERRORS + E, "Uninstall finished with the following errors:\n\n"},
    {IDS_WINDOW_CAPTION, "KELMORAD 2009 Deinstallation"},
    {IDS_WINDOW_CAPTION + E, "KELMORAD 2009 Uninstall"},
    {IDS_WINDOW_STATUS, "KELMORAD 2009 wird deinstalliert..."},
    {IDS_WINDOW_STATUS + E, "Uninstalling KELMORAD 2009..."},
    {IDS_BUTTON_OK, "OK"},
    {IDS_BUTTON_CANCEL, "Abbrechen"},
    {IDS_BUTTON_CANCEL + E, "Cancel"},
};

}  // namespace

void RegisterClientRemovalStrings() { platform::RegisterStringTable(std::span(kStrings, std::size(kStrings))); }
