#pragma once
// The text rules the main window applies to what it shows: the display
// markers of entry texts ("{bGB}b", "[n]", "{u...}u" ...) turned into the
// numbered style spans of the result views or into HTML, markers stripped for
// the status line, the language part of server texts and error documents,
// and the column headings. All texts are Windows-1252.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// In place: region markers become style 1 ("{1GB}1"), gender and number
// markers "[m]" ... "[npl]" style 2, "{bobs.}b" style 3, the unit forms of a
// unit span and "{f...}f" spans style 4 (the abbreviation style).
void ConvertMarkersForDisplay(std::string& text);

// In place: the text made safe for HTML first (XmlEscape: "&", "<", ">" and
// both quotes escaped, so no text from a dictionary or a user can become
// markup), then ConvertMarkersForDisplay, then every marker replaced by its
// HTML form ("{u" -> "<u>", "{1" -> "<span class=\"usgb\">", ...) and "|"
// by "<br>".
void ConvertMarkersToHtml(std::string& text);

// In place: removes the region, gender and "obs." markers with the blank
// before them, then every remaining span marker ("{u", "}u", "{b", ...).
void StripDisplayMarkers(std::string& text);

// True for "DE" and for the empty code (the German texts and templates).
inline bool IsGermanUi(std::string_view uiLanguage) { return uiLanguage.empty() || uiLanguage == "DE"; }

// The part of a server text to show: a text holding "<xml>" is first reduced
// to the data of its xml/error element (when it has one). Then a text without
// "|" becomes "undefinierter Fehler " + text (German interface) or
// "undefined error " + text; otherwise the German interface takes the part
// before the first "|" and every other language the second part.
std::string SelectLanguagePart(const std::string& text, std::string_view uiLanguage);

// The number in xml/errorno of an error document; 0 for any other text.
int GetErrorNumber(const std::string& text);

// The messages of an error text: each XML document up to and including its
// "</xml>" (text after the last one is dropped), or the whole text when it
// holds no "<xml>" or no complete document.
std::vector<std::string> SplitErrorMessages(const std::string& text);

// A line that quotes `texts` (the status line: the search text, the first
// headword), as `compose` writes it, shortened until `fits` takes it: the
// longest texts lose characters at their end, all cut to one length, marked
// with an ellipsis ("\x85"), so what the line says besides the texts (the
// number of results) stays whole. A line that does not fit even with every
// text down to the ellipsis is the shortest there is. `fits` is asked about
// as many lines as the halving of the longest text's length takes.
std::string FitQuotingLine(std::vector<std::string> texts,
                           const std::function<std::string(const std::vector<std::string>&)>& compose,
                           const std::function<bool(const std::string&)>& fits);

// The column headings of a dictionary direction ("DE": German to English)
// in the interface language: "Deutsch"/"Englisch" or "German"/"English".
std::string SourceLanguageName(std::string_view dictLanguage, std::string_view uiLanguage);
std::string TargetLanguageName(std::string_view dictLanguage, std::string_view uiLanguage);

// The id kinds of result records.
bool IsUserEntryId(std::string_view id);       // more than 10 characters
bool IsDescriptionId(std::string_view id);     // 9990000 to 9990099 (multi-word notes)
inline constexpr const char* kNoExactMatchId = "9999999";
