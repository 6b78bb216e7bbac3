#pragma once
// Free helpers for cutting, searching, comparing and formatting texts.
// Texts are Windows-1252 byte strings; comparisons are bytewise unless an
// operation says otherwise.
#include <cstdint>
#include <string>
#include <string_view>

// Removes `suffix` from the end of `text` as long as the text ends with it
// ("C:\a\\\" with "\" gives "C:\a"). An empty suffix changes nothing.
void RemoveTrailing(std::string& text, std::string_view suffix);

// Replaces every occurrence of `from` in `text` by `to`, left to right,
// without looking at the inserted text again ("banana", "a", "aa" gives
// "baanaanaa"). An empty `from` changes nothing.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to);

// Keeps the part of `text` before the last `separator`; the empty text when
// the separator does not occur.
void CutAtLast(std::string& text, std::string_view separator);

// Keeps the part of `text` after the last `separator`; unchanged when the
// separator does not occur.
void KeepAfterLast(std::string& text, std::string_view separator);

// Where LeadingNumber lets the number begin.
enum class NumberStart {
  kDigits,  // at the first character: "12ab" is 12, " 12" and "+12" are 0
  kAtol,    // as atol: after white space (space, tab, \n, \v, \f, \r) and
            // one '+' or '-'
};

// The decimal number at the start of `text`, read up to the first character
// that is no digit; 0 when there are no digits. A number larger than `limit`
// (at least 0) gives `limit`, a negative one no less than -`limit`: many
// digits never overflow.
std::int64_t LeadingNumber(std::string_view text, std::int64_t limit, NumberStart start = NumberStart::kDigits);

// `number` formatted with the printf format `format`, which must be a
// constant of the program taking exactly one int ("%d", "%05d", "%X").
std::string FormatNumber(int number, const char* format);

// Turns every "/" of `path` into "\".
void ToBackslashes(std::string& path);

// Index of the last occurrence of `part` in `text`, -1 when there is none.
// With `limit` above 0 only occurrences that end within the first `limit`
// characters count.
int FindLast(std::string_view text, std::string_view part, int limit = 0);

// The ASCII capitals A-Z and the umlauts \xC4, \xD6, \xDC made lower case;
// every other character stays as it is.
std::string ToLowerUmlauts(std::string_view text);

// True when `text` is at least as long as `prefix` and begins (ends) with it;
// with `ignoreCase` both sides are compared after ToLowerUmlauts.
bool StartsWith(std::string_view text, std::string_view prefix, bool ignoreCase);
bool EndsWith(std::string_view text, std::string_view suffix, bool ignoreCase);
