#pragma once
// Helpers of the engine's result writers (engine/ResultWriters.cpp), which
// turn search and user-words replies into JavaScript array rows for web pages
// and into a plain XML form with deciphered texts.
//
// Every text a JavaScript form puts between single quotes is made inert for
// both a script and the HTML the pages insert it into:
//   '  -> &#39;     \  -> &#92;     "  -> &quot;
//   <  -> &lt;      >  -> &gt;
//   CR -> \r        LF -> \n        (JavaScript escapes)
//   other control characters but the tab are dropped.
// Ordinary texts (letters, digits, blanks, markup braces) pass unchanged.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class CXmlDoc;

// The neutralised form of `text` for a single-quoted JavaScript text.
std::string EscapeForJs(std::string_view text);

// The lines of a translation: the text cut at every "|"; a final "|" gives no
// empty line.
std::vector<std::string> SplitTranslationLines(std::string_view translation);

// The parts of one translation line for the XML form: without a unit span
// (a "/" after the last "}u") the line itself; with one, the text before that
// "/", then the unit forms after it (see SearchResultToXml).
std::vector<std::string> SplitUnitParts(std::string_view line);

// The text of the child `name` of the current element of `doc`, looked up
// from its first child; empty when there is none.
std::string ReplyChild(CXmlDoc& doc, std::string_view name);

// The language of a search reply positioned on its "xml" element: the text of
// xml/search/language, "DE" when absent.
std::string ReplyLanguage(CXmlDoc& doc);

// The JavaScript row of a search reply's base-form suggestion ("noexactmatch"
// inside "search"), escaped; empty when the reply has none. `doc` stands on
// the reply's "xml" element and is left there.
std::string NoExactMatchJsRow(CXmlDoc& doc);

// Whether `relation` is the relation text that marks an abbreviation (in
// either language order); the JavaScript forms flag it instead of showing it.
bool IsAbbreviationRelation(std::string_view relation);

// Escapes `text` for a single-quoted JavaScript text (EscapeForJs) and turns
// the markup markers into the numbered forms the web pages style: grammar,
// region and "obs." markers, the unit forms after a unit span's "/" (wrapped
// in "{4"/"}4"), and the "{f"/"{u" spans. `withParticiple` also converts the
// participle marker "{gpart}g"; without it that marker stays as it is.
void ConvertMarkersForJs(std::string& text, bool withParticiple);

// Wraps the unit forms of a line in "{4" and "}4": the text after the first
// "/" behind the last "}u" (the end of the unit span), up to the next marker
// "{" and without the blank before it. A line without both stays as it is.
void MarkUnitForms(std::string& text);

// One "<result>" element of the plain XML form: the XML-escaped headword and
// relation, then a "<trans>" per translation line with its unit parts, the
// region, grammar and "obs." markers dropped from the parts.
std::string XmlResultElement(std::string_view headword, std::string_view relation, std::string_view translation);

// Drops the span delimiters ("{b", "}b", "{u", ...) from a finished XML form.
void DropXmlDelimiters(std::string& xml);

// How a program writes the JavaScript form of a search reply (the engine for
// the intranet host, the accessor for web callers).
struct CJsSearchForm {
  // Whether a user entry is left out, given its status (the reply's number
  // cut to 16 bits, as the rows write it). Null keeps every entry.
  std::function<bool(int status)> skipUserEntry;
  // Decodes the stored text of a dictionary entry of `language`; false (or
  // an empty text) leaves the entry out.
  std::function<bool(const std::string& language, const std::string& stored, std::string& headword,
                     std::string& translation)>
      decode;
  // Whether the participle marker "{gpart}g" is converted too.
  bool withParticiple = true;
  // When not 0: the headword and the translation are cut at their first NUL
  // and to at most these many bytes before they are written.
  std::size_t maxHeadword = 0;
  std::size_t maxTranslation = 0;
};

// The JavaScript array of a search reply: the base-form suggestion's row,
// then one row per result that decodes, each text made inert and its
// markers converted; "new Array(\r\n" rows joined by ",\r\n" "\r\n);".
std::string SearchReplyToJs(const std::string& reply, const CJsSearchForm& form);

// The JavaScript array of a user-words reply: one row per user word with its
// id, status and the four texts hex-decoded, made inert and converted.
std::string UserWordsReplyToJs(const std::string& reply, bool withParticiple);
