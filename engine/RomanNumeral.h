#pragma once
// Reading roman numerals, for the short numeral at the end of a word that a
// sort key writes as a number ("Heinrich IV" is keyed like "Heinrich 4").
#include <string_view>

class CRomanNumeral {
 public:
  CRomanNumeral() = default;
  virtual ~CRomanNumeral() = default;

  // True when `text` is not empty and each of its characters is one of the
  // capitals "IVXLCDM" ("iv" is not a numeral here).
  virtual bool IsRomanNumeral(std::string_view text) const;
  // The value of `text` (0 for an empty text): each digit but the last counts
  // negative when the next digit is worth more, the last always positive.
  // The order of the digits is not checked ("IIV" is 5, "VX" is 5); the value
  // saturates at the largest int.
  virtual int ToNumber(std::string_view text) const;
  // The value of one digit after upper-casing: I 1, V 5, X 10, L 50, C 100,
  // D 500, M 1000, any other character 0.
  virtual int DigitValue(char digit) const;
  // True for the small letters "v", "l" and "d" only: the digits that never
  // stand before a larger one.
  virtual bool IsNotSubtractable(char digit) const;
};
