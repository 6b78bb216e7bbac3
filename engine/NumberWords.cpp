// Numbers in words for the sort keys. The words are keys, not display texts:
// they must stay exactly as the dictionary's index was keyed with them, the
// odd ones ("FOURTY", "CINQUE", "VINGTTROIX") included.
#include <algorithm>
#include <array>
#include <string_view>

#include "engine/SortKeyBuilder.h"
#include "platform/text/Cp1252.h"

namespace {

// Indexed by the number itself, 0 to 19. Entry 0 is not reached from SpellNumberEN, which returns
// the empty text for 0 first.
constexpr std::array<std::string_view, 20> kUnitsEN = {
    "ZERO",    "ONE",    "TWO",      "THREE",    "FOUR",     "FIVE",    "SIX",
    "SEVEN",   "EIGHT",  "NINE",     "TEN",      "ELEVEN",   "TWELVE",  "THIRTEEN",
    "FOURTEEN", "FIFTEEN", "SIXTEEN", "SEVENTEEN", "EIGHTEEN", "NINETEEN"};
// Indexed by the tens digit; entries 0 and 1 are empty because numbers below 20 come from
// kUnitsEN.
constexpr std::array<std::string_view, 10> kTensEN = {
    "", "", "TWENTY", "THIRTY", "FOURTY", "FIFTY", "SIXTY", "SEVENTY", "EIGHTY", "NINETY"};
// Indexed by thousands level. Entry 0 only keeps the levels aligned: SpellNumberEN writes its
// "HUNDRED" as a literal and asks Scale for level + 1.
constexpr std::array<std::string_view, 4> kScalesEN = {"HUNDRED", "THOUSAND", "MILLION", "MILLIARD"};

// Umlauts are written as their base letter ("FUNF", "ZWOLF"). "EIN" stands without the final S
// because it also starts compounds; NumberToWordsDE adds the S for a lone 1.
constexpr std::array<std::string_view, 20> kUnitsDE = {
    "NULL",     "EIN",      "ZWEI",     "DREI",     "VIER",     "FUNF",     "SECHS",
    "SIEBEN",   "ACHT",     "NEUN",     "ZEHN",     "ELF",      "ZWOLF",    "DREIZEHN",
    "VIERZEHN", "FUNFZEHN", "SECHZEHN", "SIEBZEHN", "ACHTZEHN", "NEUNZEHN"};
constexpr std::array<std::string_view, 10> kTensDE = {
    "", "", "ZWANZIG", "DREISSIG", "VIERZIG", "FUNFZIG", "SECHZIG", "SIEBZIG", "ACHTZIG", "NEUNZIG"};
constexpr std::array<std::string_view, 4> kScalesDE = {"HUNDERT", "TAUSEND", "MILLION", "MILLIARDE"};

// These serve the groups and remainders of numbers above 100. They differ from kWholeFR at 5, so 5
// is keyed "CINQ" but 105 "UNCENTCINQUE".
constexpr std::array<std::string_view, 20> kUnitsFR = {
    "ZERO",  "UN",    "DEUX",   "TROIS",    "QUATRE", "CINQUE", "SIX",
    "SEPT",  "HUIT",  "NEUF",   "DIX",      "ONZE",   "DOUZE",  "TREIZE",
    "QUATORZE", "QUINZE", "SEIZE", "DIXSEPT", "DIXHUIT", "DIXNEUF"};
// The tens 3 to 7 have no word of their own here.
constexpr std::array<std::string_view, 10> kTensFR = {
    "", "", "VINGT", "", "", "", "", "", "QUATREVINGT", "QUATREVINGTDIX"};
constexpr std::array<std::string_view, 4> kScalesFR = {"CENT", "MILLE", "MILLION", "MILLIARDE"};

// The French numbers 1 to 100 as whole words (index 0 unused).
constexpr std::array<std::string_view, 101> kWholeFR = {
    "",
    "UN", "DEUX", "TROIS", "QUATRE", "CINQ", "SIX", "SEPT", "HUIT", "NEUF",
    "DIX", "ONZE", "DOUZE", "TREIZE", "QUATORZE", "QUINZE", "SEIZE", "DIXSEPT", "DIXHUIT", "DIXNEUF",
    "VINGT", "VINGTETUN", "VINGTDEUX", "VINGTTROIX", "VINGTQUATRE", "VINGTCINQ", "VINGTSIX",
    "VINGTSEPT", "VINGTHUIT", "VINGTNEUF",
    "TRENTE", "TRENTEETUN", "TRENTEDEUX", "TRENTETROIS", "TRENTEQUATRE", "TRENTECINQ", "TRENTESIX",
    "TRENTESEPT", "TRENTEHUIT", "TRENTENEUF...",
    "QUARANTE", "QUARANTEETUN", "QUARANTEDEUX", "QUARANTETROIS", "QUARANTEQUATRE", "QUARANTECINQ",
    "QUARANTESIX", "QUARANTESEPT", "QUARANTEHUIT", "QUARANTENEUF",
    "CINQUANTE", "CINQUANTEETUN", "CINQUANTEDEUX", "CINQUANTETROIS", "CINQUANTEQUATRE",
    "CINQUANTECINQ", "CINQUANTESIX", "CINQUANTESEPT", "CINQUANTEHUIT", "CINQUANTENEUF",
    "SOIXANTE", "SOIXANTEETUN", "SOIXANTEDEUX", "SOIXANTETROIS", "SOIXANTEQUATRE", "SOIXANTECINQ",
    "SOIXANTESIX", "SOIXANTESEPT", "SOIXANTEHUIT", "SOIXANTENEUF",
    "SOIXANTEDIX", "SOIXANTEONZE", "SOIXANTEDOUZE", "SOIXANTETREIZE", "SOIXANTEQUATORZE",
    "SOIXANTEQUINZE", "SOIXANTESEIZE", "SOIXANTEDIXSEPT", "SOIXANTEDIXHUIT", "SOIXANTEDIXNEUF",
    "QUATREVINGT", "QUATREVINGTUN", "QUATREVINGTDEUX\xB4", "QUATREVINGTTROIS", "QUATREVINGTQUATRE",
    "QUATREVINGTCINQ", "QUATREVINGTSIX", "QUATREVINGTSEPT", "QUATREVINGTHUIT", "QUATREVINGTNEUF",
    "QUATREVINGTDIX", "QUATREVINGTONZE", "QUATREVINGTDOUZE", "QUATREVINGTTREIZE",
    "QUATREVINGTQUATORZE", "QUATREVINGTQUINZE", "QUATREVINGTSEIZE", "QUATREVINGTDIXSEPT",
    "QUATREVINGTDIXHUIT", "QUATREVINGTDIXNEUF",
    "CENT"};

// The scale word of a thousands level (1 thousand, 2 million, 3 milliard).
// A 32-bit number reaches level 3 at most.
std::string_view Scale(const std::array<std::string_view, 4>& scales, int level) {
  // The clamp keeps the index inside the four entries whatever level is passed.
  return scales[static_cast<std::size_t>(std::clamp(level, 0, 3))];
}

}  // namespace

