#pragma once
// Sort keys: every word the engine compares is reduced to a text of capitals
// A-Z in which accents, case, grammar markers, blanks and punctuation no
// longer count, numbers are written in words of the key's language and a few
// signs are written as words. The dictionary's index is keyed by exactly these
// rules, so they must not change.
//
// Keys compare as unsigned bytes (CompareSortKeys; std::string's own
// comparison agrees): a key may hold bytes above 127.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/SortRules.h"

class CSortKeyBuilder {
 public:
  // Keys and their work texts hold at most this many characters.
  static constexpr std::size_t kMaxKeyLength = 299;

  // A builder on the process-wide rules. The first builder reads them from
  // "Sortword.ini" in the program's folder (see LoadRules). Option word 0.
  CSortKeyBuilder();
  // A builder on `rules` instead (never null), for tools and tests that bring
  // their own rule set.
  explicit CSortKeyBuilder(std::shared_ptr<const CSortRules> rules);
  virtual ~CSortKeyBuilder() = default;
  CSortKeyBuilder(const CSortKeyBuilder&) = delete;
  CSortKeyBuilder& operator=(const CSortKeyBuilder&) = delete;

  // Stores the option word. Every caller sets 1; the keys do not depend on it.
  virtual void SetFlags(std::uint32_t flags) { m_flags = flags; }

  // The sort key of `word` in `language` ("DE"/"GER", "EN"/"ENG",
  // "FR"/"FRA", without regard to case); an empty key for any other code.
  // The key has at most kMaxKeyLength characters.
  std::string MakeSortKey(std::string_view word, std::string_view language) const;

  // The length of the word part of `text`: the position of the first "/" at
  // or after the last "}u"; the whole length when there is no "}u" or no "/"
  // after it.
  virtual std::size_t GetWordPartLength(std::string_view text) const;

  // Numbers in words: capitals without blanks or hyphens, exactly as the
  // dictionary's index was keyed (odd entries included). `level` is the
  // nesting depth of thousands splits: 0 for the outermost call. The Spell
  // operations give an empty text for 0; every recursive step goes through
  // the virtual operation, so a derived builder can replace one language.
  virtual std::string SpellNumberEN(std::uint32_t number, int level) const;
  virtual std::string SpellNumberDE(std::uint32_t number, int level) const;
  virtual std::string SpellNumberFR(std::uint32_t number, int level) const;
  // "ZERO" for 0, else SpellNumberEN.
  virtual std::string NumberToWordsEN(std::uint32_t number) const;
  // "NULL" for 0, else SpellNumberDE with a leading "EIN" dropped before
  // "HUNDERT" or "TAUSEND" and a bare "EIN" made "EINS".
  virtual std::string NumberToWordsDE(std::uint32_t number) const;
  // "ZERO" for 0, the whole French words for 1 to 100, else SpellNumberFR.
  virtual std::string NumberToWordsFR(std::uint32_t number) const;

  // The process-wide rules. Reads "Sortword.ini" (any case of the name) in
  // the program's folder, or in the working folder when the program's folder
  // is unknown, unless a rule set with "SPECIALCHARS_SINGLE" rules is already
  // loaded; such a set stays loaded until ClearRules. A file that is missing
  // or holds no such rules gives a set without them, and the next call reads
  // again. Safe to call from any thread; never returns null.
  static std::shared_ptr<const CSortRules> LoadRules();
  // Drops the process-wide rules so that the next builder reads the file
  // again. Builders made before keep the rules they hold.
  static void ClearRules();

 private:
  std::uint32_t m_flags = 0;
  std::shared_ptr<const CSortRules> m_rules;
};

// The sort key of `word` in `language` from a short-lived builder on the
// process-wide rules with option word 1. Note the order: language first.
std::string GetSortKey(std::string_view language, std::string_view word);

// Compares two sort keys bytewise as unsigned characters: negative, zero or
// positive as `a` sorts before, with or after `b`.
int CompareSortKeys(std::string_view a, std::string_view b);

// Orders sort keys as CompareSortKeys does, for sorted containers.
struct SortKeyLess {
  bool operator()(std::string_view a, std::string_view b) const { return CompareSortKeys(a, b) < 0; }
};
