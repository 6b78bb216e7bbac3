/*
 * Holds the client uninstaller's German and English texts and adds them to the program's string
 * table together with the frame's. main registers them before it creates the CClientRemoval that
 * loads them.
 */
#include <iterator>

#include "platform/strings/StringTable.h"
#include "setup/client/removal/ClientRemoval.h"

namespace {

// For example, the German text 10003 has its English one at 20003.
constexpr std::uint32_t E = 10000;  // English at id + 10000

// Texts must spell the year as "2009", since LoadText replaces exactly that for 2012. A hex escape
// takes in all hex digits that follow, so one before a letter from a to f needs a split literal.
const platform::StringTableEntry kStrings[] = {
    {IDS_UNINSTALL_QUESTION,
     "Wollen Sie wirklich den KELMORAD 2009 Client vollst\xE4ndig von Ihrem System entfernen?"},
    {IDS_UNINSTALL_QUESTION + E, "Would you really like to remove the whole KELMORAD 2009 client application?"},
    {IDS_UNINSTALL_QUESTION_CAPTION, "KELMORAD 2009 entfernen?"},
    {IDS_UNINSTALL_QUESTION_CAPTION + E, "Remove KELMORAD 2009?"},
    {IDS_REMOVING_QUICKSEARCH, "Office-Integration wird entfernt..."},
    {IDS_REMOVING_QUICKSEARCH + E, "Removing office integration..."},
    {IDS_REMOVED_WITHOUT_ERRORS, "Das Entfernen wurde fehlerfrei ausgef\xFChrt."},
    {IDS_REMOVED_WITHOUT_ERRORS + E, "Uninstall finished without errors."},
    {IDS_FINISHED_CAPTION, "Entfernen abgeschlossen"},
    {IDS_FINISHED_CAPTION + E, "Uninstall complete"},
    {IDS_WINDOW_CAPTION, "KELMORAD 2009 Deinstallation"},
    {IDS_WINDOW_CAPTION + E, "KELMORAD 2009 Uninstall"},
    {IDS_WINDOW_STATUS, "KELMORAD 2009 wird deinstalliert..."},
    {IDS_WINDOW_STATUS + E, "Uninstalling KELMORAD 2009..."},
};

}  // namespace

void RegisterClientRemovalStrings() {
  RegisterUninstallFrameStrings();
  platform::RegisterStringTable(std::span(kStrings, std::size(kStrings)));
}
