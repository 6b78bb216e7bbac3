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

// How LeadingNumber reads a number: what may stand before its digits and
// what a number beyond the limit gives. Most readers take one of the two
// named here; a reader with rules of its own names them where it reads.
struct NumberRule {
  enum class Blanks {
    kNone,      // the digits begin at the first character
    kSpaceTab,  // spaces and tabs are skipped
    kXmlSpace,  // as XML counts white space: space, \t, \n, \r
    kAll,       // as atol skips: space, \t, \n, \v, \f, \r
  };
  enum class Sign {
    kNone,       // "+12" and "-12" are 0
    kMinus,      // a '-' right before the digits, no '+'
    kPlusMinus,  // a '+' or '-' right before the digits
  };
  enum class Beyond {
    kLimit,  // a number beyond the limit gives the limit (or -limit)
    kZero,   // a number beyond the limit is no number: 0
  };
  Blanks blanks = Blanks::kNone;
  Sign sign = Sign::kNone;
  Beyond beyond = Beyond::kLimit;

  // Digits at the first character: "12ab" is 12, " 12" and "+12" are 0.
  static const NumberRule kDigits;
  // As atol reads a number (white space, one sign, digits), without its
  // undefined overflow: what lies beyond the limit gives the limit.
  static const NumberRule kAtol;
};
inline const NumberRule NumberRule::kDigits{};
inline const NumberRule NumberRule::kAtol{NumberRule::Blanks::kAll, NumberRule::Sign::kPlusMinus};

// The decimal number at the start of `text` as `rule` reads it, up to the
// first character that is no digit; 0 when there are no digits. `limit` (at
// least 0) bounds it: a number larger than `limit`, or smaller than
// -`limit`, gives what the rule says. Many digits never overflow.
std::int64_t LeadingNumber(std::string_view text, std::int64_t limit, const NumberRule& rule = NumberRule::kDigits);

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
