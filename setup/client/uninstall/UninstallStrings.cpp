/*
 * Supplies the German and English texts of the server uninstaller's steps, messages and window,
 * and hands them to the program's string table in one call. Entries pair an id with Windows-1252
 * text, which is why umlauts are written as hex escapes. RegisterUninstallStrings has to run
 * before a step loads one of these texts; main calls it before it creates the uninstaller.
 */
#include "setup/client/uninstall/UninstallStrings.h"

#include <iterator>

#include "platform/strings/StringTable.h"
#include "setup/client/uninstall/UninstallFrame.h"

namespace {

constexpr std::uint32_t E = 10000;  // English at id + 10000

// A hex escape takes in every hex digit that follows it, so an umlaut before a letter from a to f
// needs the literal split there. The two VDIR_FAILED parts are joined around the directory's name:
// Removing virtual web directory 'Kelmorad2012' failed.
const platform::StringTableEntry kStrings[] = {
    {IDS_UNINSTALL_QUESTION, "Wollen Sie wirklich KELMORAD 2012 vollst\xE4ndig von Ihrem System entfernen?"},
    {IDS_UNINSTALL_QUESTION + E, "Would you really like to remove KELMORAD 2012?"},
    {IDS_UNINSTALL_QUESTION_CAPTION, "KELMORAD 2012 entfernen?"},
    {IDS_UNINSTALL_QUESTION_CAPTION + E, "Remove KELMORAD 2012?"},
    {IDS_REMOVING_CLIENT, "Client Applikation wird entfernt..."},
    {IDS_REMOVING_CLIENT + E, "Removing client application..."},
    {IDS_REMOVING_SERVICE, "Die Serviceunterst\xFCtzung wird entfernt..."},
    {IDS_REMOVING_SERVICE + E, "Removing service..."},
    {IDS_REMOVING_VIRTUAL_DIRECTORY, "Entferne virtuelles Web Verzeichnis..."},
    {IDS_REMOVING_VIRTUAL_DIRECTORY + E, "Deleting virtual web directory..."},
    {IDS_REMOVING_WEB_FILES, "L\xF6sche die installierten Internetdateien..."},
    {IDS_REMOVING_WEB_FILES + E, "Removing installed internet files..."},
    {IDS_FINISHED_CAPTION, "Entfernen abgeschlossen"},
    {IDS_FINISHED_CAPTION + E, "Uninstall finished"},
    {IDS_RUNNING_APPLICATION, "Laufende Anwendung"},
    {IDS_RUNNING_APPLICATION + E, "Running application"},
    {IDS_VDIR_FAILED_BEFORE, "Das Entfernen des virtuellen Web Verzeichnisses '"},
    {IDS_VDIR_FAILED_BEFORE + E, "Removing virtual web directory '"},
    {IDS_VDIR_FAILED_AFTER, "' ist fehlgeschlagen."},
    {IDS_VDIR_FAILED_AFTER + E, "' failed."},
    {IDS_SERVER_NOT_STOPPED, "Das KELMORAD 2012 Serverprogramm konnte nicht beendet werden."},
    {IDS_SERVER_NOT_STOPPED + E, "KELMORAD 2012 service could not be stopped."},
    {IDS_WINDOW_CAPTION, "KELMORAD 2012 Deinstallation V."},
    {IDS_WINDOW_CAPTION + E, "KELMORAD 2012 Uninstall V."},
    {IDS_WINDOW_STATUS, "KELMORAD 2012 wird deinstalliert..."},
    {IDS_WINDOW_STATUS + E, "Uninstalling KELMORAD 2012..."},
};

}  // namespace

void RegisterUninstallStrings() {
  RegisterUninstallFrameStrings();
  // The span points into a static array, so it stays valid after this function returns.
  platform::RegisterStringTable(std::span(kStrings, std::size(kStrings)));
}
