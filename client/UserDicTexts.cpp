/*
 * Supplies the wording of the settings, user dictionary, add-ons and import dialogs from constant
 * tables. String texts go through the program's string table: RegisterUserDicTexts enters them and
 * UserDicText reads them back by id, so registration has to come first. Template texts bypass that
 * table: TemplateText searches the arrays here, going from exact entries to those shared by
 * several templates. LanguagePart and FillPlaceholder work only on the text they are given.
 */
#include "client/UserDicTexts.h"

#include <iterator>
#include <vector>
#include <utility>

#include "foundation/LanguageSupport.h"
#include "platform/strings/StringTable.h"

namespace {

// Distance from a German id to its English one: 10170 is the German CSV file name and 20170 the
// English one. The German ids in kTexts run from 10101 to 10293, so the shifted ids, 20101 to
// 20293, cannot collide with them.
constexpr std::uint32_t kEnglish = 10000;

// One string in both languages, keyed by its German id. Some literals in the table are split right
// after a hex escape because the next letter is itself a hex digit: "\xDF" "en" gives a sharp s
// followed by "en", while in one piece the e would be read as part of the escape. Keep such splits
// when editing a text.
struct TextPair {
  std::uint32_t id;
  const char* german;
  const char* english;
};

// Windows-1252: \xE4 a-umlaut, \xF6 o-umlaut, \xFC u-umlaut, \xDF sharp s,
// \xC4 \xD6 \xDC the capitals.
constexpr TextPair kTexts[] = {
    {10101, "Die Verbindung zum Server wurde unterbrochen!", "Connection to server lost!"},
    {10160, "Deutsch", "German"},
    {10161, "Englisch", "English"},
    {10170, "Benutzerw\xF6rterbuch.csv", "userdic.csv"},
    {10171, "Benutzerw\xF6rterbuch", "User dictionary"},
    {10172,
     "Liebes KELMORAD Team,\n\nim Anhang finden Sie mein aktuelles Benutzerw\xF6rterbuch.\n\nEs w\xFCrde mich "
     "freuen, wenn Sie das eine oder andere Wort in Ihren Wortstamm aufnehmen w\xFCrden.\n",
     "Dear KELMORAD team,\n\nyou find my current user dictionary attached to this message.\n\nI would be very "
     "pleased if you would add some of these words into your dictionary."},
    {10173,
     "Das Versenden der Mail ist fehlgeschlagen!\n\nBitte senden Sie die Datei '%s' von Hand an " KELMORAD_USERDIC_MAIL_ADDRESS
     ".\n\nVielen Dank, Ihr KELMORAD Team",
     "Email sending failed!\n\nPlease send the file '%s' by hand to " KELMORAD_USERDIC_MAIL_ADDRESS
     ".\n\nThank you, your KELMORAD team"},
    {10174, "Das Exportieren des Benutzerw\xF6rterbuches in die Datei %s' ist fehlgeschlagen!",
     "Exporting user dictionary into '%s' has failed!"},
    {10214,
     "Die von Ihnen gemachten \xC4nderungen gehen verloren!\n\nWollen Sie die durchgef\xFChrten \xC4nderungen vor "
     "dem Schlie\xDF" "en sichern",
     "Your changes will be lost!\n\nWould you like to save the changes before closing?"},
    {10215, "Ungesicherte \xC4nderungen", "Unsaved changes"},
    {10216, "Bitte geben Sie das Wort und die \xDC" "bersetzung ein!", "Please enter word and translation!"},
    {10217, "Fehlende Daten", "Missing data"},
    {10218, "Wollen Sie wirklich diese Daten in das Benutzerw\xF6rterbuch importieren?",
     "Would you really like to import these words into your user dictionary?"},
    {10221,
     "Wollen Sie wirklich die Ersetzung von Sonderzeichen aktivieren?\n\nDadurch werden in allen Client "
     "Anwendungen keine Sonderzeichen mehr angezeigt. Sie sollten diese Einstellung nur vornehmen, wenn Sie "
     "Probleme mit Multibyte-Zeichens\xE4tzen haben und die Sonderzeichen nicht korrekt dargestellt werden.",
     "Would you really like to enable the replacement of special characters?\n\nAll client applications will not "
     "show any special characters such as german umlauts. You should enable this settings only when these "
     "characters are not displayed properly."},
    {10222, "Ersetzung aktivieren?", "Replace special characters?"},
    {10225, "Das Exportieren wurde fehlerfrei durchgef\xFChrt!", "Export finished without errors!"},
    {10226, "Importieren beendet", "Export finished"},
    {10227, "Das Exportieren konnte nicht durchgef\xFChrt werden!", "Export failed!"},
    {10228, "Wollen Sie den selektierten Datensatz wirklich l\xF6schen?", "Delete the selected record?"},
    {10229, "Datensatz l\xF6schen", "Delete record"},
    {10230, "Wollen Sie die durchgef\xFChrten \xC4nderungen \xFC" "bernehmen?", "Ungesicherte \xC4nderungen?"},
    {10231, "Ungesicherte \xC4nderungen", "Unsaved Changes"},
    {10232, "Bitte zuerst einen Datensatz selektieren!", "Please select a record first!"},
    {10233, "Kein Datensatz selektiert", "No record selected"},
    {10234, "Ung\xFCltiges Format in der Zeile:", "Invalid format in line:"},
    {10235, "Formatfehler", "Invalid Format"},
    {10236, "Datei nicht gefunden:", "File not found:"},
    {10237, "Fehler", "Error"},
    {10238, "Ung\xFCltiges Format der Datei", "Invalid file format"},
    {10249, "Systemeinstellungen", "System management"},
    {10285, "Abbrechen", "Cancel"},
    {10288, "Sonderzeichen ersetzen (z.B. Umlaut a wird zu ae, scharfes s zu ss)",
     "Replace special characters (i.e. german umlaut a replaced by ae)"},
    {10289,
     "Dadurch k\xF6nnen Probleme mit Doppelbyte-Zeichens\xE4tzen wie zB Japanisch, Chinesisch verhindert werden.",
     "Check if you have problems with doublebyte character set such as Japanese or Chinese."},
    {10290, "Aktuelle Benutzersprache", "Current user language"},
    {10291, "Schnellsuche", "Quich Search"},
    {10292,
     "Aktivieren der Schnellsuche. Schlagen Sie aus beliebigen Programmen einfach W\xF6rter im KELMORAD nach.",
     "Activate Quick Search. Look up words from any application."},
    {10293, "Sonderzeichen", "Special characters"},
};

// A text is keyed by template and control together, since control ids repeat between templates:
// 1064 is a note in template 1004 but a button's bitmap name in 168. The search takes the first
// match, so a second entry with the same pair would not be found.
struct TemplateEntry {
  int templateId;
  int controlId;
  const char* text;
};

// What the dialog templates carry; 0 is the window title.
constexpr TemplateEntry kTemplates[] = {
    // Imports: 1004/1003 (2003-2012), 1005/1000 (CSV), 1001/1002 (97/2000).
    {1004, 0, "KELMORAD 2003-2012 Import"},
    {1003, 0, "KELMORAD 2003-2012 Import"},
    {1004, 1064, "Bitte beachten Sie, da\xDF die Datei ein g\xFCltiges KELMORAD 2003-2012 Benutzerw\xF6rterbuch ist."},
    {1003, 1064, "Please verify the file is a valid KELMORAD 2003-2012 user dictionary."},
    {1005, 0, "CSV-Import"},
    {1000, 0, "CSV-Import"},
    {1005, 1064, "Bitte beachten Sie, da\xDF die Datei im folgenden Format vorliegen mu\xDF:"},
    {1000, 1064, "Please note, that the file must use the following format"},
    {1005, 1065, "<Wort Deutsch>;<Kategorie Deutsch>;<Wort Englisch>;<Kategorie Englisch>;"},
    {1000, 1065, "<word german>;<category german>;<word english>;<category english>;"},
    {1005, 1066, "Beispiel:\n\nKupplung;;hitch;;\nKupplung;Eisenbahn;coupling;railroad;"},
    {1000, 1066, "In example:\n\nKupplung;;hitch;;\nKupplung;Eisenbahn;coupling;railroad;"},
    {1001, 0, "KELMORAD 97/2000 Import"},
    {1002, 0, "KELMORAD 97/2000 Import"},
    {1001, 1064, "Bitte beachten Sie, da\xDF die Datei im KELMORAD 97/2000 Format vorliegen mu\xDF!"},
    {1002, 1064, "Please note, that the input file must be in KELMORAD 97/2000 format!"},
    // Confirmation.
    {307, 0, "CSV-Import best\xE4tigen"},
    {307, 1040, "YES_DE_"},
    {307, 1041, "YES_EN_"},
    {307, 1043, "NO_DE_"},
    {307, 1042, "NO_EN_"},
    // User dictionary.
    {168, 0, "Benutzerw\xF6rterbuch"},
    {168, 1050, "Details"},
    {168, 1055, "Deutsches Wort"},
    {168, 1056, "Deutsche Kategorie"},
    {168, 1058, "Englisches Wort"},
    {168, 1057, "Englische Kategorie"},
    {168, 1063, "BTNNEW_DE_"},
    {168, 1064, "BTNNEW_EN_"},
    {168, 1065, "BTNDELETE_DE_"},
    {168, 1068, "BTNDELETE_EN_"},
    {168, 1066, "BTNCOPY_DE_"},
    {168, 1069, "BTNCOPY_EN_"},
    {168, 1067, "BTNAPPLY_DE_"},
    {168, 1070, "BTNAPPLY_EN_"},
    {168, 1043, "BTNSAVE_DE_"},
    {168, 1044, "BTNSAVE_EN_"},
    {168, 1045, "BTNADDONS_DE_"},
    {168, 1046, "BTNADDONS_EN_"},
    {168, 1047, "BTNCANCEL_DE_"},
    {168, 1048, "BTNCANCEL_EN_"},
    // Add-ons: 178 German, 185 English.
    {178, 0, "Benutzerw\xF6rterbuch Zus\xE4tze"},
    {185, 0, "User dictionary addons"},
    {178, 1055, "Import / Export"},
    {185, 1055, "Import / Export"},
    {178, 1035, "Importieren eines KELMORAD 97/2000 Benutzerw\xF6rterbuchs"},
    {185, 1035, "Import a KELMORAD 97/2000 user dictionary"},
    {178, 1036, "Importieren eines KELMORAD 2003-2012 Benutzerw\xF6rterbuch"},
    {185, 1036, "Import a KELMORAD 2003-2012 user dictionary"},
    {178, 1037, "Importieren einer CSV-Datei"},
    {185, 1037, "Import a CSV file"},
    {178, 1038, "Benutzerw\xF6rterbuch als CSV-Datei exportieren"},
    {185, 1038, "Export user dictionary as CSV file"},
    {178, 1056, "Zubeh\xF6r"},
    {185, 1056, "Addons"},
    {178, 1029, "Senden Sie uns Ihr aktuelles Benutzerw\xF6rterbuch, wir erweitern laufend unseren Wortstamm!"},
    {185, 1029, "Send your user dictionary as email, we are extending our dictionary continously!"},
    {178, 1031, "\xD6" "ffnen Sie Ihr Benutzerw\xF6rterbuch in MS Excel."},
    {185, 1031, "Open your user dictionary in MS Excel"},
    // Settings: 146 (workstation) and 1008 (network); their statics get
    // string-table texts at run time.
    {146, 1058, "CLOSE_DE_"},
    {146, 1059, "CLOSE_EN_"},
    {146, 1047, "BTNCANCEL_DE_"},
    {146, 1048, "BTNCANCEL_EN_"},
    {1008, 1058, "CLOSE_DE_"},
    {1008, 1059, "CLOSE_EN_"},
    {1008, 1047, "BTNCANCEL_DE_"},
    {1008, 1048, "BTNCANCEL_EN_"},
};

// Texts every import template shares (German templates first of each pair).
constexpr int kGermanImportTemplates[] = {1004, 1005, 1001};
// Listed in the same order of import kind as the German array: 1003 belongs to 1004, 1000 to 1005
// and 1002 to 1001. The lookup only tests membership and does not depend on that order.
constexpr int kEnglishImportTemplates[] = {1003, 1000, 1002};

// Buttons of the add-ons templates (the same in 178 and 185).
constexpr std::pair<int, const char*> kAddonsButtons[] = {
    {1009, "BTNIMPORT97_"},     {1010, "BTNIMPORT2003_"},   {1008, "BTNIMPORTCSV_"},
    {1012, "BTNEXPORTCSV_"},    {1051, "BTNSENDEMAIL_DE_"}, {1052, "BTNSENDEMAIL_EN_"},
    {1053, "BTNEXCEL_DE_"},     {1054, "BTNEXCEL_EN_"},     {1023, "CLOSE_DE_"},
    {1024, "CLOSE_EN_"},
};

// Lets LanguagePart use the SelectText rule for a language given by the caller: the inherited
// m_language is set on a short-lived object.
class CTextLanguage : public CLanguageSupport {
 public:
  // Assigned in the body because an inherited member cannot be named in this constructor's
  // initialiser list.
  explicit CTextLanguage(std::string_view language) { m_language = language; }
};

// The parameter accepts arrays of exactly three ids, so adding a template to either import list
// means changing this signature as well.
bool Contains(const int (&ids)[3], int id) {
  for (const int candidate : ids) {
    if (candidate == id) return true;
  }
  return false;
}

}  // namespace

