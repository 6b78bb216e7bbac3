/*
 * Holds the console's texts in German and English in one table and looks them up by id and
 * language. A German text stands under its plain id, its English partner under the same id plus
 * kEnglishOffset, so callers name one id and pass the language apart. RegisterConsoleStrings hands
 * the table to the platform's string tables, and ConsoleText reads through the platform's lookup,
 * so registration has to come before the first text is asked for. A text that is not found in
 * English falls back to the German one.
 */
#include "console/ConsoleStrings.h"

#include "platform/strings/StringTable.h"

namespace console {
namespace {

// A short name for the offset keeps the English keys readable in the table. It lies in the unnamed
// namespace, so the one-letter name does not reach other source files. It must stay equal to the
// offset that ConsoleText adds, which is why it is taken from kEnglishOffset and not written as a
// number.
constexpr std::uint32_t E = kEnglishOffset;

// Each id comes as a pair, German first and then English with + E; a new text needs both entries,
// or English users see the German one. Umlauts are single bytes written as hex escapes, and such
// an escape swallows every hex digit after it. A literal is therefore split where the next letter
// is one of a to f: "\xDC" "bernehmen" unsplit would read DCbe as one number, while "\xC4nderung"
// needs no split. Both texts of a pair hold the same placeholders in the same order, so one
// argument list can serve either language; keep this when translating.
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

