#include "engine/EntryText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(EntryText, MarkLikePatternCases) {
  struct Case {
    const char* headword;
    const char* pattern;
    bool marked;
    const char* result;
  };
  const Case cases[] = {
      // An equivalence covers one headword character and two pattern characters.
      {"Stra\xDF" "e", "strasse", true, "{xStra\xDF" "e}x"},
      {"a-b", "ab", true, "{xa-b}x"},
      {"ice cream", "icecream", true, "{xice cream}x"},
      {"H\xE4user", "hauser", true, "{xH\xE4user}x"},
      {"Hauser", "h\xE4user", true, "{xHauser}x"},
      {"Strasse", "Stra\xDF" "e", true, "{xStrasse}x"},
      // Case does not matter, both matches are marked.
      {"Haus und HAUS", "haus", true, "{xHaus}x und {xHAUS}x"},
      {"Haus {gn}g", "HAUS", true, "{xHaus}x {gn}g"},
      // Complete markers inside a match are skipped together with their blank.
      {"ab {gm}gc", "abc", true, "{xab {gm}gc}x"},
      {"ab{bGB}bc", "abc", true, "{xab{bGB}bc}x"},
      // Nothing at or after the "/" that follows the last "}u" is marked.
      {"{ukm}u/h km", "km", true, "{u{xkm}x}u/h km"},
      {"{ukm}u/h", "h", false, "{ukm}u/h"},
      // The first character must be equal as it stands.
      {"\xC4pfel", "apfel", false, "\xC4pfel"},
      {"\xC4pfel", "\xC4pfel", true, "{x\xC4pfel}x"},
      {"Haus", "maus", false, "Haus"},
      {"Haus", "hausboot", false, "Haus"},
      {"Haus", "", false, "Haus"},
      {"", "a", false, ""},
      // A "{" at the very end: the skip never runs past the text.
      {"ab{", "ab", true, "{xab}x{"},
      {"a{", "ab", false, "a{"},
  };
  for (const Case& c : cases) {
    std::string headword = c.headword;
    EXPECT_EQ(MarkLikePattern(headword, c.pattern), c.marked) << c.headword << " / " << c.pattern;
    EXPECT_EQ(headword, c.result) << c.headword << " / " << c.pattern;
  }
}

TEST(EntryText, MarkLikePatternWritesItsTraceLines) {
  std::vector<std::string> lines;
  std::string headword = "Haus";
  EXPECT_TRUE(MarkLikePattern(headword, "HAUS", [&](const std::string& line) { lines.push_back(line); }));
  const std::vector<std::string> expected = {"CRVMediumMemory::MarkLikePattern reached", "word: Haus lp: HAUS",
                                             "word2: {xHaus}x", "CRVMediumMemory::MarkLikePattern exit"};
  EXPECT_EQ(lines, expected);
}

TEST(EntryText, GetTransCutPos) {
  struct Case {
    const char* text;
    std::size_t pos;
  };
  const Case cases[] = {
      {"Haus", 4},
      {"{ukm}u/h", 6},
      {"a/b{ux}u", 8},               // no "/" after the last "}u"
      {"{ua}u/b{uc}u/d", 12},        // the "/" after the last "}u" counts
      {"{ua}u x/y/z", 7},            // the first "/" after it
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(GetTransCutPos(c.text), c.pos) << c.text;
}

TEST(EntryText, StripMarkers) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"Haus {gn}g", "Haus"},
      {"colour {bGB}b {bobs.}b", "colour"},
      {"{u5 km}u/h", "5 km"},
      {"{fFoo}f  bar {bUS}b  ", "Foo bar"},
      {"a   b", "a  b"},  // one pass: the first two blanks become one
      {"\t{iabc}i\r\n", "abc"},
      {"Mann {gm}g {gpl}g {gmpl}g {gfpl}g {gnpl}g {gpart}g {gf}g", "Mann"},
      {"", ""},
  };
  for (const Case& c : cases) {
    std::string text = c.in;
    StripMarkers(text);
    EXPECT_EQ(text, c.out) << c.in;
  }
}

TEST(EntryText, ComputeLikePattern) {
  EXPECT_EQ(ComputeLikePattern("HAUS"), (1u << 0) | (1u << 7) | (1u << 18) | (1u << 20));
  EXPECT_EQ(ComputeLikePattern("A-Z 1"), (1u << 0) | (1u << 25));
  EXPECT_EQ(ComputeLikePattern("haus\xC4"), 0u);
  EXPECT_EQ(ComputeLikePattern(""), 0u);
  // A word can hold a pattern only when the pattern's mask is a subset.
  const std::uint32_t word = ComputeLikePattern("STRASSE");
  EXPECT_EQ(word & ComputeLikePattern("TRA"), ComputeLikePattern("TRA"));
  EXPECT_NE(word & ComputeLikePattern("TRAM"), ComputeLikePattern("TRAM"));
}

TEST(EntryText, DeriveHeadword) {
  struct Case {
    const char* searchWord;
    int flag;
    const char* headword;
  };
  const Case cases[] = {
      {"HAUS", 0x80, "Haus"},
      {"HAUS", 0xC0, "haus"},
      {"HAUS", 0x88, "H\xE4us"},
      {"HAUS", 0x89, "Ha\xFCs"},
      {"HAUS", 0x8A, "Haus"},  // no third of a, o, u
      {"HAUS", 0x90, "Haus {if}i"},
      {"HAUS", 0x93, "Haus {ipl}i"},
      {"HAUS", 0x94, "Haus {bGB}b"},
      {"HAUS", 0x95, "Haus {bUS}b"},
      {"HAUS", 0x96, "Haus"},
      {"HAUS", 0x97, "Haus"},
      {"HAUS", 0xA8, "Hau-s"},
      {"HAUS", 0xA0, "Hau-S"},
      {"HAUS", 0xB0, "Hau S"},
      {"HAUS", 0xB8, "Hau s"},
      {"HAUS", 0xB9, "Haus "},  // position 4 = the length: appended
      {"HAUS", 0xBA, "Haus"},   // position 5: beyond the text
      {"HAUSTUERSC", 0x98, "Haustuersc"},  // shorter than 11: nothing
      {"HAUSTUERSCHL", 0x98, "Haustuersch l"},
      {"HAUSTUERSCH", 0x98, "Haustuersch "},
      {"ABCDEFGHIJKLMN", 0x98, "Abcdefghijk lmn"},
      {"HAUS", 0xE0, "hau-S"},
      {"", 0xA0, ""},
      {"", 0x88, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DeriveHeadword(c.searchWord, static_cast<unsigned char>(c.flag)), c.headword)
        << c.searchWord << " " << std::hex << c.flag;
}

}  // namespace
