#pragma once
// Splits a text into tokens at delimiter characters, with an optional quote
// character that keeps a quoted part together and backslash escapes. The
// multi-word search splits search phrases with it.
#include <string>
#include <string_view>
#include <vector>

class CTokenizer {
 public:
  // Replaces the token list by the tokens of `text` and returns their number.
  // - `delimiters`: each of these characters ends a token outside a quoted
  //   part; with `merge` a run of delimiters counts as one. An empty token
  //   between two delimiters is kept; an empty last token is not.
  // - `drop`: characters left out of the tokens (empty: none).
  // - `quote`: only '"' or ':' act as quote characters. A quote opening a
  //   token starts a quoted part and the next one ends it; both are dropped.
  // - Backslash: inside a quoted part "\n", "\r", "\t" give LF, CR and tab and
  //   "\" before any other character gives that character; "\$65$" gives the
  //   byte 65 inside and outside quoted parts. Outside, a backslash before any
  //   other character is dropped. A backslash at the end of the text or a
  //   "\$" without its closing "$" ends the reading.
  int Tokenize(std::string_view text, std::string_view delimiters, std::string_view drop,
               char quote, bool merge);

  int GetCount() const { return static_cast<int>(m_tokens.size()); }

  // The number at the start of the token at `index` as atoi/atof/atol read
  // it (a whole number beyond the type's largest gives that, or its
  // negative); false (and `value` unchanged) when the index is outside
  // 0..GetCount()-1.
  bool GetInt(int index, int& value) const;
  bool GetDouble(int index, double& value) const;
  bool GetLong(int index, long& value) const;

  // The token at `index`; false (and `token` unchanged) outside the range.
  bool GetToken(int index, std::string& token) const;

  // Offset in the tokenized text where the token at `index` starts; -1
  // outside the range.
  int GetOffset(int index) const;

  // Replaces the token at a valid `index`; ignored otherwise.
  void SetToken(int index, std::string_view token);

 private:
  bool IsValid(int index) const { return index >= 0 && index < GetCount(); }

  std::vector<std::string> m_tokens;
  std::vector<int> m_offsets;
};
