/*
 * Checks how texts are chosen by language, from strings with parts divided by bars and from the
 * string table, and how the language itself is found. The fixture builds on a temporary registry,
 * removes the locale variables and registers a small table, then undoes this after the test. A
 * stored choice is expected to win over the default that comes from the locale. German is the
 * language that missing table texts fall back to.
 */
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "foundation/LanguageSupport.h"
#include "foundation/RegValue.h"
#include "foundation/tests/TempRegistry.h"
#include "platform/strings/StringTable.h"

namespace {

class LanguageSupportTest : public TempRegistryTest {
 protected:
  void SetUp() override {
    TempRegistryTest::SetUp();
    // The locale of the machine would otherwise decide the default language and with it the
    // results.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* value = std::getenv(name);
      // An empty optional stands for a variable that was not set, so TearDown can tell it from one
      // set to an empty text. The value is copied because the pointer from getenv may not survive
      // the unsetenv.
      m_saved.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
      ::unsetenv(name);
    }
    // The first digit of a number selects the language: 1 for German, 2 for English and 3 for
    // French, so 10001, 20001 and 30001 are one text.
    static const platform::StringTableEntry kTable[] = {
        {10001, "Ja"},    {20001, "Yes"}, {30001, "Oui"},  // all three
        {10002, "Nein"},  {20002, "No"},                   // no French text
        {10003, "Hilfe"},                                  // German only
        {10004, "Leer"},  {20004, ""},                     // empty English text
    };
    platform::ClearStringTable();
    platform::RegisterStringTable(kTable);
  }
  void TearDown() override {
    for (const auto& [name, value] : m_saved) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
    platform::ClearStringTable();
    // The base fixture goes last, in reverse order of SetUp.
    TempRegistryTest::TearDown();
  }

