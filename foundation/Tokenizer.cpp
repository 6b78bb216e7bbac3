/*
 * A single left-to-right pass cuts a text into tokens, holding the current one in a local string
 * until an unquoted delimiter or the end of reading stores it. Tokens and their start offsets go
 * into two parallel lists, so one index check serves both. The getters convert on demand from the
 * stored strings, and each new pass discards the earlier result.
 */
#include "foundation/Tokenizer.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

#include "foundation/TextHelpers.h"

namespace {

bool Contains(std::string_view set, char c) { return set.find(c) != std::string_view::npos; }

}  // namespace

int CTokenizer::Tokenize(std::string_view text, std::string_view delimiters, std::string_view drop,
                         char quote, bool merge) {
  m_tokens.clear();
  m_offsets.clear();
  const bool quoteActive = (quote == '"' || quote == ':');
  const std::size_t n = text.size();

  std::string token;
  int start = 0;
  int quotes = 0;        // quote characters met in the current token
  bool inQuote = false;  // a quoted part is open
  const auto keep = [&](char c) {
    if (!Contains(drop, c)) token += c;
  };

  std::size_t i = 0;
  while (i < n) {
    // Moves along while nothing has been collected, so opening quotes and dropped characters are
    // not counted: the token of "ab" in quotes at offset 0 starts at 1.
    if (token.empty()) start = static_cast<int>(i);
    const char c = text[i];

    if (c == '\\') {
      if (i + 1 >= n) break;  // a backslash at the very end ends the reading
      const char next = text[i + 1];
      if (next == '$') {
        const std::size_t close = text.find('$', i + 2);
        if (close == std::string_view::npos) break;
        unsigned value = 0;
        // The mask keeps the value within one byte however many digits follow: 321 gives 65. The
        // byte bypasses `drop`, delimiters and quote handling.
        for (std::size_t k = i + 2; k < close && text[k] >= '0' && text[k] <= '9'; ++k)
          value = (value * 10 + static_cast<unsigned>(text[k] - '0')) & 0xFF;
        token += static_cast<char>(value);
        i = close + 1;
        continue;
      }
      if (inQuote) {
        token += next == 'n' ? '\n' : next == 'r' ? '\r' : next == 't' ? '\t' : next;
        i += 2;
      } else {
        // That character keeps its role, so with "," as delimiter "a\,b" still splits into "a" and
        // "b".
        ++i;  // dropped; the next character is read as usual
      }
      continue;
    }

    if (quoteActive && c == quote) {
      ++quotes;
      // Only the first quote of a still empty token opens a part; later ones, except its closing
      // quote, are ordinary characters.
      if (quotes == 1 && token.empty()) {
        inQuote = true;
      } else if (quotes == 2 && inQuote) {
        inQuote = false;
      } else {
        keep(c);
      }
      ++i;
      continue;
    }

    if (!inQuote && Contains(delimiters, c)) {
      m_tokens.push_back(std::move(token));
      m_offsets.push_back(start);
      token.clear();
      quotes = 0;
      ++i;
      // The run is skipped after storing, so ",,a" still yields an empty token before "a".
      if (merge)
        while (i < n && Contains(delimiters, text[i])) ++i;
      continue;
    }

    keep(c);
    ++i;
  }

  // An unclosed quoted part that ends in an escaped quote loses that quote.
  if (quotes == 1 && inQuote && !token.empty() && token.back() == quote) token.pop_back();
  if (!token.empty()) {
    m_tokens.push_back(std::move(token));
    m_offsets.push_back(start);
  }
  return GetCount();
}

bool CTokenizer::GetInt(int index, int& value) const {
  if (!IsValid(index)) return false;
  // The symmetric limit makes the cast lossless; "-2147483648" gives -2147483647.
  value = static_cast<int>(LeadingNumber(m_tokens[index], INT32_MAX, NumberRule::kAtol));
  return true;
}

bool CTokenizer::GetDouble(int index, double& value) const {
  if (!IsValid(index)) return false;
  value = std::strtod(m_tokens[index].c_str(), nullptr);
  return true;
}

bool CTokenizer::GetLong(int index, long& value) const {
  if (!IsValid(index)) return false;
  value = static_cast<long>(LeadingNumber(m_tokens[index], std::numeric_limits<long>::max(), NumberRule::kAtol));
  return true;
}

bool CTokenizer::GetToken(int index, std::string& token) const {
  if (!IsValid(index)) return false;
  token = m_tokens[index];
  return true;
}

int CTokenizer::GetOffset(int index) const { return IsValid(index) ? m_offsets[index] : -1; }

void CTokenizer::SetToken(int index, std::string_view token) {
  // The offset stays that of the replaced token.
  if (IsValid(index)) m_tokens[index] = token;
}