void RegisterUserDicTexts() {
  std::vector<platform::StringTableEntry> entries;
  // Each pair yields two entries, so this size keeps the vector from reallocating while it is
  // filled.
  entries.reserve(2 * std::size(kTexts));
  for (const TextPair& text : kTexts) {
    entries.push_back({text.id, text.german});
    entries.push_back({text.id + kEnglish, text.english});
  }
  platform::RegisterStringTable(entries);
}

std::string UserDicText(std::uint32_t id, std::string_view language) {
  // Expects the German id in either case: 10170 loads 10170 for "DE" and 20170 otherwise. An id
  // that is already English would be shifted again, to 30170, which is not registered here. The
  // comparison is exact, so "de" and an empty language read English.
  return platform::LoadString(language == "DE" ? id : id + kEnglish);
}

std::string LanguagePart(std::string_view text, std::string_view language) {
  // Needs no registered strings, unlike UserDicText, because the caller supplies both languages in
  // `text`.
  return CTextLanguage(language).SelectText(text);
}

std::string FillPlaceholder(std::string_view text, std::string_view value) {
  std::string result(text);
  const std::size_t at = result.find("%s");
  // The 2 is the length of "%s". A text without the placeholder comes back unchanged, and a "%s"
  // inside `value` is not filled again because there is only one search. For example, "File '%s'"
  // with "userdic.csv" gives "File 'userdic.csv'".
  if (at != std::string::npos) result.replace(at, 2, value);
  return result;
}

