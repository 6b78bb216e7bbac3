/*
 * Keeps the client's German and English texts in one constant table and feeds them to the
 * process-wide string table, from which they are read back by id and language.
 * RegisterClientStrings turns each row into three entries, and ClientText leaves the choice among
 * them to CLanguageSupport. Registration therefore has to come before the first lookup of a client
 * text. Nothing is cached here, so a change of language needs no new registration, only new calls
 * of ClientText.
 */
#include "client/ClientStrings.h"

#include <vector>

#include "foundation/LanguageSupport.h"
#include "platform/strings/StringTable.h"

namespace client {

namespace {

// One row of the table. Both texts are Windows-1252 string literals, which live as long as the
// program, so nobody has to free them. Where a text has placeholders, both languages carry the
// same ones in the same order, so that one argument list fits either: IDS_STATUS_EXTENDED takes
// two strings and then a number in German and in English. Keep this when changing a text, since a
// formatter that meets a different placeholder would misread its arguments.
struct Text {
  // The German id, which is also the base of the other two. The ids in use run from 10000 to
  // 10350, so the three ranges stay apart; a new id of 20206 would collide with the English text
  // of 10206.
  std::uint32_t id;
  const char* german;
  const char* english;
};

// Umlauts as Windows-1252 escapes; a letter that could continue an escape
// starts a new literal.
constexpr Text kTexts[] = {
    {IDS_TIP_STATUS, "Aktueller Status", "Current state"},
    {IDS_TIP_SEARCHFIELD, "Suchfeld", "Search field"},
    {IDS_TIP_PREVPAGE, "Vorige Seite anzeigen", "Display previous page"},
    {IDS_TIP_NEXTPAGE, "N\xE4" "chste Seite anzeigen", "Display next page"},
    {IDS_MAKER_ADDRESS, "https://www.dravelmonsen.example/", "https://www.dravelmonsen.example/"},
    {IDS_PRODUCT_ADDRESS, "https://www.dravelmonsen.example/kelmorad/", "https://www.dravelmonsen.example/kelmorad/"},
    {IDS_TIP_TAB_DEEN_EN, "Wechseln der \xDC" "bersetzungsrichting in Deutsch-Englisch",
     "Change dictionary direction into German-English"},
    {IDS_TIP_TAB_DEEN_DE, "Wechseln der \xDC" "bersetzungsrichting in Deutsch-Englisch",
     "Change dictionary direction into German-English"},
    {IDS_TIP_TAB_ENDE_DE, "Wechseln der \xDC" "bersetzungsrichting in Englisch-Deutsch",
     "Change dictionary direction into English-German"},
    {IDS_TIP_TAB_ENDE_EN, "Wechseln der \xDC" "bersetzungsrichting in Englisch-Deutsch",
     "Change dictionary direction into English-German"},
    {IDS_TIP_LEXICON, "Auf Lexikonsuche umschalten", "Change to lexicon search"},
    {IDS_TIP_EXTENDED, "Auf erweiterte Suche umschalten", "Change to extended search"},
    {IDS_TIP_MULTIWORD, "Auf Mehrwortsuche umschalten", "Change to multiword search"},
    {IDS_TIP_HISTORY_BACK, "Vorherige Suche", "Previous search"},
    {IDS_TIP_HISTORY_FORWARD, "N\xE4" "chste Suche", "Next search"},
    {IDS_TIP_SEARCH_DE, "Suchen", "Search"},
    {IDS_TIP_SEARCH_EN, "Suchen", "Search"},
    {IDS_TIP_SETTINGS, "Einstellungen (Strg+M)", "Settings (Ctrl+M)"},
    {IDS_TIP_USERDIC, "Benutzerw\xF6rterbuch bearbeiten (Strg+U)", "Edit user dictionary (Ctrl+U)"},
    {IDS_TIP_HELP, "Hilfe anzeigen (F1, Strg+H)", "Display help (F1, Ctrl+H)"},
    {IDS_TIP_SWITCHVIEW, "Anzeigemodus umschalten (Strg+D)", "Change display mode (Ctrl+D)"},
    {IDS_MAKER_ADDRESS_2, "https://www.dravelmonsen.example/", "https://www.dravelmonsen.example/"},
    {IDS_CONNECTION_LOST, "Die Verbindung zum Server wurde unterbrochen!", "Connection to server lost!"},
    {IDS_NO_ANSWER, "Der Server hat nicht rechtzeitig geantwortet.", "The server did not answer in time."},
    {IDS_MODE_LEXICON, "Lexikon", "Lexicon"},
    {IDS_MODE_EXTENDED, "Erweitert", "Extended"},
    {IDS_MODE_MULTIWORD, "Mehrwort", "Multiword"},
    {IDS_NO_RESULTS, "Keine Ergebnisse", "No results"},
    {IDS_CLIENT_REJECTED, "Die Verwendung der Clientapplikation wurde vom Server verboten.",
     "Use of client application rejected by server."},
    {IDS_SERVER_MESSAGE, "Meldung vom Server", "Message from server"},
    {IDS_INIT_FAILED,
     "Das Verbindungsobjekt konnte nicht korrekt initialisiert werden.\n\nBitte starten Sie den Computer neu und "
     "versuchen Sie es erneut.",
     "Initialization of connection object failed!\n\nPlease reboot your computer and try again!"},
    {IDS_ERROR_TITLE, "Fehler", "Error"},
    {IDS_NEW_VERSION_TITLE, "Neue Version verf\xFC" "gbar!", "New version available!"},
    {IDS_NEW_VERSION,
     "Sie arbeiten mit einer \xE4lteren Version des KELMORAD W\xF6rterbuches.\n\nM\xF6" "chten Sie Informationen "
     "\xFC" "ber die aktuelle Version abrufen?",
     "You are using an old version of KELMORAD dictionary.\n\nWould you like to get information on the current "
     "version?"},
    {IDS_IMPORT_DONE, "Das Importieren wurde fehlerfrei durchgef\xFChrt!", "Words have been successfully imported"},
    {IDS_IMPORT_TITLE, "Importieren beendet", "Import finished"},
    {IDS_STATUS_EXTENDED, "Erweiterte Suche nach '%s', ab '%s', %d Ergebnis(se)",
     "Extended search for '%s', from '%s', %d result(s) found"},
    {IDS_STATUS_EXTENDED_MORE, "Erweiterte Suche nach '%s', ab '%s', mehr als %d Ergebnisse",
     "Extended search for '%s', from '%s', more than %d results found"},
    {IDS_STATUS_LEXICON_START, "Lexikon-Suche, am Anfang des W\xF6rterbuchs",
     "Dictionary search, at beginning of dictionary"},
    {IDS_STATUS_LEXICON_FROM, "Lexikon-Suche, ab '%s'", "Dictionary search, starting at '%s'"},
    {IDS_STATUS_MULTIWORD, "Mehrwort-Suche nach '%s'", "Multiword search for '%s'"},
    {IDS_MENU_COPY, "Kopieren (Strg+C)", "Copy (Ctrl+C)"},
    {IDS_HELP_MISSING, "Die Hilfeseiten sind nicht installiert.\n\nDie Datei %s fehlt.",
     "The help pages are not installed.\n\nThe file %s is missing."},
    {IDS_HELP_TITLE, "Hilfe", "Help"},
    {IDS_KEY_UNREADABLE,
     "Die W\xF6rterb\xFC" "cher k\xF6nnen nicht entschl\xFCsselt werden: Die Schl\xFCsseldatei %s fehlt oder ist "
     "f\xFCr Sie nicht lesbar.\n\nBitten Sie Ihren Administrator, den Client neu zu installieren; die Installation "
     "legt die Datei f\xFCr alle Benutzer lesbar ab.",
     "The dictionaries cannot be decoded: the key file %s is missing or you may not read it.\n\nPlease ask your "
     "administrator to install the client again; the installation puts the file there, readable by all users."},
    {IDS_IMPORT_COUNTS, "%d von %d W\xF6rtern wurden gespeichert, %d nicht.",
     "%d of %d words were stored, %d were not."},
};

}  // namespace

// Adding a text takes an id in ClientStringId and a row in kTexts; the loop derives the rest.
// IDS_NO_RESULTS (10206), for example, yields "Keine Ergebnisse" at 10206 and "No results" at both
// 20206 and 30206.
void RegisterClientStrings() {
  std::vector<platform::StringTableEntry> entries;
  // Three entries per row, so the vector does not grow while it is filled; a fourth language would
  // change this factor too.
  entries.reserve(std::size(kTexts) * 3);
  for (const Text& t : kTexts) {
    entries.push_back({t.id, t.german});
    entries.push_back({t.id + 10000, t.english});
    // The third entry points to the same English literal as the second. Real French texts would
    // need a column of their own in Text and would be used here.
    entries.push_back({t.id + 20000, t.english});
  }
  // Hands over all entries in one call, after the loop has completed them.
  platform::RegisterStringTable(entries);
}

// Callers pass the German id as it stands in ClientStringId, whatever the language, and must not
// add an offset themselves. For IDS_HELP_TITLE (10341), "EN" gives "Help" from 20341, "FR" the
// same word from 30341, and any other code "Hilfe". Placeholders come back unfilled, so the caller
// does the formatting.
std::string ClientText(std::uint32_t id, std::string_view language) {
  return CLanguageSupport().LoadStringForLanguage(id, language);
}

}  // namespace client
