// Sort words, sort positions, like patterns and the display markers they
// drop, as pages get them from GenerateSortword, GenerateSortPos and
// BuildLikePattern (Windows-1252 words; French letters included).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "dataholder/DataHolder.h"
#include "dataholder/SortPosition.h"

namespace {

TEST(SortPositionTest, PositionsOfKnownWords) {
  struct Case {
    const char* language;
    const char* word;
    std::uint32_t position;
  };
  const Case cases[] = {
      // German side: 100,000,000, lower case only 3,000,000, no gender marker 100,000.
      {"GER", "haus", 103100000},
      {"DE", "haus", 103100000},
      {"GER", "h\xE4user", 113100000},  // one umlaut
      {"GER", "2haus", 104100000},       // a digit; no other character
      // "/" is an other character of the main part (weight 9 - 4 with a key
      // of 7 letters), the tail "xyz" gives 0 * 1 * 2 -> T = 2.
      {"GER", "haus/xyz", 105105200},
      // A capital first letter: 7,000,000 and its weight (key "STRASSE": 9 - 0); sharp s is an umlaut.
      {"GER", "Stra\xDF" "e", 117109000},
      // Key "HAUS" (4 letters): weights 25 - high nibble * (3 - position):
      // H 13, blank 26, "[" 35, "]" 45; their sum 119 reduced (* 6 / 7) to 87.
      // "[N]" gives 400,000.
      {"GER", "Haus [n]", 107487000},
      // A final dash: 200,000,000; key "VORORT": V 9, "-" 9 - 6 + 1.
      {"GER", "Vorort-", 207113000},
      // "OBS." adds 200,000,000; key "OBS": "." 25 - 2 * 0.
      {"GER", "obs.", 305125000},
      // English side: 990,000,000 less the blanks, lower case only 30,000,000.
      {"ENG", "house", 1020000000},
      {"EN", "house", 1020000000},
      // French words sort like English ones.
      {"FRA", "\xE9l\xE8ve", 1020000000},
      {"FR", "gar\xE7on", 1020000000},
      {"FRA", "\xC9l\xE8ve", 70000000 + 990000000 + 9000},  // capital E acute at position 0
      // The language is compared exactly.
      {"ger", "haus", 0},
      {"eng", "house", 0},
      {"XX", "haus", 0},
  };
  CDataHolder holder;
  for (const Case& c : cases) {
    EXPECT_EQ(holder.GenerateSortPos(c.language, c.word), c.position) << c.language << " " << c.word;
  }
}

TEST(SortPositionTest, MarkersDoNotChangeSortWordsOrPositions) {
  CDataHolder holder;
  for (const char* language : {"GER", "ENG", "FRA"}) {
    EXPECT_EQ(holder.GenerateSortPos(language, "colour{bGB}b"), holder.GenerateSortPos(language, "colour"));
    EXPECT_EQ(holder.GenerateSortword(language, "colour{bGB}b"), holder.GenerateSortword(language, "colour"));
    EXPECT_EQ(holder.GenerateSortPos(language, "Haus{gn}g"), holder.GenerateSortPos(language, "Haus"));
  }
}

TEST(SortPositionTest, CharacterWeightsByKeyLength) {
  const CSortPosition position;
  // Short keys weigh by the character's high four bits and the position.
  EXPECT_EQ(position.GetCharWeight('A', 0, 3), 25 - 4 * 3);
  EXPECT_EQ(position.GetCharWeight('A', 3, 3), 25);
  EXPECT_EQ(position.GetCharWeight('A', 2, 7), 7);
  EXPECT_EQ(position.GetCharWeight('A', 2, 12), 16);
  EXPECT_EQ(position.GetCharWeight('A', 14, 20), 7);
  EXPECT_EQ(position.GetCharWeight('A', 23, 20), 2);  // 6 - sqrt(16)
  EXPECT_EQ(position.GetCharWeight('A', 16, 50), 6);  // 10 - sqrt(16)
  // A blank weighs one less, a dash one more, and nothing less than 1.
  EXPECT_EQ(position.GetCharWeight(' ', 2, 7), 6);
  EXPECT_EQ(position.GetCharWeight('-', 2, 7), 8);
  EXPECT_EQ(position.GetCharWeight('A', 100, 50), 1);
}

TEST(SortPositionTest, MainPartEndsAtTheSlashAfterTheLastUnit) {
  const CSortPosition position;
  EXPECT_EQ(position.GetWordPartLength("Kilometer {u}u/km/h"), 14u);
  EXPECT_EQ(position.GetWordPartLength("km/h"), 4u);
  EXPECT_EQ(position.GetWordPartLength("{u}u"), 4u);
}

TEST(SortWordTest, SortKeysOfEachLanguage) {
  CDataHolder holder;
  EXPECT_EQ(holder.GenerateSortword("GER", "Stra\xDF" "e"), "STRASSE");
  EXPECT_EQ(holder.GenerateSortword("DE", "Haus {gn}g"), "HAUS");
  // French letters: accents, the c-cedilla and the oe ligature.
  EXPECT_EQ(holder.GenerateSortword("FRA", "gar\xE7on"), "GARCON");
  EXPECT_EQ(holder.GenerateSortword("FR", "\xE9l\xE8ve"), "ELEVE");
  EXPECT_EQ(holder.GenerateSortword("FRA", "c\x9C" "ur"), "COUR");
  EXPECT_EQ(holder.GenerateSortword("FRA", "No\xEBl"), "NOEL");
  // Numbers and signs are spelled in the key's language.
  EXPECT_EQ(holder.GenerateSortword("GER", "3 & 4"), "DREIUNDVIER");
  EXPECT_EQ(holder.GenerateSortword("ENG", "3 & 4"), "THREEANDFOUR");
  EXPECT_EQ(holder.GenerateSortword("FRA", "3 & 4"), "TROISETQUATRE");
  EXPECT_EQ(holder.GenerateSortword("fra", "gar\xE7on"), "GARCON");  // codes in any case
  EXPECT_EQ(holder.GenerateSortword("XX", "Haus"), "");
}

TEST(SortWordTest, StripMarkers) {
  CDataHolder holder;
  struct Case {
    const char* text;
    const char* stripped;
  };
  const Case cases[] = {
      {"Haus {gn}g", "Haus "},
      {"flat {bGB}b", "flat "},
      {"colour {bGB}b {bUS}b", "colour  "},
      {"H\xE4user {gnpl}g", "H\xE4user "},
      {"word {bobs.}b", "word "},
      {"Kilometer pro Stunde {u}u/km/h", "Kilometer pro Stunde {u}u"},  // cut at the "/" after the last "}u"
      {"a/b", "a/b"},                                                  // no "}u": no cut
      {"{4x}4 y {5z}5", "x y z"},
      {"{2m}2 stays? no", " stays? no"},  // digit forms go too
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(holder.StripMarkers(c.text), c.stripped) << c.text;
}

TEST(LikePatternTest, LetterMasks) {
  struct Case {
    const char* word;
    std::uint32_t mask;
  };
  const Case cases[] = {
      {"abc", 7},
      {"ABC", 7},
      {"aAz", 1u | (1u << 25)},
      {"123 -./", 0},
      {"", 0},
      {"\xE4", 1u << 3},  // 228 & 127 is "d"
      // French letters count as the character of their low seven bits.
      {"gar\xE7on", (1u << 6) | (1u << 0) | (1u << 17) | (1u << 14) | (1u << 13)},  // 231 & 127 is "g"
      {"c\x9C" "ur", (1u << 2) | (1u << 20) | (1u << 17)},                      // 156 & 127 is a control code
      {"{bGB}b", (1u << 1) | (1u << 6)},  // markers are not removed
  };
  CDataHolder holder;
  for (const Case& c : cases) EXPECT_EQ(holder.BuildLikePattern(c.word), c.mask) << c.word;
}

}  // namespace