// Searches from the specific to the shared: template 1005 with control 1064 is found in
// kTemplates, 1005 with 1060 falls through to the import texts and gives "Datei", and 178 with
// 1012 reaches the add-ons buttons and gives "BTNEXPORTCSV_". An entry in kTemplates therefore
// overrides a shared text for the same control.
std::string TemplateText(int templateId, int controlId) {
  for (const TemplateEntry& entry : kTemplates) {
    if (entry.templateId == templateId && entry.controlId == controlId) return entry.text;
  }
  // Kept in a variable because it serves twice: to recognise an import template and to choose the
  // language of its label and import button.
  const bool germanImport = Contains(kGermanImportTemplates, templateId);
  if (germanImport || Contains(kEnglishImportTemplates, templateId)) {
    // Browse and cancel buttons exist under two ids, one for each language, and both are answered
    // for either template language. Some numbers are control ids here and template ids elsewhere:
    // 1003 is a browse button in this switch but also an English import template, so swapped
    // arguments could still find a text.
    switch (controlId) {
      case 1060:
        return germanImport ? "Datei" : "File";
      case 1062:
        return "Format";
      case 1002:
        return "BTNBROWSE_DE_";
      case 1003:
        return "BTNBROWSE_EN_";
      case 1047:
        return "BTNCANCEL_DE_";
      case 1048:
        return "BTNCANCEL_EN_";
      case 1059:
        return germanImport ? "BTNIMPORT_DE_" : "BTNIMPORT_EN_";
      default:
        // Ends the search for import templates; their remaining controls have no text.
        return {};
    }
  }
  if (templateId == 178 || templateId == 185) {
    // The window titles and labels of 178 and 185 were already matched in kTemplates, so only the
    // bitmap names are left to look up.
    for (const auto& [id, name] : kAddonsButtons) {
      if (id == controlId) return name;
    }
  }
  // Reached for an unknown template as well as for a known one without a text for this control;
  // the caller cannot tell the two apart.
  return {};
}

std::string ConfirmColumnTitle(int column, std::string_view language) {
  static constexpr const char* kGerman[] = {"Deutsches Wort", "Deutsche Kategorie", "Englisches Wort",
                                            "Englische Kategorie"};
  static constexpr const char* kEnglishTitles[] = {"German word", "German category", "English word",
                                                   "English category"};
  // Has to come before the indexing below. Both arrays hold four titles, so the limit of 3 must
  // change together with them.
  if (column < 0 || column > 3) return {};
  // The condition is the whole "empty or DE" test, as || binds tighter than ?:. An empty language
  // gives German here but English in UserDicText: column 2 is "Englisches Wort" for an empty
  // language and "English word" for "EN".
  return language.empty() || language == "DE" ? kGerman[column] : kEnglishTitles[column];
}
