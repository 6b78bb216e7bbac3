#pragma once
// Sort positions: a 32-bit number that intranet pages store beside a word so
// that their own lists order words of one sort key the way the dictionary
// does (lower case before capitals, plain words before words with digits,
// umlauts, dashes or "obs." markers, nouns by gender marker, ...). Only the
// length of the word's sort key enters; the rest comes from the word itself.
//
// Texts are Windows-1252. Brace pairs ("{" or "}" and the character after
// it) are display markup: every scan passes over them and counts them, and a
// character's position is its index minus the markup counted so far.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/SortKeyBuilder.h"

class CSortPosition {
 public:
  // Limits of the tail value on the two sides.
  static constexpr std::uint32_t kTailLimitDE = 49;
  static constexpr std::uint32_t kTailLimitEN = 99;

  // A position builder on the process-wide sort rules (option word 0).
  CSortPosition();
  virtual ~CSortPosition() = default;
  CSortPosition(const CSortPosition&) = delete;
  CSortPosition& operator=(const CSortPosition&) = delete;

  // The length of the main part of `text`: the first "/" at or after the
  // last "}u"; the whole length without "}u" or without a "/" after it.
  virtual std::size_t GetWordPartLength(std::string_view text) const;

  // The position of `word` in `language`: "GER" or "DE" the German side,
  // "ENG", "EN", "FRA" or "FR" the English side (the French words sort like
  // English ones); any other code (compared exactly, so "ger" too) gives 0.
  // `sortKey` is the word's sort key when the caller has it; without one the
  // builder makes it. Always below 2^31.
  virtual std::uint32_t GetSortPos(std::string_view language, std::string_view word,
                                   const std::optional<std::string>& sortKey) const;
  // The two sides (see GetSortPos).
  virtual std::uint32_t GetSortPosDE(std::string_view word, std::string_view sortKey) const;
  virtual std::uint32_t GetSortPosEN(std::string_view word, std::string_view sortKey) const;

  // The weight of character `c` at position `position` in a word whose sort
  // key has `keyLength` characters; at least 1.
  int GetCharWeight(unsigned char c, int position, std::size_t keyLength) const;

 private:
  CSortKeyBuilder m_builder;
};
