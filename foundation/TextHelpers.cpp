/*
 * Small text helpers that work byte by byte, without the locale for letters or blanks. The editing
 * ones change the caller's string in place, while the searching and parsing ones take views and
 * leave their input alone. The prefix and suffix tests share ToLowerUmlauts for comparing without
 * case.
 */
#include "foundation/TextHelpers.h"

#include <cstdio>
#include <utility>

void RemoveTrailing(std::string& text, std::string_view suffix) {
  // Every text ends with the empty suffix, so the loop below would never finish.
  if (suffix.empty()) return;
  std::string_view rest = text;
  while (rest.ends_with(suffix)) rest.remove_suffix(suffix.size());
  const std::size_t end = rest.size();
  text.resize(end);
}

// Goes left to right and resumes behind each match, so inserted text is not searched again: "aaa"
// with "aa" to "b" gives "ba".
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  if (from.empty()) return;
  std::size_t pos = text.find(from);
  if (pos == std::string::npos) return;
  // Built aside, so that `from` and `to` may point into `text`.
  std::string out;
  out.reserve(text.size() + to.size());
  std::size_t done = 0;
  while (pos != std::string::npos) {
    out.append(text, done, pos - done);
    out.append(to);
    done = pos + from.size();
    pos = text.find(from, done);
  }
  out.append(text, done, std::string::npos);
  text = std::move(out);
}

// Without a separator the text becomes empty, whereas KeepAfterLast leaves it whole: "a/b/c" gives
// "a/b", "abc" gives "".
void CutAtLast(std::string& text, std::string_view separator) {
  const std::size_t at = text.rfind(separator);
  if (at == std::string::npos)
    text.clear();
  else
    text.resize(at);
}

void KeepAfterLast(std::string& text, std::string_view separator) {
  const std::size_t at = text.rfind(separator);
  if (at != std::string::npos) text.erase(0, at + separator.size());
}

// `limit` bounds the digits before the sign is applied: with 255, "-300" gives -255, or 0 under
// kZero. No digits give 0.
std::int64_t LeadingNumber(std::string_view text, std::int64_t limit, const NumberRule& rule) {
  const auto isBlank = [&](char c) {
    switch (rule.blanks) {
      case NumberRule::Blanks::kNone:
        return false;
      case NumberRule::Blanks::kSpaceTab:
        return c == ' ' || c == '\t';
      case NumberRule::Blanks::kXmlSpace:
        return c == ' ' || c == '\t' || c == '\n' || c == '\r';
      case NumberRule::Blanks::kAll:
        return c == ' ' || (c >= '\t' && c <= '\r');
    }
    return false;
  };
  std::size_t i = 0;
  while (i < text.size() && isBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && ((text[i] == '-' && rule.sign != NumberRule::Sign::kNone) ||
                          (text[i] == '+' && rule.sign == NumberRule::Sign::kPlusMinus))) {
    negative = text[i++] == '-';
  }
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const int digit = text[i] - '0';
    // Tests value * 10 + digit > limit without overflowing. With limit 255 and value 25, digit 5
    // passes (250 / 10 = 25) and 6 does not (249 / 10 = 24). The first test is needed because -2 /
    // 10 truncates to 0, which would let 7 pass a limit of 5.
    if (limit - digit < 0 || value > (limit - digit) / 10) {
      if (rule.beyond == NumberRule::Beyond::kZero) return 0;
      value = limit;
    } else {
      value = value * 10 + digit;
    }
  }
  return negative ? -value : value;
}

// `format` must consume exactly one int.
std::string FormatNumber(int number, const char* format) {
  char buffer[64];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  const int written = std::snprintf(buffer, sizeof buffer, format, number);
#pragma GCC diagnostic pop
  if (written < 0) return {};
  // snprintf returns the full length without the NUL, so 63 characters still fit; longer results
  // are formatted again at their exact size.
  if (static_cast<std::size_t>(written) < sizeof buffer) return std::string(buffer, written);
  std::string out(static_cast<std::size_t>(written) + 1, '\0');
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  std::snprintf(out.data(), out.size(), format, number);
#pragma GCC diagnostic pop
  out.resize(static_cast<std::size_t>(written));
  return out;
}

void ToBackslashes(std::string& path) {
  for (char& c : path)
    if (c == '/') c = '\\';
}

int FindLast(std::string_view text, std::string_view part, int limit) {
  std::size_t from = std::string_view::npos;
  if (limit > 0) {
    // The occurrence must end within the first `limit` characters.
    if (static_cast<std::size_t>(limit) < part.size()) return -1;
    // rfind bounds where a match starts, hence the subtraction: in "ab.ab.ab", "ab" with limit 5
    // is found at 3, with limit 4 at 0.
    from = static_cast<std::size_t>(limit) - part.size();
  }
  const std::size_t at = text.rfind(part, from);
  return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

std::string ToLowerUmlauts(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Plain char may be signed, and then 0xC4 would never compare equal.
    const unsigned char b = static_cast<unsigned char>(c);
    if (b >= 'A' && b <= 'Z')
      c = static_cast<char>(b + ('a' - 'A'));
    else if (b == 0xC4 || b == 0xD6 || b == 0xDC)  // Ä Ö Ü -> ä ö ü
      c = static_cast<char>(b + 0x20);
  }
  return out;
}

bool StartsWith(std::string_view text, std::string_view prefix, bool ignoreCase) {
  if (text.size() < prefix.size()) return false;
  text = text.substr(0, prefix.size());
  if (ignoreCase) return ToLowerUmlauts(text) == ToLowerUmlauts(prefix);
  return text == prefix;
}

bool EndsWith(std::string_view text, std::string_view suffix, bool ignoreCase) {
  if (text.size() < suffix.size()) return false;
  // The size check above keeps this subtraction from wrapping.
  text = text.substr(text.size() - suffix.size());
  if (ignoreCase) return ToLowerUmlauts(text) == ToLowerUmlauts(suffix);
  return text == suffix;
}
