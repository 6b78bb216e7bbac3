/*
 * Pins the exact words CSortKeyBuilder spells for numbers in English, German and French, and how
 * CRomanNumeral reads Roman numerals. Each language test runs a table through NumberToWords and
 * then calls SpellNumber directly, because the two entry points differ for some numbers, zero
 * among them. A further test derives a builder to show that the recursion and MakeSortKey both
 * reach an overridden step. The Roman tests build their own reader and share nothing with the word
 * tests.
 */
#include <gtest/gtest.h>

#include "engine/RomanNumeral.h"
#include "engine/SortKeyBuilder.h"

namespace {

struct WordsCase {
  std::uint32_t number;
  std::string words;
};

// Builders with no rules: number words do not depend on them.
CSortKeyBuilder& Builder() {
  // Built at the first call, then shared by the three language tests.
  static CSortKeyBuilder builder(std::make_shared<const CSortRules>());
  return builder;
}

TEST(NumberWordsTest, English) {
  // Smaller scale words stay even when their group is zero, so 1000000 ends in THOUSANDS. A scale
  // word is singular after ONE and plural otherwise. The last row is the largest 32-bit value,
  // split as 4, 294, 967 and 295.
  const WordsCase cases[] = {
      {0, "ZERO"},
      {7, "SEVEN"},
      {19, "NINETEEN"},
      {20, "TWENTY"},
      {21, "TWENTYONE"},
      {40, "FOURTY"},
      {99, "NINETYNINE"},
      {100, "ONEHUNDRED"},
      {115, "ONEHUNDREDFIFTEEN"},
      {1000, "ONETHOUSAND"},
      {2000, "TWOTHOUSANDS"},
      {2500, "TWOTHOUSANDSFIVEHUNDRED"},
      {1000000, "ONEMILLIONTHOUSANDS"},
      {2000000, "TWOMILLIONSTHOUSANDS"},
      {1000000000, "ONEMILLIARDMILLIONSTHOUSANDS"},
      {4294967295u,
       "FOURMILLIARDSTWOHUNDREDNINETYFOURMILLIONSNINEHUNDREDSIXTYSEVENTHOUSANDSTWOHUNDREDNINETYFIVE"},
  };
  for (const WordsCase& c : cases) EXPECT_EQ(Builder().NumberToWordsEN(c.number), c.words) << c.number;
  // The recursive step adds nothing for zero; ZERO comes only from NumberToWordsEN.
  EXPECT_EQ(Builder().SpellNumberEN(0, 0), "");
}

TEST(NumberWordsTest, German) {
  // Units precede tens, so 21 is EIN, UND, ZWANZIG. EINS is only for a lone 1: 101 and 1001 end in
  // EIN. A leading one is dropped before HUNDERT and TAUSEND but kept inside the number, as 1100
  // shows.
  const WordsCase cases[] = {
      {0, "NULL"},
      {1, "EINS"},
      {5, "FUNF"},
      {12, "ZWOLF"},
      {21, "EINUNDZWANZIG"},
      {30, "DREISSIG"},
      {100, "HUNDERT"},
      {101, "HUNDERTEIN"},
      {201, "ZWEIHUNDERTEIN"},
      {1000, "TAUSEND"},
      {1001, "TAUSENDEIN"},
      {1100, "TAUSENDEINHUNDERT"},
      {2000, "ZWEITAUSEND"},
      {21000, "EINUNDZWANZIGTAUSEND"},
      {1000000, "EINEMILLIONTAUSEND"},
      {2000000, "ZWEIMILLIONENTAUSEND"},
      {1000000000, "EINEMILLIARDEMILLIONENTAUSEND"},
  };
  for (const WordsCase& c : cases) EXPECT_EQ(Builder().NumberToWordsDE(c.number), c.words) << c.number;
  EXPECT_EQ(Builder().SpellNumberDE(0, 0), "");
  // The bare step keeps the forms used inside longer numbers: EIN and EINHUNDERT, where
  // NumberToWordsDE gives EINS and HUNDERT.
  EXPECT_EQ(Builder().SpellNumberDE(1, 0), "EIN");
  EXPECT_EQ(Builder().SpellNumberDE(100, 0), "EINHUNDERT");
}

TEST(NumberWordsTest, French) {
  const WordsCase cases[] = {
      {0, "ZERO"},
      {1, "UN"},
      {5, "CINQ"},
      {17, "DIXSEPT"},
      {21, "VINGTETUN"},
      {23, "VINGTTROIX"},
      {39, "TRENTENEUF..."},
      {71, "SOIXANTEONZE"},
      {82, "QUATREVINGTDEUX\xB4"},
      {99, "QUATREVINGTDIXNEUF"},
      {100, "CENT"},
      {105, "UNCENTCINQUE"},
      {121, "UNCENTUNETVINGT"},
      {135, "UNCENTCINQUEET"},
      {170, "UNCENT"},
      {180, "UNCENTQUATREVINGT"},
      {1000, "UNMILLE"},
      {2000, "DEUXMILLE"},
      {1000000, "UNEMILLIONMILLE"},
      {3000000, "TROISMILLIONSMILLE"},
  };
  for (const WordsCase& c : cases) EXPECT_EQ(Builder().NumberToWordsFR(c.number), c.words) << c.number;
  EXPECT_EQ(Builder().SpellNumberFR(0, 0), "");
  // The step's form of 5 differs from the CINQ of NumberToWordsFR; it is the one that ends 105 in
  // the table.
  EXPECT_EQ(Builder().SpellNumberFR(5, 0), "CINQUE");
  EXPECT_EQ(Builder().SpellNumberFR(23, 0), "TROISETVINGT");
}

// The recursive steps go through the virtual operations, so a derived
// builder can change the words of one language.
TEST(NumberWordsTest, DerivedBuilderReplacesWords) {
  class CShoutingOne : public CSortKeyBuilder {
   public:
    CShoutingOne() : CSortKeyBuilder(std::make_shared<const CSortRules>()) {}
    std::string SpellNumberEN(std::uint32_t number, int level) const override {
      return number == 1 ? "UNO" : CSortKeyBuilder::SpellNumberEN(number, level);
    }
  };
  const CShoutingOne builder;
  // 1001 meets the override twice, once for the thousands group and once for the rest.
  EXPECT_EQ(builder.NumberToWordsEN(1001), "UNOTHOUSANDSUNO");
  EXPECT_EQ(builder.MakeSortKey("101", "EN"), "UNOHUNDREDUNO");
}

TEST(RomanNumeralTest, Values) {
  struct Case {
    const char* text;
    bool roman;
    int value;
  };
  // The two answers are independent: "iv" and "IVa" are no Roman numerals yet still read as 4. The
  // values fit subtracting a digit that is smaller than its right neighbour: IIV is 1 - 1 + 5 = 5,
  // and IVX is -1 - 5 + 10 = 4.
  const Case cases[] = {
      {"IV", true, 4},     {"iv", false, 4},   {"", false, 0},   {"MCMXC", true, 1990},
      {"IIII", true, 4},   {"IIV", true, 5},   {"VX", true, 5},  {"XIV", true, 14},
      {"MMXXVI", true, 2026}, {"IVX", true, 4}, {"I", true, 1}, {"IVa", false, 4},
      {"A", false, 0},     {"IX", true, 9},
  };
  const CRomanNumeral roman;
  for (const Case& c : cases) {
    EXPECT_EQ(roman.IsRomanNumeral(c.text), c.roman) << c.text;
    EXPECT_EQ(roman.ToNumber(c.text), c.value) << c.text;
  }
}

TEST(RomanNumeralTest, DigitsAndSubtraction) {
  const CRomanNumeral roman;
  // Both cases count alike, and a character that is no Roman digit gives 0, even a byte above
  // 0x7F, which is negative where char is signed.
  const std::pair<char, int> digits[] = {{'I', 1}, {'v', 5},   {'X', 10}, {'l', 50},  {'C', 100},
                                         {'d', 500}, {'M', 1000}, {'A', 0}, {'\xCC', 0}, {'1', 0}};
  for (const auto& [digit, value] : digits) EXPECT_EQ(roman.DigitValue(digit), value) << digit;
  for (const char c : std::string("vld")) EXPECT_TRUE(roman.IsNotSubtractable(c)) << c;
  // Unlike DigitValue, this check depends on case: v, l and d give true, V, L and D give false.
  for (const char c : std::string("VLDixcm")) EXPECT_FALSE(roman.IsNotSubtractable(c)) << c;
}

TEST(RomanNumeralTest, LongTextDoesNotOverflow) {
  const CRomanNumeral roman;
  // The sum would be 3,000,000,000, above the int limit of 2,147,483,647, so the result has to
  // stop at the limit.
  EXPECT_EQ(roman.ToNumber(std::string(3'000'000, 'M')), std::numeric_limits<int>::max());
}

}  // namespace
