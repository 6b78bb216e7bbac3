#pragma once
// The list of the last 20 search words under the search field, kept in the
// registry as "lastvalue00" (newest) to "lastvalue19" below "Search\" of the
// client's home (REG_SZ; an empty text means no entry), and the optional
// replacement of German special letters while the user types.
#include <string>
#include <vector>

class CSearchWordList {
 public:
  static constexpr std::size_t kMaxWords = 20;

  // Reads lastvalue00 to lastvalue19 in this order; every non-empty text
  // becomes an entry of the list.
  void Load();
  // Puts `word` at the top of the list and writes the registry values: an
  // equal entry further down is removed, entries beyond 20 are dropped, and
  // lastvalueNN gets entry NN (the empty text where the list has none). An
  // empty word changes nothing.
  void Save(const std::string& word);

  // The entries, newest first (what the search field lists).
  const std::vector<std::string>& Words() const { return m_words; }
  // Replaces the list without writing it (the field's own edits).
  void SetWords(std::vector<std::string> words) { m_words = std::move(words); }

 private:
  std::vector<std::string> m_words;
};

// The special-letter replacement of the search field (Windows-1252 text):
// Ä, Ö, Ü, ä, ö, ü become A, O, U, a, o, u and ß becomes "ss". The selection
// [`selStart`, `selEnd`] (character positions) follows the text: a boundary
// behind a ß moves one place to the right, so a caret after a typed or pasted
// ß stays after it. Returns true when anything was replaced.
bool ReplaceUmlauts(std::string& text, int& selStart, int& selEnd);