    {IDS_DEPLOY_INTRO,
     "Das Client-Installationsprogramm richtet KELMORAD 2012 auf einem Client-Rechner ein und verbindet ihn mit "
     "diesem Server."},
    {IDS_DEPLOY_INTRO + E,
     "The client setup installs KELMORAD 2012 on a client machine and connects it to this server."},
    {IDS_DEPLOY_GROUP, "Verbindungseinstellungen"},
    {IDS_DEPLOY_GROUP + E, "Connection settings"},
    {IDS_DEPLOY_NOTE, "Diese Verbindungsdaten entsprechen der derzeitigen Serverkonfiguration."},
    {IDS_DEPLOY_NOTE + E, "These settings are your current configuration."},
    {IDS_DEPLOY_SERVER, "Server:"},
    {IDS_DEPLOY_SERVER + E, "Server:"},
    {IDS_DEPLOY_PORT, "Port:"},
    {IDS_DEPLOY_PORT + E, "Port:"},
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
    {IDS_REPLACE_WRITE_FAILED,
     "Die Einstellung zur Ersetzung von Sonderzeichen konnte nicht gespeichert werden; sie bleibt, wie sie war."
     "\n\nBitte pr\xFC" "fen Sie Ihre Rechte auf die Einstellungen dieses Rechners."},
    {IDS_REPLACE_WRITE_FAILED + E,
     "The setting for the replacement of special characters could not be saved; it stays as it was.\n\nPlease "
     "check your rights on this machine's settings."},
    {IDS_WEBSETUP_NO_REASON,
     "Der Server hat keinen Grund genannt; sein Protokoll (Systemprotokoll, Kennung \"Kelmorad\") kann mehr "
     "dar\xFC" "ber sagen."},
    {IDS_WEBSETUP_NO_REASON + E,
     "The server gave no reason; its log (the system log, ident \"Kelmorad\") may tell more."},
    {IDS_WEBOFFICE_BAD_ADDRESS,
     "Die Adresse \"%s\" kann nicht in die Schnellsuche geschrieben werden: %s.\n\nBitte geben Sie die "
     "vollst\xE4ndige Adresse der Intranet-Seiten an, zum Beispiel http://intranet01/Kelmorad2012."},
    {IDS_WEBOFFICE_BAD_ADDRESS + E,
     "The address \"%s\" cannot be written into Quick Search: %s.\n\nPlease enter the full address of the "
     "intranet pages, for example http://intranet01/Kelmorad2012."},
    {IDS_WEBOFFICE_NO_HOST, "sie nennt keinen g\xFCltigen Rechner (mit Port von 1 bis 65535, wenn einer folgt)"},
    {IDS_WEBOFFICE_NO_HOST + E, "it names no valid host (with a port from 1 to 65535 when one follows)"},
    {IDS_WEBOFFICE_BAD_CHARACTER, "sie enth\xE4lt das Zeichen %s, das hier nicht stehen darf"},
    {IDS_WEBOFFICE_BAD_CHARACTER + E, "it holds the character %s, which an address may not hold here"},
    {IDS_WEBOFFICE_TOO_LONG, "sie ist l\xE4nger als %d Zeichen"},
    {IDS_WEBOFFICE_TOO_LONG + E, "it is longer than %d characters"},
    {IDS_WEBOFFICE_BLANK, "\" \" (Leerzeichen)"},
    {IDS_WEBOFFICE_BLANK + E, "\" \" (a blank)"},
    {IDS_LOGIN_TOKEN_MISSING,
     "Der KELMORAD Server l\xE4uft (Port %d), aber sein Verwaltungsschl\xFCssel %s fehlt.\n\nDer Server schreibt "
     "diese Datei bei jedem Start und nimmt ohne sie keine Anmeldung der Verwaltung an. Bitte starten Sie den "
     "Server neu (den Dienst KelmoradService2012) und sehen Sie im Systemprotokoll (Kennung \"Kelmorad\") nach, "
     "wenn die Datei danach noch fehlt."},
    {IDS_LOGIN_TOKEN_MISSING + E,
     "The KELMORAD server is running (port %d), but its administration token %s is missing.\n\nThe server writes "
     "this file at every start and accepts no administrator login without it. Please restart the server (the "
     "service KelmoradService2012) and look into the system log (ident \"Kelmorad\") if the file is still "
     "missing afterwards."},
    {IDS_LOGIN_TOKEN_UNREADABLE,
     "Der KELMORAD Server l\xE4uft (Port %d), aber diese Konsole darf seinen Verwaltungsschl\xFCssel %s nicht "
     "lesen (%s).\n\nNur root und die Mitglieder der Gruppe \"kelmorad\" d\xFCrfen den Server verwalten. Bitte "
     "starten Sie die Konsole als root, oder lassen Sie Ihr Benutzerkonto in die Gruppe aufnehmen (als root: "
     "usermod -aG kelmorad %s) und melden Sie sich neu an."},
    {IDS_LOGIN_TOKEN_UNREADABLE + E,
     "The KELMORAD server is running (port %d), but this console may not read its administration token %s "
     "(%s).\n\nOnly root and the members of the group \"kelmorad\" may administer the server. Please start the "
     "console as root, or have your account added to the group (as root: usermod -aG kelmorad %s) and log in "
     "again."},
    {IDS_LOGIN_TOKEN_INVALID,
     "Der KELMORAD Server l\xE4uft (Port %d), aber sein Verwaltungsschl\xFCssel %s ist unbrauchbar.\n\nBitte "
     "starten Sie den Server neu (den Dienst KelmoradService2012); er schreibt bei jedem Start einen neuen."},
    {IDS_LOGIN_TOKEN_INVALID + E,
     "The KELMORAD server is running (port %d), but its administration token %s is unusable.\n\nPlease restart "
     "the server (the service KelmoradService2012); it writes a new one at every start."},
    {IDS_LOGIN_TOKEN_REFUSED,
     "Der KELMORAD Server auf Port %d hat den Verwaltungsschl\xFCssel %s nicht angenommen.\n\nDer Schl\xFCssel "
     "geh\xF6rt zu einem anderen Lauf des Servers oder zu einem anderen Server: Vielleicht wurde der Server eben "
     "neu gestartet, oder ein anderes Programm belegt den Port. Bitte versuchen Sie es erneut; bleibt der Fehler, "
     "starten Sie den Server neu (den Dienst KelmoradService2012)."},
    {IDS_LOGIN_TOKEN_REFUSED + E,
     "The KELMORAD server on port %d did not accept the administration token %s.\n\nThe token belongs to "
     "another run of the server or to another server: perhaps the server has just been restarted, or another "
     "program holds the port. Please try again; if the error stays, restart the server (the service "
     "KelmoradService2012)."},
    {IDS_SERVER_ERRORS_DROPPED,
     "%llu weitere Fehlermeldungen des Servers wurden nicht angezeigt, weil zu viele auf einmal kamen."},
    {IDS_SERVER_ERRORS_DROPPED + E, "%llu more error messages of the server were not shown: too many came at once."},

    {IDS_CONNECTING_TITLE, "Verbindungsaufbau zum Server - Connecting to server"},
    {IDS_CONNECTING_TITLE + E, "Verbindungsaufbau zum Server - Connecting to server"},
    {IDS_CONNECTING_WAIT, "Bitte warten - please wait"},
    {IDS_CONNECTING_WAIT + E, "Bitte warten - please wait"},
    {IDS_CONTACT_TITLE, "Benutzerdaten des Systemadministators"},
    {IDS_CONTACT_TITLE + E, "System administrator's details"},
    {IDS_CONNECTION_TITLE, "Verbindungsdaten des Servers festlegen"},
    {IDS_CONNECTION_TITLE + E, "Set the server's connection data"},

