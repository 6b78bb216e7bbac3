/*
 * Supplies the quick search's texts in German, English and French as one constant table and hands
 * it to the platform's string table. A text has one id per language: the plain id is German, and a
 * fixed offset leads to the other two. RegisterQuickSearchStrings has to run before the first text
 * is looked up, which InitQuickSearchProcess does at start-up. Code such as
 * CQuickSearchSettingsModel then asks for the plain id and gets the text of the current language.
 * Many entries are printf formats, so their placeholders are a contract with the code that fills
 * them in.
 */
#include "quicksearch/QuickSearchStrings.h"

#include "platform/strings/StringTable.h"

namespace quicksearch {
namespace {

// Offset from a text's German id to its English one. If IDS_LANGUAGE_GERMAN is 10170, as the
// settings model's header says, "Deutsch" is at 10170, "German" at 20170 and "Allemand" at 30170.
// Two plain ids must therefore never lie exactly 10000 or 20000 apart, or one text's translation
// would take the id of another text. A new text needs a row for each of the three languages, even
// where the wording is the same, as with "Alt" or the English texts repeated for French in the
// authentication dialog. IDS_ABOUTBOX has a German row only.
constexpr std::uint32_t EN = 10000;
// Offset to the French text. The rows of one id must keep the same placeholders in the same order,
// because the caller passes the same arguments whatever the language: IDS_HITS_FOUND takes two
// strings and then a number in all three. A translation that needs another word order has to be
// worded around this. As for the escapes below, "\xFC" "ber" is split because b and e are hex
// digits and would be read as part of the number, while "\xFCrzel" needs no split because r is not
// one. Each accented letter is a single byte, so UTF-8 text must not be pasted in.
constexpr std::uint32_t FR = 20000;

// Windows-1252 texts; a hex escape is closed by splitting the literal where a
// hex digit follows it.
constexpr platform::StringTableEntry kStrings[] = {
    {IDS_ABOUTBOX, "Inf&o \xFC" "ber KELMORAD Schnellsuche..."},

    {IDS_NO_SELECTED_TEXT,
     "Es konnte kein markierter Text gefunden werden!\n\nBitte markieren Sie den gew\xFCnschten Text und dr\xFC"
     "cken Sie erneut das Tastaturk\xFCrzel f\xFCr die KELMORAD Schnellsuche."},
    {IDS_NO_SELECTED_TEXT + EN,
     "Cannot get selected text!\n\nPlease select the text to translate and press the shortcut for KELMORAD Quick "
     "Search."},
    {IDS_NO_SELECTED_TEXT + FR,
     "Aucun texte s\xE9lectionn\xE9 n'a \xE9t\xE9 trouv\xE9 !\n\nVeuillez s\xE9lectionner le texte \xE0 traduire et "
     "appuyer de nouveau sur le raccourci clavier de KELMORAD Quick Search."},

    {IDS_REPLACE_FAILED, "Das \xDC" "bernehmen des Textes konnte nicht durchgef\xFChrt werden."},
    {IDS_REPLACE_FAILED + EN, "Replace of text failed."},
    {IDS_REPLACE_FAILED + FR, "Le remplacement du texte a \xE9" "chou\xE9."},

    {IDS_CONNECTION_FAILED,
     "Die Verbindung zum Server konnte nicht hergestellt werden. Fehler: %s, HTTP-Status: %d\n\nGehen Sie sicher, "
     "da\xDF der Pfad '%s' g\xFCltig ist, indem Sie versuchen, diesen \xFC" "ber Ihrem Browser anzuzeigen. M\xF6"
     "chten Sie dies automatisch ausf\xFChren?"},
    {IDS_CONNECTION_FAILED + EN,
     "Connection to server couldn't be established. Error: %s, HTTP-State: %d\n\nPlease assure that you can reach the "
     "address '%s'.Would you like to try this address in your default browser?"},
    {IDS_CONNECTION_FAILED + FR,
     "La connexion au serveur n'a pas pu \xEAtre \xE9tablie. Erreur : %s, \xE9tat HTTP : %d\n\nAssurez-vous que "
     "l'adresse '%s' est accessible. Voulez-vous ouvrir cette adresse dans votre navigateur ?"},

    {IDS_CONNECTION_FAILED_TITLE, "Verbindung fehlgeschlagen"},
    {IDS_CONNECTION_FAILED_TITLE + EN, "Connection failed"},
    {IDS_CONNECTION_FAILED_TITLE + FR, "\xC9" "chec de la connexion"},

    {IDS_NO_X11_DISPLAY,
     "Die KELMORAD Schnellsuche braucht eine X11-Anzeige f\xFCr ihre Tastaturk\xFCrzel und die Zwischenablage: %s"},
    {IDS_NO_X11_DISPLAY + EN, "KELMORAD Quick Search needs an X11 display for its shortcuts and the clipboard: %s"},
    {IDS_NO_X11_DISPLAY + FR,
     "KELMORAD Quick Search a besoin d'un affichage X11 pour ses raccourcis clavier et le presse-papiers : %s"},

    {IDS_DICTIONARY_UNREACHABLE, "Die Verbindung zum W\xF6rterbuch konnte nicht hergestellt werden. Fehler: %s"},
    {IDS_DICTIONARY_UNREACHABLE + EN, "Connection to the dictionary couldn't be established. Error: %s"},
    {IDS_DICTIONARY_UNREACHABLE + FR, "La connexion au dictionnaire n'a pas pu \xEAtre \xE9tablie. Erreur : %s"},

    {IDS_NO_XML_REPLY, "keine XML-Antwort"},
    {IDS_NO_XML_REPLY + EN, "no XML reply"},
    {IDS_NO_XML_REPLY + FR, "pas de r\xE9ponse XML"},
    {IDS_EMPTY_REPLY, "leere Antwort"},
    {IDS_EMPTY_REPLY + EN, "empty reply"},
    {IDS_EMPTY_REPLY + FR, "r\xE9ponse vide"},
    {IDS_HTTP_STATUS, "HTTP-Fehler %d"},
    {IDS_HTTP_STATUS + EN, "HTTP Error #%d"},
    {IDS_HTTP_STATUS + FR, "erreur HTTP %d"},
    {IDS_TRANSFER_TIMEOUT, "Zeit\xFC" "berschreitung: keine vollst\xE4ndige Antwort innerhalb von %d Sekunden"},
    {IDS_TRANSFER_TIMEOUT + EN, "time-out: no complete reply within %d seconds"},
    {IDS_TRANSFER_TIMEOUT + FR, "d\xE9lai d\xE9pass\xE9 : pas de r\xE9ponse compl\xE8te en %d secondes"},
    {IDS_NAME_NOT_RESOLVED, "der Servername ist unbekannt"},
    {IDS_NAME_NOT_RESOLVED + EN, "the server name cannot be resolved"},
    {IDS_NAME_NOT_RESOLVED + FR, "le nom du serveur est inconnu"},
    {IDS_CANNOT_CONNECT, "keine Verbindung zum Server m\xF6glich"},
    {IDS_CANNOT_CONNECT + EN, "cannot connect to the server"},
    {IDS_CANNOT_CONNECT + FR, "impossible de se connecter au serveur"},
    {IDS_CONNECTION_ABORTED, "die Verbindung wurde abgebrochen"},
    {IDS_CONNECTION_ABORTED + EN, "the connection was aborted"},
    {IDS_CONNECTION_ABORTED + FR, "la connexion a \xE9t\xE9 interrompue"},
    {IDS_CERTIFICATE_NOT_TRUSTED, "dem Zertifikat des Servers wird nicht vertraut"},
    {IDS_CERTIFICATE_NOT_TRUSTED + EN, "the server's certificate is not trusted"},
    {IDS_CERTIFICATE_NOT_TRUSTED + FR, "le certificat du serveur n'est pas approuv\xE9"},
    {IDS_INVALID_SERVER_RESPONSE, "ung\xFCltige Antwort des Servers"},
    {IDS_INVALID_SERVER_RESPONSE + EN, "invalid reply from the server"},
    {IDS_INVALID_SERVER_RESPONSE + FR, "r\xE9ponse du serveur non valide"},
    {IDS_TOO_MANY_REDIRECTS, "zu viele Weiterleitungen"},
    {IDS_TOO_MANY_REDIRECTS + EN, "too many redirections"},
    {IDS_TOO_MANY_REDIRECTS + FR, "trop de redirections"},
    {IDS_SECURE_CONNECTION_FAILED, "die sichere Verbindung ist fehlgeschlagen"},
    {IDS_SECURE_CONNECTION_FAILED + EN, "the secure connection failed"},
    {IDS_SECURE_CONNECTION_FAILED + FR, "la connexion s\xE9" "curis\xE9" "e a \xE9" "chou\xE9"},
    {IDS_INVALID_ADDRESS, "die Adresse ist ung\xFCltig"},
    {IDS_INVALID_ADDRESS + EN, "the address is invalid"},
    {IDS_INVALID_ADDRESS + FR, "l'adresse n'est pas valide"},
    {IDS_TRANSFER_FAILED, "\xDC" "bertragungsfehler %d"},
    {IDS_TRANSFER_FAILED + EN, "transfer error %d"},
    {IDS_TRANSFER_FAILED + FR, "erreur de transfert %d"},
    {IDS_REPLY_TOO_LARGE, "die Antwort des Servers ist zu gro\xDF (mehr als %d MB)"},
    {IDS_REPLY_TOO_LARGE + EN, "the server's reply is too large (more than %d MB)"},
    {IDS_REPLY_TOO_LARGE + FR, "la r\xE9ponse du serveur est trop volumineuse (plus de %d Mo)"},

    {IDS_MODE_DICTIONARY, "Lexikon"},
    {IDS_MODE_DICTIONARY + EN, "Dictionary"},
    {IDS_MODE_DICTIONARY + FR, "Lexique"},
    {IDS_MODE_EXTENDED, "Erweitert"},
    {IDS_MODE_EXTENDED + EN, "Extended"},
    {IDS_MODE_EXTENDED + FR, "Avanc\xE9" "e"},
    {IDS_MODE_MULTIWORD, "Mehrwort"},
    {IDS_MODE_MULTIWORD + EN, "Multiword"},
    {IDS_MODE_MULTIWORD + FR, "Multiple"},

    {IDS_HITS, "Treffer"},
    {IDS_HITS + EN, "Results"},
    {IDS_HITS + FR, "R\xE9sultats"},
    {IDS_TRANSLATIONS, "\xDC" "bersetzungen"},
    {IDS_TRANSLATIONS + EN, "Translations"},
    {IDS_TRANSLATIONS + FR, "Traductions"},
    {IDS_HITS_FOUND, "Die %s-Suche nach '%s' erzielte %d Treffer"},
    {IDS_HITS_FOUND + EN, "%s search for '%s' returned %d hits"},
    {IDS_HITS_FOUND + FR, "La recherche %s de '%s' a donn\xE9 %d r\xE9sultats"},

    {IDS_LANGUAGE_GERMAN, "Deutsch"},
    {IDS_LANGUAGE_GERMAN + EN, "German"},
    {IDS_LANGUAGE_GERMAN + FR, "Allemand"},
    {IDS_LANGUAGE_ENGLISH, "Englisch"},
    {IDS_LANGUAGE_ENGLISH + EN, "English"},
    {IDS_LANGUAGE_ENGLISH + FR, "Anglais"},
    {IDS_LANGUAGE_FRENCH, "Franz\xF6sisch"},
    {IDS_LANGUAGE_FRENCH + EN, "French"},
    {IDS_LANGUAGE_FRENCH + FR, "Fran\xE7" "ais"},

    {IDS_TRANSLATION_DIRECTION, "\xDC" "bersetzung %s -> %s"},
    {IDS_TRANSLATION_DIRECTION + EN, "Translation %s -> %s"},
    {IDS_TRANSLATION_DIRECTION + FR, "Traduire %s -> %s"},
    {IDS_HOTKEY_INSTRUCTION,
     "Bitte dr\xFC" "cken Sie die gew\xFCnschte Tastenkombination und klicken Sie auf \xDC" "bernehmen."},
    {IDS_HOTKEY_INSTRUCTION + EN, "Please press your desired key combination and click Apply to use it."},
    {IDS_HOTKEY_INSTRUCTION + FR,
     "Veuillez appuyer sur la combinaison de touches souhait\xE9" "e et cliquer sur Appliquer."},
    {IDS_KEY_CTRL, "Strg"},
    {IDS_KEY_CTRL + EN, "Ctrl"},
    {IDS_KEY_CTRL + FR, "Ctrl"},
    {IDS_KEY_SHIFT, "Umschalt"},
    {IDS_KEY_SHIFT + EN, "Shift"},
    {IDS_KEY_SHIFT + FR, "Shift"},
    {IDS_KEY_ALT, "Alt"},
    {IDS_KEY_ALT + EN, "Alt"},
    {IDS_KEY_ALT + FR, "Alt"},

    {IDS_TITLE, "KELMORAD Schnellsuche"},
    {IDS_TITLE + EN, "KELMORAD Quick Search"},
    {IDS_TITLE + FR, "KELMORAD Quick Search"},
    {IDS_SETTINGS_TITLE, "KELMORAD Schnellsuche - Systemeinstellungen"},
    {IDS_SETTINGS_TITLE + EN, "KELMORAD Quick Search - System management"},
    {IDS_SETTINGS_TITLE + FR, "KELMORAD Quick Search - Param\xE8tres syst\xE8me"},
    {IDS_CURRENT_LANGUAGE, "Aktuelle Benutzersprache"},
    {IDS_CURRENT_LANGUAGE + EN, "Current user language"},
    {IDS_CURRENT_LANGUAGE + FR, "Langue utilisateur actuelle"},
    {IDS_HOTKEYS, "Tastaturk\xFCrzel"},
    {IDS_HOTKEYS + EN, "Keyboard shortcuts"},
    {IDS_HOTKEYS + FR, "Raccourci clavier"},

    // The authentication dialog has two languages: French shows the English texts.
    {IDS_AUTH_PROMPT,
     "Bitte geben Sie Benutzername und Passwort f\xFCr die Intranetversion von KELMORAD 2006 ein. Bei Problemen "
     "wenden Sie Sich bitte an:"},
    {IDS_AUTH_PROMPT + EN,
     "Please enter username and password for KELMORAD 2006 intranet version. If you have problems, please contact:"},
    {IDS_AUTH_PROMPT + FR,
     "Please enter username and password for KELMORAD 2006 intranet version. If you have problems, please contact:"},
    {IDS_AUTH_USERNAME, "Benutzername:"},
    {IDS_AUTH_USERNAME + EN, "Username:"},
    {IDS_AUTH_USERNAME + FR, "Username:"},
    {IDS_AUTH_PASSWORD, "Passwort:"},
    {IDS_AUTH_PASSWORD + EN, "Password:"},
    {IDS_AUTH_PASSWORD + FR, "Password:"},
    {IDS_AUTH_TITLE, "Authentifizierung notwendig"},
    {IDS_AUTH_TITLE + EN, "Authentication needed"},
    {IDS_AUTH_TITLE + FR, "Authentication needed"},

    {IDS_HOTKEY_FAILED, "Das Registrieren des Tastaturk\xFCrzels ist fehlgeschlagen, Fehler:%s"},
    {IDS_HOTKEY_FAILED + EN, "Registration of keyboard shortcut failed, error: %s"},
    {IDS_HOTKEY_FAILED + FR, "L'enregistrement du raccourci clavier a \xE9" "chou\xE9, erreur : %s"},
    // The German frame has no blank after "Fehler:": its reasons bring one.
    {IDS_HOTKEY_TAKEN, " die Tastenkombination %s wird schon von einem anderen Programm verwendet."},
    {IDS_HOTKEY_TAKEN + EN, "the key combination %s is already in use by another program."},
    {IDS_HOTKEY_TAKEN + FR, "la combinaison de touches %s est d\xE9j\xE0 utilis\xE9" "e par un autre programme."},
    {IDS_HOTKEY_NO_KEY, " die Tastatur hat keine Taste f\xFCr %s."},
    {IDS_HOTKEY_NO_KEY + EN, "the keyboard has no key for %s."},
    {IDS_HOTKEY_NO_KEY + FR, "le clavier n'a pas de touche pour %s."},
    {IDS_HOTKEY_NO_DISPLAY, " keine Verbindung zur X11-Anzeige."},
    {IDS_HOTKEY_NO_DISPLAY + EN, "there is no connection to the X11 display."},
    {IDS_HOTKEY_NO_DISPLAY + FR, "pas de connexion \xE0 l'affichage X11."},
    {IDS_HOTKEY_REFUSED, " die X11-Anzeige hat die Tastenkombination %s abgelehnt."},
    {IDS_HOTKEY_REFUSED + EN, "the X11 display refused the key combination %s."},
    {IDS_HOTKEY_REFUSED + FR, "l'affichage X11 a refus\xE9 la combinaison de touches %s."},
};

}  // namespace

// Hands over the whole table, all three languages at once, so a later change of language needs no
// new registration. The table is a namespace-scope constant and lives as long as the program, so
// its entries and literals stay valid however long they are used. Its size comes from the rows
// themselves: a new text needs only its id and its rows, and nothing here changes.
// InitQuickSearchProcess calls this once per start; a program or test that skips that function has
// to call it before it asks for any of these texts.
void RegisterQuickSearchStrings() {
  // Tests clear the process's table between cases, so register every time.
  platform::RegisterStringTable(kStrings);
}

}  // namespace quicksearch
