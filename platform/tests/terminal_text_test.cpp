/*
 * Converts Windows-1252 text for output and checks it under several locales, including ones the
 * machine lacks. Each case sets the three locale variables through a scoped object, asks for the
 * codeset and compares the converted bytes.
 */
#include "platform/text/TerminalText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace platform {
namespace {

// Sets the locale variables for its lifetime (empty: unset), then puts
// back what was there.
class LocaleVariables {
 public:
  // The arguments must not be null, since the first character of each is read; pass "" to unset a
  // variable.
  LocaleVariables(const char* all, const char* ctype, const char* lang) {
    const char* values[] = {all, ctype, lang};
    for (int i = 0; i < 3; ++i) {
      const char* old = std::getenv(kNames[i]);
      // The old value is copied because a later setenv or unsetenv may invalidate the pointer
      // getenv returned.
      m_old[i] = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
      if (*values[i] != '\0') {
        ::setenv(kNames[i], values[i], 1);
      } else {
        ::unsetenv(kNames[i]);
      }
    }
  }
  ~LocaleVariables() {
    for (int i = 0; i < 3; ++i) {
      if (m_old[i]) {
        ::setenv(kNames[i], m_old[i]->c_str(), 1);
      } else {
        ::unsetenv(kNames[i]);
      }
    }
  }

 private:
  static constexpr const char* kNames[3] = {"LC_ALL", "LC_CTYPE", "LANG"};
  std::optional<std::string> m_old[3];
};

TEST(TerminalText, WrittenInTheCodesetOfTheUsersLocale) {
  // "Übersetzungen: 5 €", with a byte 1252 leaves unassigned.
  const std::string text = "\xDC" "bersetzungen: 5 \x80\x81";
  // Byte \x80, the euro sign, becomes three bytes in UTF-8, \xA4 in ISO-8859-15 and the letters
  // EUR in ASCII. Unassigned \x81 becomes U+FFFD in UTF-8 and a question mark elsewhere.
  struct Case {
    const char *all, *ctype, *lang;
    const char* codeset;
    std::string shown;
  } cases[] = {
      {"", "", "C.UTF-8", "UTF-8", "\xC3\x9C" "bersetzungen: 5 \xE2\x82\xAC\xEF\xBF\xBD"},
      {"", "", "", "ANSI_X3.4-1968", "?bersetzungen: 5 EUR?"},
      {"POSIX", "", "C.UTF-8", "ANSI_X3.4-1968", "?bersetzungen: 5 EUR?"},  // LC_ALL decides
      {"", "C.UTF-8", "C", "UTF-8", "\xC3\x9C" "bersetzungen: 5 \xE2\x82\xAC\xEF\xBF\xBD"},
      // Locales the machine does not have: their names' codesets.
      {"", "", "xx_XX.ISO-8859-15", "ISO-8859-15", "\xDC" "bersetzungen: 5 \xA4?"},
      {"", "", "xx_XX.utf8@euro", "utf8", "\xC3\x9C" "bersetzungen: 5 \xE2\x82\xAC\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.all) + "|" + c.ctype + "|" + c.lang);
    // Destroyed at the end of each pass, so every case starts from the original environment.
    LocaleVariables locale(c.all, c.ctype, c.lang);
    EXPECT_EQ(TerminalCodeset(), c.codeset);
    EXPECT_EQ(Cp1252ToTerminal(text), c.shown);
    EXPECT_EQ(Cp1252ToTerminal("plain ASCII"), "plain ASCII");
  }
}

}  // namespace
}  // namespace platform