// Works by recursion on groups of three digits, with `level` counting the thousands steps already
// taken. 1002003 first spells 1002 at level 1 as "ONEMILLIONTWO", then adds "THOUSANDS" and
// "THREE". Zero gives the empty text, so that an empty remainder adds nothing: 300 is
// "THREEHUNDRED".
std::string CSortKeyBuilder::SpellNumberEN(std::uint32_t number, int level) const {
  if (number == 0) return {};
  if (number < 20) return std::string(kUnitsEN[number]);
  if (number < 100) {
    std::string words(kTensEN[number / 10]);
    if (number % 10 != 0) words += kUnitsEN[number % 10];
    return words;
  }
  if (number < 1000) return SpellNumberEN(number / 100, level) + "HUNDRED" + SpellNumberEN(number % 100, level);
  std::string words = SpellNumberEN(number / 1000, level + 1);
  // The comparison is made before the scale word is added. Only a group that is exactly "ONE"
  // stays singular: 1005 gives "ONETHOUSANDFIVE", 21005 "TWENTYONETHOUSANDSFIVE".
  const bool one = words == "ONE";
  words += Scale(kScalesEN, level + 1);
  if (!one) words += "S";
  return words + SpellNumberEN(number % 1000, level);
}

// Uses the same grouping as SpellNumberEN with German word order and endings: 2003004 becomes
// "ZWEIMILLIONENDREITAUSENDVIER". The leading "EIN" of 100 or 1000 is still present here;
// NumberToWordsDE removes it.
std::string CSortKeyBuilder::SpellNumberDE(std::uint32_t number, int level) const {
  if (number == 0) return {};
  if (number < 20) return std::string(kUnitsDE[number]);
  if (number < 100) {
    if (number % 10 == 0) return std::string(kTensDE[number / 10]);
    // The unit comes before the ten: 21 is "EINUNDZWANZIG".
    return std::string(kUnitsDE[number % 10]) + "UND" + std::string(kTensDE[number / 10]);
  }
  if (number < 1000) return SpellNumberDE(number / 100, level) + "HUNDERT" + SpellNumberDE(number % 100, level);
  std::string words = SpellNumberDE(number / 1000, level + 1);
  // The thousands word takes no ending. From level 2 on the scale word is a feminine noun, so a
  // single one turns "EIN" into "EINE" and more than one adds "EN": 1005000 is
  // "EINEMILLIONFUNFTAUSEND".
  if (level + 1 == 1) {
    words += Scale(kScalesDE, 1);
  } else if (words == "EIN") {
    words += "E";
    words += Scale(kScalesDE, level + 1);
  } else {
    words += Scale(kScalesDE, level + 1);
    words += "EN";
  }
  return words + SpellNumberDE(number % 1000, level);
}

