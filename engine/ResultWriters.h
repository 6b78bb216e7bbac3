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
