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

// The neutralised form of `text` for a single-quoted JavaScript text.
std::string EscapeForJs(std::string_view text);

// The lines of a translation: the text cut at every "|"; a final "|" gives no
// empty line.
std::vector<std::string> SplitTranslationLines(std::string_view translation);

// The parts of one translation line for the XML form: without a unit span
// (a "/" after the last "}u") the line itself; with one, the text before that
// "/", then the unit forms after it (see SearchResultToXml).
std::vector<std::string> SplitUnitParts(std::string_view line);
