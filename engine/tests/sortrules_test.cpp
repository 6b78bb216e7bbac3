/*
 * Checks how the sort rules are read, from the text of the rule file up to the rules shared by the
 * process. The delivered text is parsed and compared table by table, and small hand-made section
 * buffers then exercise the parsers on repeated, broken and overlong lines. Tests with a temporary
 * folder cover the search for the file by name, and the last test covers loading once and loading
 * again after a clear.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/SortKeyBuilder.h"
#include "engine/SortRules.h"
#include "engine/SortwordIni.h"
#include "platform/fs/AtomicFile.h"

namespace {

namespace fs = std::filesystem;
using Replacements = std::vector<CSortRules::Replacement>;

std::string DeliveredFile() {
  std::string bytes;
  // ASSERT macros return without a value and so cannot be used in a function that returns a
  // string; after a failed read the caller still goes on to compare.
  EXPECT_TRUE(platform::ReadWholeFile(fs::path(KELMORAD_SOURCE_DIR) / "engine/data/Sortword.ini", bytes));
  return bytes;
}

// Section buffer of the given lines (NUL after each, NUL at the end).
std::string Section(std::initializer_list<std::string_view> lines) {
  std::string buffer;
  // The NUL is added as a char because the literal "\0" would append nothing. Two lines "a" and
  // "b" become a, NUL, b, NUL, NUL, so an empty line marks the end.
  for (std::string_view line : lines) (buffer += line) += '\0';
  return buffer + '\0';
}

TEST(SortRulesTest, CompiledInTextIsTheDeliveredFile) {
  const std::string file = DeliveredFile();
  EXPECT_EQ(SortwordIniText(), file);
  // CR LF line ends throughout.
  EXPECT_EQ(file.find("\n"), file.find("\r\n") + 1);
  EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), std::count(file.begin(), file.end(), '\r'));
}

TEST(SortRulesTest, DeliveredTables) {
  const auto rules = CSortRules::FromIniText(SortwordIniText());
  // The leading blank belongs to each of the first ten texts, so " US" is not found at the very
  // start of a word or inside one.
  const std::map<std::int32_t, std::string> eliminations = {
      {1, " obs."},  {2, " US"},     {3, " GB"},     {4, " [f]"},    {5, " [m]"}, {6, " [n]"}, {7, " [fpl]"},
      {8, " [mpl]"}, {9, " [npl]"}, {10, " [pl]"}, {11, "{u"}, {12, "}u"}, {13, "{b"}, {14, "}b"}};
  EXPECT_EQ(rules->TextsToEliminate(), eliminations);

  // Character rules: the capitals only (the small letters are commented out).
  std::map<int, std::string> chars;
  // Only the entries that are set are collected, so the comparison below catches a surplus rule as
  // well as a missing one.
  for (int c = 0; c < 256; ++c)
    if (rules->SpecialCharsSingle()[c]) chars[c] = *rules->SpecialCharsSingle()[c];
  std::map<int, std::string> expected;
  // Code 198, the AE ligature, gives a single A, which is why "\xC6sop" has the key ASOP.
  for (int c = 192; c <= 198; ++c) expected[c] = "A";
  expected[199] = "C";
  for (int c = 200; c <= 203; ++c) expected[c] = "E";
  for (int c = 204; c <= 207; ++c) expected[c] = "I";
  expected[209] = "N";
  // Code 140, the OE ligature, gives only O; the U in OUVRE is the word's own next letter.
  for (int c : {140, 210, 211, 212, 213, 214, 216}) expected[c] = "O";
  expected[138] = "S";
  expected[223] = "SS";
  for (int c = 217; c <= 220; ++c) expected[c] = "U";
  expected[159] = expected[221] = "Y";
  expected[142] = "Z";
  EXPECT_EQ(chars, expected);

  const auto& single = rules->SpecialSignsSingle(SortLanguage::German);
  EXPECT_EQ(single['%'], "PROZENT");
  EXPECT_EQ(rules->SpecialSignsSingle(SortLanguage::French)['%'], "POURCENT");
  EXPECT_EQ(rules->SpecialSignsSingle(SortLanguage::French)[163], "");  // an empty word is a rule
  EXPECT_EQ(rules->SpecialSignsSingle(SortLanguage::English)[181], "MICRO");
  // An unset entry differs from an empty word: here there is no rule at all for the sign.
  EXPECT_FALSE(single['#']);
  EXPECT_EQ(rules->SpecialSignsAfterNumber(SortLanguage::English)[176], "DEGREE");
  EXPECT_EQ(rules->SpecialSignsAfterNumber(SortLanguage::German)['"'], "ZOLL");
  EXPECT_EQ(rules->SpecialSignsBetweenNumbers(SortLanguage::German)['X'], "MAL");
  // The table holds only the capital, yet the key tests expect "3x4" to give DREIMALVIER, so the
  // builder has to look a small letter up by its capital.
  EXPECT_FALSE(rules->SpecialSignsBetweenNumbers(SortLanguage::German)['x']);
  EXPECT_EQ(rules->SpecialSignsBetweenNumbers(SortLanguage::English)[':'], "TO");

  // Comparing whole vectors fixes the order of the replacements as well as their texts.
  EXPECT_EQ(rules->SpecialReplacements(SortLanguage::German),
            (Replacements{{"/sek.", "PROSEKUNDE"}, {"-m-", "METER"}, {"1-Loch", "EINLOCH"}, {"St. ", "SANKT"},
                          {"1:1", "EINSZUEINS"}, {"Mc", "MAC"}, {" US-", "US"}}));
  EXPECT_EQ(rules->SpecialReplacements(SortLanguage::French),
            (Replacements{{"/sek.", "PARSECONDE"}, {"-m-", "METRE"}, {"1-Loch", ""}, {"St. ", "SAINT"},
                          {"1:1", ""}, {"Mc", "MAC"}, {" US-", "US"}}));
}

TEST(SortRulesTest, ParsersReadKeysAndValuesLikeTheFileFormat) {
  CSortRules rules;
  // Only the leading digits of a key count, so "07abc" is 7, and a repeated number takes the later
  // text. A line without "=" ends the reading: key 4 after "stop" is not stored. A lone quote and
  // a missing value both give an empty text.
  rules.ParseTextsToEliminate(Section({"3=\" GB\"", "07abc=\"x\"", "3=\" UK\"", "5=\"", "9=", "stop", "4=\"y\""}));
  EXPECT_EQ(rules.TextsToEliminate(),
            (std::map<std::int32_t, std::string>{{3, " UK"}, {7, "x"}, {5, ""}, {9, ""}}));

  // Codes modulo 256; a code 0 (or an empty one) ends the sequence.
  rules.ParseSpecialCharsSingle(Section({"321=66|67", "200=69|0|70", "201=|70", "202=72abc|73"}));
  EXPECT_EQ(rules.SpecialCharsSingle()[65], "BC");
  EXPECT_EQ(rules.SpecialCharsSingle()[200], "E");
  EXPECT_EQ(rules.SpecialCharsSingle()[201], "");
  EXPECT_EQ(rules.SpecialCharsSingle()[202], "HI");
  EXPECT_TRUE(rules.HasSpecialChars());

  // Three values at the first two bars; the French value keeps later bars;
  // values not given are no rules.
  rules.ParseSpecialSignsSingle(Section({"35=NUMMER|NUMBER|NUMERO", "35=RAUTE||", "64=AT", "126=A|B|C|D"}));
  EXPECT_EQ(rules.SpecialSignsSingle(SortLanguage::German)['#'], "RAUTE");
  EXPECT_EQ(rules.SpecialSignsSingle(SortLanguage::English)['#'], "");
  EXPECT_EQ(rules.SpecialSignsSingle(SortLanguage::German)['@'], "AT");
  EXPECT_FALSE(rules.SpecialSignsSingle(SortLanguage::English)['@']);
  EXPECT_FALSE(rules.SpecialSignsSingle(SortLanguage::French)['@']);
  EXPECT_EQ(rules.SpecialSignsSingle(SortLanguage::French)['~'], "C|D");

  // "_" is a blank; a repeated key keeps its place and takes the new value;
  // an empty key finds nothing and is left out.
  rules.ParseSpecialReplacements(Section({"a_b=1|2|3", "Mc=MAC|MAC|MAC", "a_b=4|5|6", "=X|Y|Z"}));
  EXPECT_EQ(rules.SpecialReplacements(SortLanguage::English), (Replacements{{"a b", "5"}, {"Mc", "MAC"}}));

  rules.ClearRules();
  EXPECT_TRUE(rules.TextsToEliminate().empty());
  EXPECT_FALSE(rules.HasSpecialChars());
  EXPECT_TRUE(rules.SpecialReplacements(SortLanguage::English).empty());
}

TEST(SortRulesTest, OverlongKeysAndValuesAreCutToTheFormatsLimits) {
  CSortRules rules;
  const std::string longText(80, 'x');
  rules.ParseTextsToEliminate(Section({"1=\"" + longText + "\""}));
  // The text stops at 58 because the opening quote uses one of the 59 places; the closing quote is
  // cut off with the rest.
  EXPECT_EQ(rules.TextsToEliminate().at(1), std::string(58, 'x'));
  rules.ParseSpecialSignsSingle(Section({"36=" + longText + "||"}));
  EXPECT_EQ(rules.SpecialSignsSingle(SortLanguage::German)['$'], std::string(59, 'x'));
  rules.ParseSpecialReplacements(Section({std::string(25, 'k') + "=K||"}));
  EXPECT_EQ(rules.SpecialReplacements(SortLanguage::German).at(0).first, std::string(19, 'k'));
  // This makes 71 codes in 212 characters. The limit of 59 applies to the resulting letters, not
  // to the line: 59 characters of the line would hold only 20 codes.
  std::string codes = "1=66";
  for (int i = 0; i < 70; ++i) codes += "|66";
  rules.ParseSpecialCharsSingle(Section({codes}));
  EXPECT_EQ(rules.SpecialCharsSingle()[1], std::string(59, 'B'));
  // A number beyond 32 bits saturates instead of overflowing.
  rules.ParseTextsToEliminate(Section({"99999999999999999999=\"z\""}));
  // Looking at the highest key avoids tying the test to the exact number; a key that wrapped to a
  // negative value would not come last after key 1.
  EXPECT_EQ(rules.TextsToEliminate().rbegin()->second, "z");
}

// Gives each test a folder of its own, named after the process id and the test, so that test
// programs running at the same time do not share files.
class SortRulesFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = fs::temp_directory_path() / ("kelmorad-sortrules-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Removes what an earlier run with the same process id may have left, since a leftover rule
    // file would change which one is found.
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }
  fs::path m_dir;
};

TEST_F(SortRulesFolderTest, FindsTheFileWhateverTheCaseOfItsName) {
  // The writer returns an error text, empty on success. ASSERT stops the test here because the
  // rest means nothing without the file.
  ASSERT_EQ(platform::WriteFileAtomically(m_dir / "SortWord.Ini", SortwordIniText()), "");
  const auto rules = CSortRules::LoadFromFolder(m_dir);
  EXPECT_TRUE(rules->HasSpecialChars());
  EXPECT_EQ(CSortKeyBuilder(rules).MakeSortKey("Stra\xDF" "e", "DE"), "STRASSE");
}

TEST_F(SortRulesFolderTest, ExactNameWinsOverOtherCases) {
  // This file has no character rules, so HasSpecialChars tells which of the two files was read.
  // The test needs a file system that keeps names differing only in case apart.
  ASSERT_EQ(platform::WriteFileAtomically(m_dir / "SORTWORD.INI", "[TEXTS_TO_ELIMINATE]\r\n1=\"x\"\r\n"), "");
  ASSERT_EQ(platform::WriteFileAtomically(m_dir / "Sortword.ini", SortwordIniText()), "");
  EXPECT_TRUE(CSortRules::LoadFromFolder(m_dir)->HasSpecialChars());
  fs::remove(m_dir / "Sortword.ini");
  ASSERT_EQ(platform::WriteFileAtomically(m_dir / "sortword.INI", SortwordIniText()), "");
  // "SORTWORD.INI" comes first in byte order.
  EXPECT_FALSE(CSortRules::LoadFromFolder(m_dir)->HasSpecialChars());
}

TEST_F(SortRulesFolderTest, MissingFileGivesNoRules) {
  // A missing file or folder still gives a rule object that can be used, with nothing in it, so
  // callers need no null check.
  const auto rules = CSortRules::LoadFromFolder(m_dir);
  EXPECT_FALSE(rules->HasSpecialChars());
  EXPECT_TRUE(rules->TextsToEliminate().empty());
  EXPECT_FALSE(CSortRules::LoadFromFolder(m_dir / "absent")->HasSpecialChars());
}

// The test program's own folder holds the delivered file (the build copies
// it there), so the process-wide rules are the delivered ones.
TEST(SortRulesProcessTest, LoadsTheProgramsRuleFileOnceAndAgainAfterClear) {
  const auto first = CSortKeyBuilder::LoadRules();
  EXPECT_TRUE(first->HasSpecialChars());
  // The pointers are compared, not the contents: the same object must come back.
  EXPECT_EQ(CSortKeyBuilder::LoadRules(), first);  // not read again
  CSortKeyBuilder::ClearRules();
  const auto second = CSortKeyBuilder::LoadRules();
  // The first rules are still held here and read again below, so clearing must not destroy rules
  // already handed out. Holding them also keeps the new object from getting the old address, which
  // would make this comparison meaningless.
  EXPECT_NE(second, first);
  EXPECT_EQ(second->TextsToEliminate(), first->TextsToEliminate());
}

}  // namespace
