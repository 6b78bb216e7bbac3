#include "console/ConsoleStrings.h"

#include "platform/strings/StringTable.h"

namespace console {
namespace {

constexpr std::uint32_t E = kEnglishOffset;

constexpr platform::StringTableEntry kStrings[] = {
    {IDS_ABOUT_MENU, "Inf&o KELMORAD Server"},
    {IDS_ABOUT_MENU + E, "Inf&o KELMORAD Server"},
    {IDS_SOCKETS_FAILED, "Fehler beim Initialisieren der Windows-Sockets."},
    {IDS_SOCKETS_FAILED + E, "Network sockets could not be initialised."},

    {IDS_TIP_CSV, "Importieren eines CSV-Benutzerw\xF6rterbuches"},
    {IDS_TIP_CSV + E, "Import a CSV-user dictionary"},
    {IDS_TIP_STAR, "Importieren eines KELMORAD 97/2000-Benutzerw\xF6rterbuches"},
    {IDS_TIP_STAR + E, "Import a KELMORAD 97/2000 user dictionary"},
    {IDS_TIP_USERDICT_YES, "Verwendung des Benutzerw\xF6rterbuches aktiviert"},
    {IDS_TIP_USERDICT_YES + E, "user dictionary enabled"},
    {IDS_TIP_USERDICT_NO, "Verwendung des Benutzerw\xF6rterbuches nicht aktiviert"},
    {IDS_TIP_USERDICT_NO + E, "user dictionary disabled"},
    {IDS_TIP_MACROS_YES, "Verwendung der Schnellsuche aktiviert"},
    {IDS_TIP_MACROS_YES + E, "Quick Search enabled"},
    {IDS_TIP_MACROS_NO, "Verwendung der Schnellsuche nicht aktiviert"},
    {IDS_TIP_MACROS_NO + E, "Quick Search disabled"},
    {IDS_TIP_LANGUAGE, "Wechseln der Sprache zu Englisch"},
    {IDS_TIP_LANGUAGE + E, "switch language to german"},
    {IDS_TIP_WEBSITE, "http://www.kelmorad.example/"},
    {IDS_TIP_WEBSITE + E, "http://www.kelmorad.example/"},
    {IDS_TIP_USERDATA, "\xC4nderung der Personendaten des Systemadministrators"},
    {IDS_TIP_USERDATA + E, "Change settings for system administartor"},
    {IDS_TIP_CLIENTDEPLOY, "Client-Installationsdatei erzeugen"},
    {IDS_TIP_CLIENTDEPLOY + E, "Create client setup"},
    {IDS_TIP_IPCONFIG, "\xC4nderung der aktuellen Verbindungseinstellungen"},
    {IDS_TIP_IPCONFIG + E, "Changes actual connection settings"},
    {IDS_TIP_CLIENTDEPLOY_TEXT, "Client-Installationsdatei erzeugen"},
    {IDS_TIP_CLIENTDEPLOY_TEXT + E, "Create client setup"},
    {IDS_TIP_UPDATE, "Im Internet nach Updates f\xFCr KELMORAD 2012 suchen"},
    {IDS_TIP_UPDATE + E, "Search internet for updates of KELMORAD 2012"},
    {IDS_TIP_2003, "Importieren eines KELMORAD 2003 Benutzerw\xF6rterbuches"},
    {IDS_TIP_2003 + E, "Import a KELMORAD 2003 user dictionary"},

    {IDS_CLIENTDEPLOY_BUTTON, "Client-Installationsdatei erzeugen"},
    {IDS_CLIENTDEPLOY_BUTTON + E, "Create client setup"},
    {IDS_UPDATE_BUTTON, "Update im Internet suchen"},
    {IDS_UPDATE_BUTTON + E, "Search update in internet"},
    {IDS_REPLACE_CHECK, "Sonderzeichen ersetzen (z.B. Umlaut a wird zu ae, scharfes s zu ss)"},
    {IDS_REPLACE_CHECK + E, "Replace special characters (i.e. german umlaut a replaced by ae)"},
    {IDS_REPLACE_NOTE,
     "Dadurch k\xF6nnen Probleme mit Doppelbyte-Zeichens\xE4tzen wie zB Japanisch, Chinesisch verhindert werden."},
    {IDS_REPLACE_NOTE + E, "Check if you have problems with doublebyte character set such as Japanese or Chinese."},

    {IDS_CONTACT_INTRO,
     "Bitte geben Sie nun die Daten Ihres Ansprechpartners f\xFCr Fragen Ihrer Benutzer ein. Diese Daten werden bei "
     "allen Fehlern angezeigt."},
    {IDS_CONTACT_INTRO + E,
     "Please enter the details of your system administrator. This data will be displayed, whenever an error "
     "occurs."},
    {IDS_CONTACT_NAME, "Name"},
    {IDS_CONTACT_NAME + E, "Name"},
    {IDS_CONTACT_EMAIL, "Email"},
    {IDS_CONTACT_EMAIL + E, "Mail"},
    {IDS_CONTACT_PHONE, "Telefon"},
    {IDS_CONTACT_PHONE + E, "Phone"},
    {IDS_CONTACT_APPLY, "\xDC" "bernehmen"},
    {IDS_CONTACT_APPLY + E, "Apply"},
    {IDS_CONTACT_CANCEL, "Abbrechen"},
    {IDS_CONTACT_CANCEL + E, "Cancel"},
    {IDS_CONTACT_WRITE_FAILED,
     "Die Daten des Systemadministrators konnten nicht gespeichert werden!\n\nBitte pr\xFC" "fen Sie Ihre Rechte "
     "auf die Einstellungen des Servers."},
    {IDS_CONTACT_WRITE_FAILED + E,
     "The system administrator's details could not be saved!\n\nPlease check your rights on the server's "
     "settings."},

    {IDS_CONNECTION_INTRO,
     "Bitte geben Sie nun die IP-Adresse und den gew\xFCnschten Port des Servers an, \xFC" "ber welchen sich die "
     "Clients zum Server verbinden k\xF6nnen."},
    {IDS_CONNECTION_INTRO + E, "Please enter the IP address and port of your server, to which the clients should connect"},
    {IDS_CONNECTION_ADDRESS, "IP-Adresse (z.B. 192.168.0.10 oder dictserver)"},
    {IDS_CONNECTION_ADDRESS + E, "IP-address (e.g. 192.168.0.10 or dictserver)"},
    {IDS_CONNECTION_PORT, "Port (am besten im Bereich von 46001 - 50000)"},
    {IDS_CONNECTION_PORT + E, "Port (choose one from 46001 - 50000)"},
    {IDS_CONNECTION_APPLY, "\xDC" "bernehmen"},
    {IDS_CONNECTION_APPLY + E, "Apply"},
    {IDS_CONNECTION_CANCEL, "Abbrechen"},
    {IDS_CONNECTION_CANCEL + E, "Cancel"},
    {IDS_CONNECTION_BAD_ADDRESS,
     "Die Adresse darf nur Buchstaben, Ziffern, Punkte, Bindestriche und Doppelpunkte enthalten, der Port nur "
     "Ziffern (1 bis 65535)."},
    {IDS_CONNECTION_BAD_ADDRESS + E,
     "The address may hold letters, digits, dots, hyphens and colons only, the port digits only (1 to 65535)."},

    {IDS_DEPLOY_CREATE, "Erzeugen"},
    {IDS_DEPLOY_CREATE + E, "Create"},
    {IDS_DEPLOY_CANCEL, "Abbrechen"},
    {IDS_DEPLOY_CANCEL + E, "Cancel"},
    {IDS_DEPLOY_FOLDER, "Installationsverzeichnis"},
    {IDS_DEPLOY_FOLDER + E, "Install folder"},
    {IDS_DEPLOY_WHERE, "Wohin soll der Client am Zielrechner installiert werden?"},
    {IDS_DEPLOY_WHERE + E, "Where shall the client be installed on the client machine?"},
    {IDS_DEPLOY_STANDARD, "/opt/Kelmorad2012"},
    {IDS_DEPLOY_STANDARD + E, "/opt/Kelmorad2012"},
    {IDS_DEPLOY_OWN, "Eigener Pfad:"},
    {IDS_DEPLOY_OWN + E, "Own path:"},
    {IDS_DEPLOY_TITLE, "Client-Installationsprogramm erzeugen"},
    {IDS_DEPLOY_TITLE + E, "Create client setup"},

    {IDS_CONNECTION_QUESTION,
     "Das \xC4ndern der Verbindungseinstellungen f\xFChrt zu einem Neustart der KELMORAD 2012 Serveranwendung, d.h. "
     "alle aktiven Clientverbindungen werden getrennt!\n\nWollen Sie wirklich die Verbindungseinstellungen "
     "\xE4ndern?"},
    {IDS_CONNECTION_QUESTION + E,
     "Changing the connection settings restarts the KELMORAD 2012 server, i.e. all active client connections are "
     "closed!\n\nDo you really want to change the connection settings?"},
    {IDS_CONNECTION_QUESTION_TITLE, "\xC4ndern der Verbindungseinstellungen"},
    {IDS_CONNECTION_QUESTION_TITLE + E, "Change connection settings"},
    {IDS_CONNECTION_WRITE_FAILED,
     "Die Verbindungseinstellungen konnten nicht fehlerfrei geschrieben werden! Bitte verwenden Sie eine Kopie von "
     "DictHost.xml oder installieren Sie den Server erneut!"},
    {IDS_CONNECTION_WRITE_FAILED + E,
     "Saving connection settings failed. Please use a backup copy of DictHost.xml or reinstall the server!"},
    {IDS_ERROR_TITLE, "Fehler"},
    {IDS_ERROR_TITLE + E, "Error"},
    {IDS_DEPLOY_FAILED,
     "Das Erzeugen des Client-Installationsprogrammes '%s' ist fehlgeschlagen!\n\nBitte \xFC" "berpr\xFC" "fen Sie, "
     "ob die Vorlage '%s' in Ihrem Serververzeichnis '%s' vorhanden ist und versuchen Sie es erneut. "},
    {IDS_DEPLOY_FAILED + E,
     "Creating the client setup '%s' failed!\n\nPlease check that the template '%s' is present in your server "
     "folder '%s' and try again. "},
    {IDS_DEPLOY_DONE,
     "Das Client-Installationsprogramm '%s' wurde im Verzeichnis '%s' erzeugt. Um das W\xF6rterbuch auf einem "
     "Client-Rechner zu installieren, gen\xFCgt es, dieses Programm dort einmal zu starten."},
    {IDS_DEPLOY_DONE + E,
     "The client setup '%s' has been created in the folder '%s'. To install the dictionary on a client machine, "
     "run this program there once."},
    {IDS_IMPORT_DONE, "Das Importieren wurde fehlerfrei durchgef\xFChrt!"},
    {IDS_IMPORT_DONE + E, "Words have been successfully imported"},
    {IDS_IMPORT_DONE_TITLE, "Importieren beendet"},
    {IDS_IMPORT_DONE_TITLE + E, "Import finished"},
    {IDS_WEBSETUP_FAILED, "Das Erzeugen der Schnellsuche ist fehlgeschlagen!"},
    {IDS_WEBSETUP_FAILED + E, "Creation of Quick Search failed!"},
    {IDS_WEBSETUP_DONE, "Die Schnellsuche wurde erfolgreich erzeugt!"},
    {IDS_WEBSETUP_DONE + E, "Quick Search has successfully been created!"},
    {IDS_NO_CONNECTION,
     "Die Verbindung zum Server konnte nicht aufgebaut werden!\n\nStellen Sie sicher, da\xDF auf diesem Rechner der "
     "KELMORAD Serverteil gestartet wurde und versuchen Sie es erneut."},
    {IDS_NO_CONNECTION + E,
     "Connection to server couldn't be established! \n\nPlease assure that KELMORAD server is running on this "
     "machine and try again."},
    {IDS_SUCCESS_TITLE, "Erfolgreich ausgef\xFChrt"},
    {IDS_SUCCESS_TITLE + E, "Success"},
    {IDS_IMPORT_FAILED, "Das Importieren ist fehlgeschlagen!"},
    {IDS_IMPORT_FAILED + E, "Import failed!"},
    {IDS_REPLACE_QUESTION,
     "Wollen Sie wirklich die Ersetzung von Sonderzeichen aktivieren?\n\nDadurch werden in allen Client Anwendungen "
     "keine Sonderzeichen mehr angezeigt. Sie sollten diese Einstellung nur vornehmen, wenn Sie Probleme mit "
     "Multibyte-Zeichens\xE4tzen haben und die Sonderzeichen nicht korrekt dargestellt werden."},
    {IDS_REPLACE_QUESTION + E,
     "Are you sure to enable the replacement of special characters?\n\nAll client applications will not show any "
     "special characters such as german umlauts. You should enable this settings only when these characters are "
     "not displayed properly."},
    {IDS_REPLACE_QUESTION_TITLE, "Ersetzung aktivieren?"},
    {IDS_REPLACE_QUESTION_TITLE + E, "Replace special characters?"},
    {IDS_NOTE_TITLE, "Hinweis"},
    {IDS_NOTE_TITLE + E, "Note"},
    {IDS_IMPORT_UNCONFIRMED,
     "Der Server hat das Importieren noch nicht best\xE4tigt; es kann noch andauern. Sobald der Server antwortet, "
     "wird das Ergebnis angezeigt."},
    {IDS_IMPORT_UNCONFIRMED + E,
     "The server has not confirmed the import yet; it may still be running. The result is shown as soon as the "
     "server answers."},
    {IDS_IMPORT_STILL_RUNNING,
     "Der Server arbeitet m\xF6glicherweise noch am letzten Import. Bitte warten Sie dessen Ergebnis ab, damit "
     "keine W\xF6rter doppelt importiert werden."},
    {IDS_IMPORT_STILL_RUNNING + E,
     "The server may still be working on the last import. Please wait for its result, so that no words are "
     "imported twice."},
    {IDS_WEBSETUP_UNCONFIRMED,
     "Der Server hat das Erzeugen der Schnellsuche noch nicht best\xE4tigt. Sobald der Server antwortet, wird das "
     "Ergebnis angezeigt."},
    {IDS_WEBSETUP_UNCONFIRMED + E,
     "The server has not confirmed the creation of Quick Search yet. The result is shown as soon as the server "
     "answers."},
    {IDS_SERVER_REFUSED, "Der Server konnte den Auftrag nicht ausf\xFChren."},
    {IDS_SERVER_REFUSED + E, "The server could not carry out the request."},
    {IDS_IMPORT_OUTCOME_UNKNOWN,
     "Die Verbindung zum Server wurde getrennt, bevor er das Importieren best\xE4tigt hat. Bitte pr\xFC" "fen Sie das "
     "Benutzerw\xF6rterbuch des Servers, bevor Sie dieselbe Datei erneut importieren."},
    {IDS_IMPORT_OUTCOME_UNKNOWN + E,
     "The connection to the server ended before it confirmed the import. Please check the server's user "
     "dictionary before you import the same file again."},

    {IDS_IPCHECK_WAIT,
     "Ihre TCP/IP Angaben werden \xFC" "berpr\xFC" "ft. Dies kann einige Zeit in Anspruch nehmen.\n\nBitte warten..."},
    {IDS_IPCHECK_WAIT + E, "Checking given IP and port! This could take some time.\n\nPlease wait..."},
    {IDS_IPCHECK_TITLE, "Ung\xFCltige IP-Adresse"},
    {IDS_IPCHECK_TITLE + E, "Invalid IP setting"},
    {IDS_IPCHECK_FAILED,
     "Die angegebene IP-Adresse ist ung\xFCltig!\n\nBitte stellen Sie sicher, da\xDF die angegebene Adresse richtig "
     "ist und die Verbindung zum angegebenen Port nicht von einer Firewall o.\xE4. verhindert wird."},
    {IDS_IPCHECK_FAILED + E,
     "The given IP address is invalid!\n\nPlease make sure that the address is right and that no firewall or the "
     "like blocks the connection to the given port."},
};

}  // namespace

void RegisterConsoleStrings() { platform::RegisterStringTable(kStrings); }

}  // namespace console