    {IDS_ERRDLG_TITLE, "Fehler"},
    {IDS_ERRDLG_TITLE + E, "Error"},
    {IDS_ERRDLG_CONTACT, "Bei weiteren Fragen kontaktieren Sie bitte Ihren Systemadministrator"},
    {IDS_ERRDLG_CONTACT + E, "For further questions please contact your system administrator:"},
    {IDS_ERRDLG_UPDATE_NOTE, "M\xF6glicherweise ist dieser Fehler in einer neueren Version von KELMORAD 2012 behoben."},
    {IDS_ERRDLG_UPDATE_NOTE + E, "This error may be fixed in a newer version of KELMORAD 2012."},
    {IDS_ERRDLG_UPDATE_HINT, "\"Update suchen\" sucht im Internet nach einem verf\xFCgbaren Update."},
    {IDS_ERRDLG_UPDATE_HINT + E, "\"Search Update\" looks for an available update in the internet."},
    {IDS_ERRDLG_UPDATE_BUTTON, "Update suchen"},
    {IDS_ERRDLG_UPDATE_BUTTON + E, "Search Update"},
    {IDS_ERRDLG_OK, "OK"},
    {IDS_ERRDLG_OK + E, "OK"},
    {IDS_ERRDLG_NAME, "Name:"},
    {IDS_ERRDLG_NAME + E, "Name:"},
    {IDS_ERRDLG_PHONE, "Telefon:"},
    {IDS_ERRDLG_PHONE + E, "Phone:"},
    {IDS_ERRDLG_EMAIL, "E-Mail:"},
    {IDS_ERRDLG_EMAIL + E, "Mail:"},

    {IDS_WEBOFFICE_TITLE, "Installationsprogramm f\xFCr Office Integration erzeugen"},
    {IDS_WEBOFFICE_TITLE + E, "Create the Office integration setup"},
    {IDS_WEBOFFICE_GROUP, "Verbindungseinstellungen"},
    {IDS_WEBOFFICE_GROUP + E, "Connection settings"},
    {IDS_WEBOFFICE_NOTE, "Diese Verbindungdaten entsprechen der derzeitigen\nServerkonfiguration"},
    {IDS_WEBOFFICE_NOTE + E, "These settings are your current configuration."},
    {IDS_WEBOFFICE_SERVER, "Server:"},
    {IDS_WEBOFFICE_SERVER + E, "Server:"},
    {IDS_WEBOFFICE_HINT,
     "Bitte \xE4ndern Sie diese Einstellung nur, wenn Sie das KELMORAD 2012 Web unter einer anderen Adresse im "
     "Intranet ver\xF6" "ffentlicht haben."},
    {IDS_WEBOFFICE_HINT + E,
     "Please do not change these settings unless you have published the KELMORAD 2012 web in your intranet using a "
     "diffferent path."},
    {IDS_WEBOFFICE_CREATE, "Erzeugen"},
    {IDS_WEBOFFICE_CREATE + E, "Create"},
    {IDS_WEBOFFICE_CANCEL, "Abbrechen"},
    {IDS_WEBOFFICE_CANCEL + E, "Cancel"},
    {IDS_WEBOFFICE_USER_GROUP, "Benutzer"},
    {IDS_WEBOFFICE_USER_GROUP + E, "User"},
    {IDS_WEBOFFICE_USER_TEXT, "Bitte legen Sie fest, f\xFCr welchen Benutzer Sie die Office-Integration erzeugen m\xF6"
     "chten:"},
    {IDS_WEBOFFICE_USER_TEXT + E, "Please choose the user you are creating the setup for."},

