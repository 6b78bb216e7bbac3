/*
 * Registers string tables and reads texts back by number, then checks how the user's language is
 * derived from the locale variables. The string table is shared by the whole process, so the first
 * test clears it before and after use. The second test changes the environment and puts it back at
 * the end.
 */
#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/strings/StringTable.h"

namespace platform {
namespace {

TEST(StringTableTest, RegisteredTablesAddUpAndLaterTextsWin) {
  ClearStringTable();
  const StringTableEntry foundation[] = {{100, "eins"}, {101, "zwei"}, {102, nullptr}};
  // 101 overrides the earlier table. The literal of 103 is split before the "e", which would
  // otherwise be read as another hex digit of \xDF.
  const StringTableEntry program[] = {{101, "zwei (Programm)"}, {10101, "two"}, {103, "Gr\xFC\xDF" "e"}};
  RegisterStringTable(foundation);
  RegisterStringTable(program);
  EXPECT_EQ(LoadString(100), "eins");
  EXPECT_EQ(LoadString(101), "zwei (Programm)");
  EXPECT_EQ(LoadString(10101), "two");
  EXPECT_EQ(LoadString(102), "");
  EXPECT_EQ(LoadString(103), "Gr\xFC\xDF" "e");
  EXPECT_EQ(LoadString(999), "");
  ClearStringTable();
  EXPECT_EQ(LoadString(100), "");
}

TEST(StringTableTest, GermanUsersAreFoundByTheirLocale) {
  struct Case {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    bool german;
  };
  // LC_ALL comes before LC_MESSAGES, and that before LANG. An empty value counts as unset, so {"",
  // "", "de_CH"} is German.
  const Case cases[] = {
      {nullptr, nullptr, "de_DE.UTF-8", true}, {nullptr, nullptr, "de", true},
      {nullptr, "de_AT.UTF-8", "en_US", true}, {"en_US.UTF-8", "de_DE", "de_DE", false},
      {"", "", "de_CH", true},                 {nullptr, nullptr, "fr_FR", false},
      {nullptr, nullptr, nullptr, false},      {nullptr, nullptr, "C", false},
  };
  // An empty optional marks a variable that was unset, as distinct from one set to an empty text.
  std::optional<std::string> saved[3];
  const char* names[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  for (int i = 0; i < 3; ++i) {
    if (const char* v = std::getenv(names[i])) saved[i] = v;
  }
  for (const Case& c : cases) {
    const char* values[3] = {c.lcAll, c.lcMessages, c.lang};
    for (int i = 0; i < 3; ++i) {
      if (values[i] != nullptr) {
        ::setenv(names[i], values[i], 1);
      } else {
        ::unsetenv(names[i]);
      }
    }
    EXPECT_EQ(UserLanguageIsGerman(), c.german) << (c.lang ? c.lang : "-");
  }
  for (int i = 0; i < 3; ++i) {
    if (saved[i]) {
      ::setenv(names[i], saved[i]->c_str(), 1);
    } else {
      ::unsetenv(names[i]);
    }
  }
}

}  // namespace
}  // namespace platform