  std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// Sets the language directly, so a test can use unknown or lower-case codes without storing a
// choice in the registry.
struct Language : CLanguageSupport {
  explicit Language(std::string code) { m_language = std::move(code); }
};

TEST_F(LanguageSupportTest, SelectTextPicksThePartForTheLanguage) {
  struct Case {
    const char* text;
    const char* language;
    const char* part;
  };
  // DE takes the first part and EN the second. Other codes, even "de" in lower case, take what
  // follows the second bar, so "a|b|c|d" gives "c|d". If there are too few parts, the last one is
  // used: "Ja|Yes" gives "Yes" for FR.
  const Case cases[] = {
      {"Ja|Yes|Oui", "DE", "Ja"},   {"Ja|Yes|Oui", "EN", "Yes"}, {"Ja|Yes|Oui", "FR", "Oui"},
      {"Ja|Yes|Oui", "XX", "Oui"},  {"Ja|Yes", "FR", "Yes"},     {"Ja|Yes", "DE", "Ja"},
      {"Ja", "DE", "Ja"},           {"Ja", "EN", "Ja"},          {"Ja", "FR", "Ja"},
      {"a|b|c|d", "FR", "c|d"},     {"a|b|c|d", "EN", "b"},      {"|x|", "DE", ""},
      {"|x|", "EN", "x"},           {"|x|", "FR", ""},           {"Ja|Yes|Oui", "de", "Oui"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Language(c.language).SelectText(c.text), c.part) << c.text << " / " << c.language;
  }
}

TEST_F(LanguageSupportTest, LoadStringTakesTheLanguageTableAndFallsBackToGerman) {
  struct Case {
    std::uint32_t id;
    const char* language;
    const char* text;
  };
  // Unlike SelectText, the table gives an unknown code the German text and not the French one. An
  // empty English text counts as missing, so 10004 gives "Leer". A number without a German text
  // gives an empty string.
  const Case cases[] = {
      {10001, "DE", "Ja"},    {10001, "EN", "Yes"},  {10001, "FR", "Oui"},  {10001, "XX", "Ja"},
      {10001, "fr", "Ja"},    {10002, "FR", "Nein"}, {10002, "EN", "No"},   {10003, "EN", "Hilfe"},
      {10004, "EN", "Leer"},  {10999, "EN", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Language(c.language).LoadString(c.id), c.text) << c.id << " / " << c.language;
    std::string out;
    // The language passed in wins over the object's own DE. The result says whether a text was
    // found, and the output is empty if not.
    EXPECT_EQ(Language("DE").LoadStringForLanguage(out, c.id, c.language), *c.text != '\0');
    EXPECT_EQ(out, c.text);
  }
}

TEST_F(LanguageSupportTest, LanguageCodesConvertExactly) {
  struct Case {
    const char* code;
    const char* two;
    const char* three;
  };
  // Codes are compared with case, and one that is not known comes back unchanged.
  const Case cases[] = {
      {"DE", "DE", "GER"}, {"GER", "DE", "GER"}, {"EN", "EN", "ENG"}, {"ENG", "EN", "ENG"},
      {"FR", "FR", "FRA"}, {"FRA", "FR", "FRA"}, {"de", "de", "de"},  {"IT", "IT", "IT"},
      {"", "", ""},
  };
  const CLanguageSupport language;
  for (const Case& c : cases) {
    EXPECT_EQ(language.ToTwoLetterCode(c.code), c.two) << c.code;
    EXPECT_EQ(language.ToThreeLetterCode(c.code), c.three) << c.code;
  }
}

TEST_F(LanguageSupportTest, DefaultLanguageComesFromTheLocale) {
  struct Case {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    const char* language;
  };
  // LC_ALL goes before LC_MESSAGES and that before LANG, and an empty variable is passed over as
  // if unset. German of whatever country gives DE, and the others here give EN, French included.
  const Case cases[] = {
      {nullptr, nullptr, "de_DE.UTF-8", "DE"}, {nullptr, nullptr, "fr_FR.UTF-8", "EN"},
      {nullptr, "de_AT", "en_US", "DE"},       {"en_GB", "de_DE", "de_DE", "EN"},
      {"", nullptr, "de_CH", "DE"},            {nullptr, nullptr, nullptr, "EN"},
      {nullptr, nullptr, "C", "EN"},
  };
  for (const Case& c : cases) {
    const std::pair<const char*, const char*> vars[] = {
        {"LC_ALL", c.lcAll}, {"LC_MESSAGES", c.lcMessages}, {"LANG", c.lang}};
    for (const auto& [name, value] : vars) {
      if (value != nullptr) {
        ::setenv(name, value, 1);
      } else {
        ::unsetenv(name);
      }
    }
    CLanguageSupport language;
    EXPECT_EQ(language.GetDefaultLanguage(), c.language) << (c.lang ? c.lang : "-");
    EXPECT_EQ(language.GetLanguage(), c.language);  // nothing stored
  }
}

TEST_F(LanguageSupportTest, SetLanguageStoresAndWritesTheChoice) {
  InitDefaultRegistryBase("Software\\Dravelmonsen\\Kelmorad\\2012\\Server\\");
  ::setenv("LANG", "de_DE.UTF-8", 1);
  CLanguageSupport language;
  // No choice has been stored yet, so the language comes from LANG.
  EXPECT_EQ(language.GetLanguage(), "DE");
  language.SetLanguage("FR");
  EXPECT_EQ(language.GetLanguage(), "FR");
  // A separate registry object reads the value, which shows that the choice was written and not
  // only kept in memory.
  EXPECT_EQ(CRegValue(HKEY_CURRENT_USER, "Software\\Dravelmonsen\\Kelmorad\\2012\\Server\\Settings", 0xF003F, "",
                      "language")
                .GetString(),
            "FR");
  // The base path outlives this test, so it is changed again to keep later tests off the one used
  // here.
  InitDefaultRegistryBase("Software\\ZQV\\");
}

}  // namespace
