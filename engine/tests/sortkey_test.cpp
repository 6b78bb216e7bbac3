/*
 * Runs sort key building on tables of language, input bytes and expected key, and compares the
 * results byte for byte. Most tests go through GetSortKey, which relies on rules shared by the
 * whole process; two tests instead give a CSortKeyBuilder an empty rule set of their own, to show
 * what works without rules. The last test drops the shared rules and lets two threads load and use
 * them together, so it first records the right keys on one thread.
 */
#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/SortKeyBuilder.h"
#include "engine/SortwordIni.h"

namespace {

struct KeyCase {
  const char* language;
  std::string word;  // Windows-1252 bytes
  std::string key;
};

// A count of zero or less gives an empty string.
std::string Repeat(std::string_view text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// EXPECT rather than ASSERT lets the remaining rows run after a mismatch; language and word are
// printed to identify the failing row.
void ExpectKeys(const std::vector<KeyCase>& cases) {
  for (const KeyCase& c : cases) EXPECT_EQ(GetSortKey(c.language, c.word), c.key) << c.language << " " << c.word;
}

// Keys with the delivered rules (the build copies Sortword.ini next to the
// test program, where the builder reads it).
TEST(SortKeyTest, LettersAccentsAndCase) {
  // A literal is split after a hex escape when the next letter is itself a hex digit: "\xDFe"
  // would be read as one escape too large for a char, so "\xDF" and "e" stand apart.
  ExpectKeys({
      {"DE", "Stra\xDF" "e", "STRASSE"},
      {"DE", "Fu\xDF", "FUSS"},
      {"DE", "\xC4pfel", "APFEL"},
      {"DE", "\xD6lfass", "OLFASS"},
      {"DE", "\xFC" "ber", "UBER"},
      {"FR", "caf\xE9", "CAFE"},
      {"FR", "gar\xE7on", "GARCON"},
      {"FR", "\x9Cuvre", "OUVRE"},
      {"FR", "\x8Cuvre", "OUVRE"},
      {"EN", "\xC6sop", "ASOP"},
      {"EN", "Sm\xF8rrebr\xF8" "d", "SMORREBROD"},
      {"EN", "ma\xF1" "ana", "MANANA"},
      {"EN", "\x9A" "a\x9E" "i\xFF", "SAZIY"},
      {"DE", "H\xE4user-Stra\xDF" "e 'Nr.'", "HAUSERSTRASSENR"},
      {"DE", "\xDE\xD0\xD7x", "X"},  // no rule for these: dropped
  });
}

TEST(SortKeyTest, NumbersAndSigns) {
  // A blank between digits does not end a number, so "5 7" is read as 57, while "5-7" gives two
  // numbers. Leading zeros add nothing ("007" is 7), but they use up the nine digits that count:
  // "0000000001" keeps nine zeros and gives NULL.
  ExpectKeys({
      {"DE", "3x4", "DREIMALVIER"},
      {"DE", "3x", "DREIX"},
      {"DE", "3x4x5", "DREIMALVIERMALFUNF"},
      {"DE", "3xy", "DREIMALY"},  // the sign needs two characters after it, not a number
      {"DE", "x3", "XDREI"},
      {"EN", "3:4", "THREETOFOUR"},
      {"FR", "3:4", "TROISQUATRE"},
      {"DE", "3:", "DREI"},
      {"DE", "50%", "FUNFZIGPROZENT"},
      {"EN", "50%", "FIFTYPERCENT"},
      {"DE", "12\xB0", "ZWOLFGRAD"},
      {"EN", "12\xB0", "TWELVEDEGREE"},
      {"FR", "12\xB0", "DOUZE"},
      {"EN", "12\xBA", "TWELVEDEGREE"},
      {"DE", "12\"", "ZWOLFZOLL"},
      {"DE", "5-7", "FUNFSIEBEN"},
      {"DE", "5 7", "SIEBENUNDFUNFZIG"},
      {"DE", "$5", "DOLLARFUNF"},
      {"DE", "5$", "FUNFDOLLAR"},
      {"DE", "A&B", "AUNDB"},
      {"EN", "A+B", "AANDB"},
      {"FR", "\xA3" "5", "CINQ"},
      {"DE", "\xB5m", "MIKROM"},
      {"DE", "\xA7 3", "PARAGRAFDREI"},
      {"DE", "007", "SIEBEN"},
      {"DE", "0", "NULL"},
      {"EN", "0", "ZERO"},
      {"FR", "0", "ZERO"},
      {"DE", "1", "EINS"},
      {"FR", "23", "VINGTTROIX"},
      {"FR", "82", "QUATREVINGTDEUX\xB4"},
      {"DE", "100 Jahre", "HUNDERTJAHRE"},
      // Ten digits: the tenth is read over.
      {"DE", "1234567890",
       "HUNDERTDREIUNDZWANZIGMILLIONENVIERHUNDERTSECHSUNDFUNFZIGTAUSENDSIEBENHUNDERTNEUNUNDACHTZIG"},
      {"EN", "4000000009", "FOURHUNDREDMILLIONSTHOUSANDS"},
      {"DE", "0000000001", "NULL"},
  });
}

TEST(SortKeyTest, ReplacementsEliminationsAndWordParts) {
  // Replacements and eliminations can start with the same text: " US-" is replaced by US, while a
  // plain " US" is removed. "the US-Army" therefore keeps its US and "Dollar US" loses it, so the
  // replacement has to be tried before the shorter elimination can take effect.
  ExpectKeys({
      {"DE", "St. Anton", "SANKTANTON"},
      {"EN", "St. Anton", "SAINTANTON"},
      {"EN", "McDonald", "MACDONALD"},
      {"EN", "mcdonald", "MCDONALD"},  // replacements are case-sensitive
      {"DE", "km/sek.", "KMPROSEKUNDE"},
      {"FR", "3-m-Brett", "TROISMETREBRETT"},
      {"DE", "1-Loch", "EINLOCH"},
      {"EN", "1-Loch-Golf", "GOLF"},  // an empty replacement removes the text
      {"DE", "1:1", "EINSZUEINS"},
      {"EN", "1:1", "ONEBYONE"},
      {"FR", "1:1", ""},
      {"EN", "the US-Army", "THEUSARMY"},
      {"EN", "Dollar US", "DOLLAR"},
      {"DE", "house [m]", "HOUSE"},
      {"EN", "house [m]", "HOUSE"},
      {"DE", "Leute [pl]", "LEUTE"},
      {"EN", "colour GB", "COLOUR"},
      {"EN", "word obs.", "WORD"},
      {"EN", "word OBS.", "WORDOBS"},  // eliminations are case-sensitive
      {"EN", "flat {bGB}b", "FLAT"},
      {"DE", "Tor{u}u/Gate", "TOR"},
      {"DE", "Ein/Aus", "EINAUS"},  // a "/" ends the word only after "}u"
  });
}

TEST(SortKeyTest, TrailingRomanNumerals) {
  // A numeral counts only as the last thing in the word, after a blank, so the full stop in "IV."
  // is enough to leave the letters as they are. IIII is taken as four, whereas the rows with X or
  // C keep their letters.
  ExpectKeys({
      {"DE", "Heinrich IV", "HEINRICHVIER"},
      {"DE", "Louis XIV", "LOUISXIV"},
      {"DE", "Ludwig I", "LUDWIGEINS"},
      {"EN", "Henry III", "HENRYTHREE"},
      {"FR", "Henri IV", "HENRIQUATRE"},
      {"DE", "Teil IIII", "TEILVIER"},
      {"DE", "Papst Johannes XXIII", "PAPSTJOHANNESXXIII"},
      {"DE", "Typ iv", "TYPIV"},  // small letters are no numeral
      {"DE", "Heinrich IV.", "HEINRICHIV"},
      {"DE", "IV", "IV"},  // only after a blank
      {"DE", "Heinrich ", "HEINRICH"},
      {"DE", "Vitamin C", "VITAMINC"},
  });
}

TEST(SortKeyTest, LanguageCodes) {
  // The number 12 is used because its word differs in all three languages, so the key shows which
  // language was chosen.
  for (const char* code : {"DE", "de", "GER", "Ger"}) EXPECT_EQ(GetSortKey(code, "12"), "ZWOLF") << code;
  for (const char* code : {"EN", "en", "ENG", "eNg"}) EXPECT_EQ(GetSortKey(code, "12"), "TWELVE") << code;
  for (const char* code : {"FR", "fr", "FRA", "fra"}) EXPECT_EQ(GetSortKey(code, "12"), "DOUZE") << code;
  // The whole code must match, not just its start: "DEU" and "DE " fail although both begin with
  // DE. An unknown code gives an empty key even for plain letters.
  for (const char* code : {"it", "", "D", "DEU", "DE "}) EXPECT_EQ(GetSortKey(code, "Haus"), "") << code;
}

TEST(SortKeyTest, KeysHoldAtMost299Characters) {
  // Both the input and the key are limited to 299 characters, and the rows below separate the two
  // limits. With 298 letters and "12", the input cut leaves only the digit 1, whose word EINS then
  // has room for just its E.
  EXPECT_EQ(GetSortKey("DE", std::string(400, 'a')), std::string(299, 'A'));
  // The input is cut to 299 characters before the walk...
  EXPECT_EQ(GetSortKey("DE", std::string(298, 'a') + "12"), std::string(298, 'A') + "E");
  // ...and every word stops when the key is full.
  EXPECT_EQ(GetSortKey("DE", Repeat("100-", 100)), Repeat("HUNDERT", 100).substr(0, 299));
  // Each input byte gives SS, so 200 bytes would make 400 letters. As 299 is odd, the key ends in
  // the middle of a pair: 149 whole pairs and one S.
  EXPECT_EQ(GetSortKey("DE", Repeat("\xDF", 200)), std::string(299, 'S'));
}

TEST(SortKeyTest, WithoutRulesLettersNumbersAndNumeralsStillCount) {
  // An empty rule set has no character, sign or elimination entries. The sharp s and the percent
  // sign vanish and the M of "[m]" stays, while number words and trailing numerals do not depend
  // on the rules.
  const CSortKeyBuilder builder(std::make_shared<const CSortRules>());
  EXPECT_EQ(builder.MakeSortKey("Stra\xDF" "e 5", "DE"), "STRAEFUNF");
  EXPECT_EQ(builder.MakeSortKey("Heinrich IV", "DE"), "HEINRICHVIER");
  EXPECT_EQ(builder.MakeSortKey("50%", "DE"), "FUNFZIG");
  EXPECT_EQ(builder.MakeSortKey("house [m]", "EN"), "HOUSEM");
}

TEST(SortKeyTest, WordPartLength) {
  const CSortKeyBuilder builder(std::make_shared<const CSortRules>());
  // A "/" ends the part only with a "}u" before it and none after it. In "x}u/y}u" a mark follows
  // the slash, so all 7 characters count; in "a}u/b}u/c" the second slash, at index 7, is the end.
  const std::pair<std::string, std::size_t> cases[] = {
      {"", 0}, {"abc", 3}, {"a/b", 3}, {"a}ub/c", 4}, {"a/b}uc", 6}, {"x}u/y}u", 7}, {"}u/", 2}, {"a}u/b}u/c", 7}};
  for (const auto& [text, length] : cases) EXPECT_EQ(builder.GetWordPartLength(text), length) << text;
}

TEST(SortKeyTest, KeysCompareAsUnsignedBytes) {
  EXPECT_LT(CompareSortKeys("A", "B"), 0);
  EXPECT_GT(CompareSortKeys("AB", "A"), 0);
  EXPECT_EQ(CompareSortKeys("ABC", "ABC"), 0);
  EXPECT_GT(CompareSortKeys("QUATREVINGTDEUX\xB4", "QUATREVINGTDEUXZ"), 0);
  EXPECT_LT(CompareSortKeys("TRENTENEUF...", "TRENTENEUFA"), 0);
  // With a signed char, 0x80 would be -128 and sort before 0x7F; this pair catches a comparison
  // that forgets the conversion to unsigned.
  EXPECT_LT(CompareSortKeys("\x7F", "\x80"), 0);

  // Sorted by SortKeyLess, a key with a byte above 127 comes after the
  // letters; std::string's own order agrees.
  std::vector<std::string> keys = {"QUATREVINGTDEUX\xB4", "QUATREVINGTDEUXA", "\xB4", "ZEHN", "A"};
  std::vector<std::string> byStdLess = keys;
  std::sort(keys.begin(), keys.end(), SortKeyLess());
  EXPECT_EQ(keys, (std::vector<std::string>{"A", "QUATREVINGTDEUXA", "QUATREVINGTDEUX\xB4", "ZEHN", "\xB4"}));
  std::sort(byStdLess.begin(), byStdLess.end());
  EXPECT_EQ(byStdLess, keys);
}

// Builders on two threads at once, starting from unloaded rules so that the
// first loads race as well: every key must be the one built alone.
TEST(SortKeyTest, TwoThreadsBuildKeysAtOnce) {
  // The largest numbers, 499 * 7919 and 499 * 104729 (52259771), fit in an int and stay below ten
  // digits, so no digit is read over.
  std::vector<std::pair<std::string, std::string>> words;  // (language, word)
  for (int i = 0; i < 500; ++i) {
    words.emplace_back("DE", "Stra\xDF" "e " + std::to_string(i * 7919) + " Heinrich IV");
    words.emplace_back("EN", std::to_string(i * 104729) + "\xB0 McDonald's [m]");
    words.emplace_back("FR", "Henri " + std::string(i % 5, 'I') + " " + std::to_string(i) + "x" +
                                 std::to_string(i + 1));
  }
  // The reference keys must be built before ClearRules and before the threads start. Building them
  // loads the rules, so clearing afterwards is what brings back the unloaded state.
  std::vector<std::string> expected;
  for (const auto& [language, word] : words) expected.push_back(GetSortKey(language, word));

  CSortKeyBuilder::ClearRules();
  // Each thread appends only to its own list, so the lists need no lock; they are read after both
  // joins.
  std::vector<std::string> results[2];
  auto run = [&](int t) {
    for (int round = 0; round < 4; ++round)
      for (std::size_t i = t; i < words.size() + t; ++i) {
        // Thread 0 walks the 1500 words in order. Thread 1 steps by two, so in each round it meets
        // the even indexes twice; these still cover all three languages.
        const std::size_t k = (i * (t + 1)) % words.size();  // different orders
        results[t].push_back(std::to_string(k) + "=" + GetSortKey(words[k].first, words[k].second));
      }
  };
  std::thread a(run, 0);
  std::thread b(run, 1);
  a.join();
  b.join();
  for (const auto& list : results) {
    ASSERT_EQ(list.size(), 4 * words.size());
    for (const std::string& entry : list) {
      // The index before the sign is all digits, so the first "=" is the separator even if a key
      // held one.
      const std::size_t eq = entry.find('=');
      const std::size_t k = std::stoul(entry.substr(0, eq));
      ASSERT_EQ(entry.substr(eq + 1), expected[k]) << words[k].second;
    }
  }
  EXPECT_TRUE(CSortKeyBuilder::LoadRules()->HasSpecialChars());
}

}  // namespace
