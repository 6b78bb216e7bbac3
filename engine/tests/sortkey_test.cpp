#include <gtest/gtest.h>

#include "engine/SortKeyBuilder.h"

namespace {

struct KeyCase {
  const char* language;
  std::string word;  // Windows-1252 bytes
  std::string key;
};

// Keys with the delivered rules (the build copies Sortword.ini next to the
// test program, where the builder looks for it).
TEST(SortKeyTest, DeliveredRules) {
  const KeyCase cases[] = {
      {"DE", "Stra\xDF" "e", "STRASSE"},
      {"DE", "\xC4pfel", "APFEL"},
      {"DE", "\xD6lfass", "OLFASS"},
      {"DE", "3x4", "DREIMALVIER"},
      {"DE", "3x", "DREIX"},
      {"DE", "50%", "FUNFZIGPROZENT"},
      {"DE", "12\xB0", "ZWOLFGRAD"},
      {"EN", "12\xB0", "TWELVEDEGREE"},
      {"FR", "12\xB0", "DOUZE"},
      {"DE", "Heinrich IV", "HEINRICHVIER"},
      {"DE", "Louis XIV", "LOUISXIV"},
      {"DE", "house [m]", "HOUSE"},
      {"EN", "house [m]", "HOUSE"},
      {"DE", "St. Anton", "SANKTANTON"},
      {"DE", "007", "SIEBEN"},
      {"DE", "0", "NULL"},
      {"EN", "0", "ZERO"},
      {"FR", "0", "ZERO"},
      {"DE", "1234567890", "HUNDERTDREIUNDZWANZIGMILLIONENVIERHUNDERTSECHSUNDFUNFZIGTAUSENDSIEBENHUNDERTNEUNUNDACHTZIG"},
      {"it", "Haus", ""},
      {"EN", "flat {bGB}b", "FLAT"},
  };
  for (const KeyCase& c : cases) EXPECT_EQ(GetSortKey(c.language, c.word), c.key) << c.language << " " << c.word;
}

}  // namespace
