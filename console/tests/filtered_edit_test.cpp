// The filtered edit's rules: what a typed character does and what is left
// of a changed text.
#include <gtest/gtest.h>

#include "foundation/desktop/FilteredEdit.h"

namespace {

// The length that counts is the one after the selection is replaced. With a maximum of 5 and 5
// characters present, a selection of 2 gives 5 - 2 + 1 = 4, a plain insert; a selection of 1 gives
// 5, which reports the control as full.
TEST(FilteredEditRules, TypedCharacters) {
  const std::string digits = "0123456789";
  struct Case {
    const char* name;
    char c;
    std::size_t length;
    std::size_t selected;
    std::string allowed;
    int max;
    CFilteredKey::Action action;
    // Checked for dropped keys as well: the refused letter x still comes back as X, while the byte
    // E4 comes back unchanged.
    char inserted;
  };
  const Case cases[] = {
      {"a digit", '4', 0, 0, digits, 5, CFilteredKey::Insert, '4'},
      {"the fifth digit fills the control", '5', 4, 0, digits, 5, CFilteredKey::InsertAndFull, '5'},
      {"a sixth digit is dropped quietly", '6', 5, 0, digits, 5, CFilteredKey::Drop, '6'},
      {"a letter beeps", 'x', 0, 0, digits, 5, CFilteredKey::DropAndBeep, 'X'},
      {"a full stop passes the key filter", '.', 0, 0, digits, 5, CFilteredKey::PassThrough, '.'},
      {"a hyphen too", '-', 5, 0, digits, 5, CFilteredKey::PassThrough, '-'},
      {"backspace", '\b', 5, 0, digits, 5, CFilteredKey::PassThrough, '\b'},
      {"lower case becomes upper case", 'a', 0, 0, "A", 5, CFilteredKey::Insert, 'A'},
      {"a selection is replaced", '7', 5, 2, digits, 5, CFilteredKey::Insert, '7'},
      {"a selection of one in a full control fills it again", '7', 5, 1, digits, 5, CFilteredKey::InsertAndFull, '7'},
      {"maximum 0 takes nothing", '1', 0, 0, digits, 0, CFilteredKey::Drop, '1'},
      {"a character beyond ASCII", '\xE4', 0, 0, digits, 5, CFilteredKey::DropAndBeep, '\xE4'},
  };
  for (const Case& c : cases) {
    const CFilteredKey key = FilterKey(c.c, c.length, c.selected, c.allowed, c.max);
    EXPECT_EQ(key.action, c.action) << c.name;
    EXPECT_EQ(key.character, c.inserted) << c.name;
  }
}

TEST(FilteredEditRules, ChangedTexts) {
  struct Case {
    const char* text;
    std::string allowed;
    int max;
    const char* result;
    bool changed;
  };
  const Case cases[] = {
      {"ab12", "0123456789", 5, "12", true},
      {"12345678", "0123456789", 5, "12345", true},
      {"4604.", "0123456789", 5, "4604", true},
      {"46048", "0123456789", 5, "46048", false},
      {"1.2.3.4", "0123456789.", 5, "1.2.3", true},
      {"123", "0123456789", 0, "", true},
      {"", "0123456789", 5, "", false},
  };
  for (const Case& c : cases) {
    // Starts as the opposite of the expected value, so a FilterChange that never writes the flag
    // fails the case.
    bool changed = !c.changed;
    EXPECT_EQ(FilterChange(c.text, c.allowed, c.max, changed), c.result) << c.text;
    EXPECT_EQ(changed, c.changed) << c.text;
  }
}

}  // namespace
