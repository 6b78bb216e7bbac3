/*
 * Holds the setup's German and English texts and enters them in the platform's string table, from
 * which they are then loaded by id. RegisterSetupStrings must run before the first of these texts
 * is loaded; the constructor of CServerInstaller sees to that. The language is part of the id: an
 * English text has the id of its German one plus 10000, so one table serves both. SystemErrorText
 * stands apart from the table: it words a system error number in the chosen language, for messages
 * that give a reason.
 */
#include "setup/server/SetupStrings.h"


#include "foundation/PrintfFormat.h"
#include "foundation/SystemErrors.h"
#include "platform/strings/StringTable.h"
#include "setup/server/WizardStrings.h"

namespace {

// Added to an id to reach the English text: IDS_SERVER_RUNNING is 10513, so its English text is
// entered at 20513, and IDS_NOT_ADMINISTRATOR, 10517, has its own at 20517. German ids therefore
// have to lie within one range of 10000; a German id 10000 above another would collide with that
// one's English text. Code that picks the language by adding to the id depends on the same
// distance, so it cannot be changed here alone.
constexpr std::uint32_t E = 10000;  // English at id + 10000

// The bytes are Windows-1252, written as escapes such as \xFC for the u with two dots, so the
// source itself stays plain ASCII. A hex escape takes in all hex digits that follow it, which is
// why one literal is closed right after \xFC and the next begins with "bernimmt": joined, the b
// and e would be read as part of the escape. Both languages of an id need the same placeholders in
// the same order, since one list of arguments fills either text. IDS_COPY_FAILED, for example,
// takes the file, the target and the reason in both, and IDS_UNKNOWN_DICTIONARY takes a number
// through %d.
const platform::StringTableEntry kStrings[] = {
    {IDS_APPNAME_BASE + 1, "KELMORAD 2012 Einzelplatz"},
    {IDS_APPNAME_BASE + 1 + E, "KELMORAD 2012 Workstation"},
    {IDS_APPNAME_BASE + 2, "KELMORAD 2012 Netzwerk"},
    {IDS_APPNAME_BASE + 2 + E, "KELMORAD 2012 Network"},
    {IDS_APPNAME_BASE + 3, "KELMORAD 2012 Intranet"},
    {IDS_APPNAME_BASE + 3 + E, "KELMORAD 2012 Intranet"},
    {IDS_COPYING_FILE, "Kopiere die Datei %s"},
    {IDS_COPYING_FILE + E, "Copying file %s"},
    {IDS_CREATING_SHORTCUTS, "Erzeuge die Verkn\xFCpfungen..."},
    {IDS_CREATING_SHORTCUTS + E, "Creating shortcuts..."},
    {IDS_INSTALLING_CLIENT_SUPPORT, "Installiere die Clientunterst\xFCtzung!"},
    {IDS_INSTALLING_CLIENT_SUPPORT + E, "Installing client support..."},
    {IDS_CREATING_AUTOSTART, "Erzeuge Eintr\xE4ge im Autostart..."},
    {IDS_CREATING_AUTOSTART + E, "Creating shortcuts in startup group..."},
    {IDS_STARTING_SERVER_PROCESS, "Starte den Serverproze\xDF..."},
    {IDS_STARTING_SERVER_PROCESS + E, "Starting the server process..."},
    {IDS_CREATING_CLIENT_SUPPORT, "Erzeuge die Client-Unterst\xFCtzung..."},
    {IDS_CREATING_CLIENT_SUPPORT + E, "Creating the client support..."},
    {IDS_INSTALLING_SERVICE, "Installiere die Serviceunterst\xFCtzung..."},
    {IDS_INSTALLING_SERVICE + E, "Installing service..."},
    {IDS_STOPPING_SERVICE, "Beende die Serviceunterst\xFCtzung..."},
    {IDS_STOPPING_SERVICE + E, "Stopping service..."},
    {IDS_STARTING_SERVICE, "Starte die Serviceunterst\xFCtzung..."},
    {IDS_STARTING_SERVICE + E, "Starting service..."},
    {IDS_COPYING_HELP, "Kopiere die Hilfe..."},
    {IDS_COPYING_HELP + E, "Copying help files..."},
    {IDS_SETTING_PERMISSIONS, "Setzte die Dateiberechtigungen..."},
    {IDS_SETTING_PERMISSIONS + E, "Setting file permissions..."},
    {IDS_STARTING_WEB_SERVICE, "Starte den WWW-Publishingdienst..."},
    {IDS_STARTING_WEB_SERVICE + E, "Starting www service..."},
    {IDS_STOPPING_WEB_SERVICE, "Beende den WWW-Publishingdienst..."},
    {IDS_STOPPING_WEB_SERVICE + E, "Stopping www service..."},
    {IDS_NO_PREVIOUS_VERSION,
     "Es konnte keine installierte Vorg\xE4ngerversion von KELMORAD auf diesem Rechner gefunden werden!"},
    {IDS_NO_PREVIOUS_VERSION + E, "No previous version of KELMORAD found on this machine!"},
    {IDS_PREVIOUS_VERSION_FOUND,
     "Auf diesem Rechner wurde %s im Verzeichnis %s gefunden.\n\nDie Installation \xFC"
     "bernimmt das "
     "Benutzerw\xF6rterbuch des Servers und entfernt die alte Version."},
    {IDS_PREVIOUS_VERSION_FOUND + E,
     "%s was found in the directory %s on this machine.\n\nThe installation takes over the server's user "
     "dictionary and removes the old version."},
    {IDS_OLD_EDITION_UNKNOWN, "KELMORAD 2009"},
    {IDS_OLD_EDITION_BASE + 1, "KELMORAD 2009 Einzelplatz"},
    {IDS_OLD_EDITION_BASE + 1 + E, "KELMORAD 2009 Workstation"},
    {IDS_OLD_EDITION_BASE + 2, "KELMORAD 2009 Netzwerk"},
    {IDS_OLD_EDITION_BASE + 2 + E, "KELMORAD 2009 Network"},
    {IDS_OLD_EDITION_BASE + 3, "KELMORAD 2009 Intranet"},
    {IDS_REMOVING_PREVIOUS, "Entferne die KELMORAD 2009 Version"},
    {IDS_REMOVING_PREVIOUS + E, "Uninstall KELMORAD 2009"},
    {IDS_LINK_UNINSTALL, "Deinstallieren"},
    {IDS_LINK_UNINSTALL + E, "Uninstall"},
    {IDS_LINK_SERVER_HELP, "Hilfe zur Serverapplikation"},
    {IDS_LINK_SERVER_HELP + E, "Displays server application help"},
    {IDS_ERROR_COPYING, "Fehler beim Kopieren!"},
    {IDS_ERROR_COPYING + E, "Error while copying!"},
    {IDS_SHORTCUTS_FAILED, "Das Erzeugen der Verkn\xFCpfungen ist fehlgeschlagen!"},
    {IDS_SHORTCUTS_FAILED + E, "Shortcut creation failed!"},
    {IDS_ERROR_CAPTION, "Fehler!"},
    {IDS_ERROR_CAPTION + E, "Error!"},
    {IDS_EXTRACT_FAILED, "Das Kopieren der gepackten Datei %s ist fehlgeschlagen!"},
    {IDS_SERVER_RUNNING,
     "Auf diesem System l\xE4uft bereits ein KELMORAD 2012 Server. Bitte deinstallieren Sie diese Version und "
     "starten Sie die Installation erneut."},
    {IDS_SERVER_RUNNING + E,
     "A running KELMORAD 2012 server has been detected on this system. Please uninstall the previous version and "
     "start the installation again!"},
    {IDS_NOT_ADMINISTRATOR,
     "Sie m\xFCssen Administrationsrechte besitzen, um KELMORAD 2012 zu installieren!\n\nBitte starten Sie die "
     "Installation als Administrator (root) erneut, zum Beispiel mit:\n\nsudo %s"},
    {IDS_NOT_ADMINISTRATOR + E,
     "You must have administrator privileges to install KELMORAD 2012.\n\nPlease start the installation again as "
     "administrator (root), for example with:\n\nsudo %s"},
    {IDS_NEEDS_DISPLAY,
     "Das Setup von KELMORAD 2012 f\xFChrt Sie in einem Fenster durch die Installation und braucht dazu eine "
     "grafische Anzeige, erreicht aber keine (DISPLAY und WAYLAND_DISPLAY fehlen, oder die Anzeige antwortet "
     "nicht).\n\nBitte starten Sie die Installation in einer grafischen Sitzung, zum Beispiel in einem Terminal "
     "dort mit:\n\nsudo %s"},
    {IDS_NEEDS_DISPLAY + E,
     "The setup of KELMORAD 2012 guides you through the installation in a window and needs a graphical display "
     "for it, but it reaches none (DISPLAY and WAYLAND_DISPLAY are missing, or the display does not answer).\n\n"
     "Please start the installation in a graphical session, for example from a terminal there with:\n\nsudo %s"},
    {IDS_USERDIC_NOT_CARRIED,
     "Das KELMORAD 2003 Benutzerw\xF6rterbuch (%s) konnte nicht importiert werden, da im KELMORAD 2012 "
     "Programmverzeichnis (%s) schon ein Benutzerw\xF6rterbuch vorhanden ist.\n\n Bitte importieren Sie das alte "
     "Benutzerw\xF6rterbuch sp\xE4ter manuell."},
    {IDS_USERDIC_NOT_CARRIED + E,
     "KELMORAD 2003 user dic (%s) couldn't be imported because there's already an existing user dic in your "
     "KELMORAD 2012 program directory (%s).\n\nPlease import your old user dic afterwards."},
    {IDS_UNKNOWN_DICTIONARY,
     "Dieses Installationspaket nennt die unbekannte W\xF6rterbuchnummer %d - bitte wenden Sie sich an die Firma "
     "Kelmorad."},
    {IDS_UNKNOWN_DICTIONARY + E,
     "This installation package names the unknown dictionary number %d - please contact Firma Kelmorad!"},
    {IDS_DICTIONARY_MISSING,
     "Diese Installationsdatei enth\xE4lt die notwendigen W\xF6terbuchdateien '%s' nicht - bitte wenden Sie sich "
     "an die Firma Kelmorad."},
    {IDS_DICTIONARY_MISSING + E,
     "This installation package doesn't contain the dictionary files '%s' - please contact Firma Kelmorad!"},
    {IDS_DOTNET_MISSING,
     "F\xFCr die Installation der Kelmorad Intranet Version muss am Server das .NET Framework Version 3.5 "
     "installiert sein.\n\nBitte installieren Sie dieses und starten Sie die Kelmorad Installation erneut."},
    {IDS_DOTNET_MISSING + E,
     ".NET Framework 3.5 must be installed on the server!\n\nPlease install the framework an start Kelmorad "
     "installation again."},
    {IDS_NO_WEB_SERVER, "Das Setup kann nicht auf den IIS zugreifen (0x01)"},
    {IDS_NO_WEB_SERVER + E, "Setup cannot connect to IIS (0x01)!"},
    {IDS_TARGET_NOT_PRIVATE,
     "Das Installationsverzeichnis %s kann von anderen Benutzern ver\xE4ndert werden. Bitte w\xE4hlen Sie ein "
     "Verzeichnis, in das nur Administratoren schreiben d\xFCrfen."},
    {IDS_TARGET_NOT_PRIVATE + E,
     "Other users may change the installation directory %s. Please choose a directory that only administrators "
     "may write to."},
    {IDS_TARGET_BELOW_FILE,
     "Das Installationsverzeichnis kann nicht angelegt werden: %s ist eine Datei. Bitte w\xE4hlen Sie ein anderes "
     "Verzeichnis."},
    {IDS_TARGET_BELOW_FILE + E,
     "The installation directory cannot be created: %s is a file. Please choose another directory."},
    {IDS_TARGET_NOT_WRITABLE,
     "Im Verzeichnis %s kann das Installationsverzeichnis nicht angelegt werden: %s. Bitte w\xE4hlen Sie ein "
     "anderes Verzeichnis oder starten Sie das Setup als Administrator (root)."},
    {IDS_TARGET_NOT_WRITABLE + E,
     "Setup cannot create the installation directory in %s: %s. Please choose another directory or start Setup as "
     "administrator (root)."},
    {IDS_MEDIUM_FILE_MISSING,
     "Die Datei %s fehlt auf dem Installationsmedium. Bitte wenden Sie sich an die Firma Kelmorad."},
    {IDS_MEDIUM_FILE_MISSING + E, "The file %s is missing from the setup medium. Please contact Firma Kelmorad."},
    {IDS_COPY_FAILED, "Die Datei %s konnte nicht nach %s kopiert werden: %s"},
    {IDS_COPY_FAILED + E, "The file %s could not be copied to %s: %s"},
};

}  // namespace

// Only the exact code "EN" gives English; an empty code, "en" or any other value gives German, the
// same rule as CServerInstaller::SetLanguage has. That is why the code is reduced to one of two
// values before it is passed on, and SystemErrorMessage is never asked for a third language.
std::string SystemErrorText(int error, const std::string& language) {
  // The number is appended in lowercase hexadecimal without leading zeros, so error 13 ends in "
  // (0xd)" and error 110 in " (0x6e)". It is the same in both languages, which lets a reported
  // message be matched to its error whatever language the user saw.
  return SystemErrorMessage(error, language == "EN" ? "EN" : "DE") + FormatPrintf(" (0x%x)", error);
}

// Enters both groups of texts in one call, so that a caller needs to know only this function and
// the wizard's pages find their texts as soon as the installer's own are there.
void RegisterSetupStrings() {
  // kStrings has static storage and is constant, so its entries stay valid until the program ends,
  // whether the string table copies them or refers to them. A new text needs only its entries in
  // the array; nothing has to be counted or changed here.
  platform::RegisterStringTable(kStrings);
  RegisterWizardStrings();
}
