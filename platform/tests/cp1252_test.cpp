/*
 * Checks upper and lower casing of Windows-1252 text and its conversion to UTF-8 and back,
 * including input that is not valid UTF-8.
 */
#include "platform/text/Cp1252.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Cp1252, CasingCoversAccentedLettersAndLeavesOthers) {
  struct Case { const char* in; const char* upper; const char* lower; };
  // Literals are split after an escape where a letter such as "e" would otherwise be read as
  // another hex digit.
  const Case cases[] = {
      {"Stra\xDF" "e", "STRA\xDF" "E", "stra\xDF" "e"},       // ß has no capital
      {"\xE4\xF6\xFC", "\xC4\xD6\xDC", "\xE4\xF6\xFC"},        // äöü
      {"\x9A\x9C\x9E\xFF", "\x8A\x8C\x8E\x9F", "\x9A\x9C\x9E\xFF"},  // š œ ž ÿ
      {"\xD7\xF7" "1-2", "\xD7\xF7" "1-2", "\xD7\xF7" "1-2"},  // × ÷ stay
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MakeUpper1252(c.in), c.upper) << c.in;
    // Lowering starts from the upper-case column, so each row is a chain from `in` to `upper` to
    // `lower`.
    EXPECT_EQ(MakeLower1252(c.upper), c.lower) << c.in;
  }
}

TEST(Cp1252, Utf8RoundTripOfEveryAssignedByte) {
  std::string all;
  // Bytes without a character map to 0xFFFD and are left out, as they could not come back.
  for (int b = 1; b < 256; ++b)
    if (CodePointOf1252(static_cast<unsigned char>(b)) != 0xFFFD) all += static_cast<char>(b);
  EXPECT_EQ(Utf8To1252(Cp1252ToUtf8(all)), all);
}

TEST(Cp1252, Utf8EdgeCases) {
  EXPECT_EQ(Utf8To1252("\xE2\x82\xAC"), "\x80");       // euro sign
  EXPECT_EQ(Utf8To1252("\xE4\xB8\xAD", '_'), "_");       // no 1252 form
  EXPECT_EQ(Utf8To1252("M\xFC" "ller"), "M\xFC" "ller");  // Latin-1 input kept
  EXPECT_EQ(Utf8To1252("\xC3"), "\xC3");                 // cut sequence kept
}

}  // namespace
}  // namespace platform