// Through NumberToWordsFR this sees whole numbers above 100 only; smaller values arrive as groups
// or remainders of the recursion.
std::string CSortKeyBuilder::SpellNumberFR(std::uint32_t number, int level) const {
  if (number == 0) return {};
  if (number < 20) return std::string(kUnitsFR[number]);
  if (number < 100) {
    if (number % 10 == 0) return std::string(kTensFR[number / 10]);
    // The unit stands before the ten, joined by "ET", unlike in kWholeFR: 21 alone is "VINGTETUN",
    // but 121 is "UNCENTUNETVINGT". Index keys depend on both forms.
    return std::string(kUnitsFR[number % 10]) + "ET" + std::string(kTensFR[number / 10]);
  }
  if (number < 1000) return SpellNumberFR(number / 100, level) + "CENT" + SpellNumberFR(number % 100, level);
  std::string words = SpellNumberFR(number / 1000, level + 1);
  // "MILLE" stays unchanged, while the higher scale words take "S" after more than one: 2001000 is
  // "DEUXMILLIONSUNMILLE".
  if (level + 1 == 1) {
    words += Scale(kScalesFR, 1);
  } else if (words == "UN") {
    words += "E";
    words += Scale(kScalesFR, level + 1);
  } else {
    words += Scale(kScalesFR, level + 1);
    words += "S";
  }
  return words + SpellNumberFR(number % 1000, level);
}

std::string CSortKeyBuilder::NumberToWordsEN(std::uint32_t number) const {
  // Zero needs its word here because SpellNumberEN returns the empty text for it.
  if (number == 0) return "ZERO";
  return SpellNumberEN(number, 0);
}

std::string CSortKeyBuilder::NumberToWordsDE(std::uint32_t number) const {
  if (number == 0) return "NULL";
  std::string words = SpellNumberDE(number, 0);
  // German says "hundert" and "tausend" without the "ein", and counts "eins".
  const std::string head = platform::MakeUpper1252(std::string_view(words).substr(0, 10));
  // Both heads are exactly ten letters, the length cut off above. 100 becomes "HUNDERT" and 1234
  // starts with "TAUSEND", while 21 keeps its "EIN". The S is added only when "EIN" is the whole
  // result, so 1 is "EINS" but 101 is "HUNDERTEIN".
  if (head == "EINHUNDERT" || head == "EINTAUSEND")
    words.erase(0, 3);
  else if (words == "EIN")
    words += "S";
  return words;
}

std::string CSortKeyBuilder::NumberToWordsFR(std::uint32_t number) const {
  if (number == 0) return "ZERO";
  // The table must keep its 101 entries, since 100 is read from it too and gives plain "CENT",
  // where SpellNumberFR would give "UNCENT".
  if (number <= 100) return std::string(kWholeFR[number]);
  return SpellNumberFR(number, 0);
}