    {IDS_IMPORT2003_TITLE, "KELMORAD 2003 Benutzerw\xF6rterbuch importieren"},
    {IDS_IMPORT2003_TITLE + E, "Import a KELMORAD 2003 user dictionary"},
    {IDS_IMPORTCSV_TITLE, "CSV-Benutzerw\xF6rterbuch importieren"},
    {IDS_IMPORTCSV_TITLE + E, "Import a CSV user dictionary"},
    {IDS_IMPORT2000_TITLE, "KELMORAD 97/2000 Benutzerw\xF6rterbuch importieren"},
    {IDS_IMPORT2000_TITLE + E, "Import a KELMORAD 97/2000 user dictionary"},
    {IDS_IMPORT_FILE, "Datei:"},
    {IDS_IMPORT_FILE + E, "File:"},
    {IDS_IMPORT_BROWSE, "Durchsuchen"},
    {IDS_IMPORT_BROWSE + E, "Browse"},
    {IDS_IMPORT_OK, "Importieren"},
    {IDS_IMPORT_OK + E, "Import"},
    {IDS_IMPORT_CANCEL, "Abbrechen"},
    {IDS_IMPORT_CANCEL + E, "Cancel"},
    {IDS_IMPORT2003_HINT,
     "W\xE4hlen Sie das Benutzerw\xF6rterbuch einer KELMORAD 2003 bis 2012 Installation (userdeen.txt). Die "
     "W\xF6rter werden in das Benutzerw\xF6rterbuch des Servers \xFC" "bernommen."},
    {IDS_IMPORT2003_HINT + E,
     "Choose the user dictionary of a KELMORAD 2003 to 2012 installation (userdeen.txt). Its words are added to the "
     "server's user dictionary."},
    {IDS_IMPORTCSV_HINT,
     "Jede Zeile der Datei enth\xE4lt einen Eintrag im Format:\n<Wort Deutsch>;<Kategorie Deutsch>;<Wort "
     "Englisch>;<Kategorie Englisch>;"},
    {IDS_IMPORTCSV_HINT + E,
     "Each line of the file holds one entry in the format:\n<word german>;<category german>;<word english>;"
     "<category english>;"},
    {IDS_IMPORTCSV_EXAMPLE, "Beispiele:\nKupplung;;hitch;;\nKupplung;Eisenbahn;coupling;railroad;"},
    {IDS_IMPORTCSV_EXAMPLE + E, "Examples:\nKupplung;;hitch;;\nKupplung;Eisenbahn;coupling;railroad;"},
    {IDS_IMPORT2000_HINT,
     "W\xE4hlen Sie das Benutzerw\xF6rterbuch einer KELMORAD 97 oder 2000 Installation. Die W\xF6rter werden in "
     "das Benutzerw\xF6rterbuch des Servers \xFC" "bernommen."},
    {IDS_IMPORT2000_HINT + E,
     "Choose the user dictionary of a KELMORAD 97 or 2000 installation. Its words are added to the server's user "
     "dictionary."},
    {IDS_IMPORT_ALL_FILES, "Alle Dateien"},
    {IDS_IMPORT_ALL_FILES + E, "All files"},

    {IDS_CONFIRM_TITLE, "Importieren best\xE4tigen"},
    {IDS_CONFIRM_TITLE + E, "Confirm import"},
    {IDS_CONFIRM_QUESTION, "Sollen diese Eintr\xE4ge importiert werden?"},
    {IDS_CONFIRM_QUESTION + E, "Do you want to import these entries?"},
    {IDS_CONFIRM_WORD, "Deutsches Wort"},
    {IDS_CONFIRM_WORD + E, "German word"},
    {IDS_CONFIRM_CAT, "Deutsche Kategorie"},
    {IDS_CONFIRM_CAT + E, "German category"},
    {IDS_CONFIRM_WORD2, "Englisches Wort"},
    {IDS_CONFIRM_WORD2 + E, "English word"},
    {IDS_CONFIRM_CAT2, "Englische Kategorie"},
    {IDS_CONFIRM_CAT2 + E, "English category"},
    {IDS_CONFIRM_YES, "Ja"},
    {IDS_CONFIRM_YES + E, "Yes"},
    {IDS_CONFIRM_NO, "Nein"},
    {IDS_CONFIRM_NO + E, "No"},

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

// Call this once at startup, before the first dialog or message asks for a text. The table is a
// constant with static storage, so it exists for the whole run of the program and stays valid for
// a registry that refers to it instead of copying it. A new entry in kStrings is covered without a
// change here, because the whole array is passed.
void RegisterConsoleStrings() { platform::RegisterStringTable(kStrings); }

// Returns the text of `id`, which has to be the plain German id: a caller that adds the offset
// itself would have it added twice for English. Just the exact value "DE" selects German; "EN", an
// empty string and even "de" all lead to the English entry first. For IDS_DEPLOY_CREATE, "DE"
// gives "Erzeugen" and "EN" gives "Create". Placeholders such as %s come back unfilled, so filling
// them is left to the caller.
std::string ConsoleText(std::uint32_t id, std::string_view language) {
  // Starts out empty on purpose: for German the next line is skipped, and the emptiness is what
  // leads to the lookup of the plain id.
  std::string text;
  // The sum must not meet another text's plain id, or English users would get an unrelated text.
  // New ids therefore have to keep clear of the range that the offset opens.
  if (language != "DE") text = platform::LoadString(id + kEnglishOffset);
  // Serves two cases with one lookup: German was asked for, or the English lookup gave nothing. An
  // English entry that is deliberately left blank cannot be told from a missing one, so it shows
  // the German text too. If this lookup is empty as well, the caller gets an empty string and no
  // error.
  if (text.empty()) text = platform::LoadString(id);
  return text;
}

}  // namespace console
