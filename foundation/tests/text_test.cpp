#include "foundation/TextHelpers.h"
#include "foundation/Tokenizer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Tokens and their offsets as one text: "tok@offset|tok@offset".
std::string Tokens(const CTokenizer& tokenizer) {
  std::string out;
  for (int i = 0; i < tokenizer.GetCount(); ++i) {
    std::string token;
    EXPECT_TRUE(tokenizer.GetToken(i, token));
    if (i) out += '|';
    out += token + "@" + std::to_string(tokenizer.GetOffset(i));
  }
  return out;
}

TEST(Tokenizer, Cases) {
  struct Case {
    const char* text;
    const char* delimiters;
    const char* drop;
    char quote;
    bool merge;
    const char* expected;
  };
  const Case cases[] = {
      {"ein  Haus", " ", "", '"', false, "ein@0|@4|Haus@5"},
      {"ein  Haus", " ", "", '"', true, "ein@0|Haus@5"},
      {"\"New York\" city", " ", "", '"', true, "New York@1|city@11"},
      {"a,", ",", "", '"', false, "a@0"},
      {",a", ",", "", '"', true, "@0|a@1"},
      {"", " ", "", '"', false, ""},
      // the multi-word search's call
      {"Haus-und/Hof  gut", " -/", "", '"', true, "Haus@0|und@5|Hof@9|gut@14"},
      {"a\"b\"c d", " ", "", '"', false, "a\"b\"c@0|d@6"},  // quotes inside a token stay
      {"\"x\"y\"z\" w", " ", "", '"', false, "xy\"z\"@1|w@8"},
      {"\"open ended", " ", "", '"', false, "open ended@1"},
      {"\"open\\\"", " ", "", '"', false, "open@1"},     // escaped quote at an open end is cut
      {"\"\" x", " ", "", '"', false, "@2|x@3"},
      {"'a b'", " ", "", '\'', false, "'a@0|b'@3"},      // only " and : can quote
      {":a b: c", " ", "", ':', false, "a b@1|c@6"},
      {"x\"y", " ", "\"", '"', false, "xy@0"},           // dropped characters
      {"a.b;c", ";", ".", '"', false, "ab@0|c@4"},
      // escapes inside a quoted part
      {"\"a\\tb\\nc\\rd\\\\e\\\"f\"", " ", "", '"', false, "a\tb\nc\rd\\e\"f@1"},
      {"\"a\\ b\" c", " ", "", '"', false, "a b@1|c@7"},
      // escapes outside: the backslash goes, the next character is read as usual
      {"a\\tb", " ", "", '"', false, "atb@0"},
      {"a\\ b", " ", "", '"', false, "a@0|b@3"},
      // the dollar form gives a byte inside and outside quoted parts
      {"x\\$65$y \"\\$66$\"", " ", "", '"', false, "xAy@0|B@9"},
      {"\\$252$", " ", "", '"', false, "\xFC@0"},
      {"\\$321$", " ", "", '"', false, "A@0"},           // the low byte of 321
      // reading ends at a final backslash or an unclosed dollar form
      {"ab\\", " ", "", '"', false, "ab@0"},
      {"ab \\$65 cd", " ", "", '"', false, "ab@0"},
  };
  for (const Case& c : cases) {
    CTokenizer tokenizer;
    const int count = tokenizer.Tokenize(c.text, c.delimiters, c.drop, c.quote, c.merge);
    EXPECT_EQ(Tokens(tokenizer), c.expected) << c.text;
    EXPECT_EQ(count, tokenizer.GetCount()) << c.text;
  }
}

TEST(Tokenizer, AccessorsCheckTheIndex) {
  CTokenizer tokenizer;
  ASSERT_EQ(tokenizer.Tokenize("12 -3.5 x 99999999999", " ", "", '"', true), 4);
  int i = -1;
  double d = 0;
  long l = 0;
  std::string s = "keep";
  EXPECT_TRUE(tokenizer.GetInt(0, i));
  EXPECT_EQ(i, 12);
  EXPECT_TRUE(tokenizer.GetDouble(1, d));
  EXPECT_DOUBLE_EQ(d, -3.5);
  EXPECT_TRUE(tokenizer.GetLong(1, l));
  EXPECT_EQ(l, -3);
  EXPECT_TRUE(tokenizer.GetInt(2, i));
  EXPECT_EQ(i, 0);
  EXPECT_TRUE(tokenizer.GetInt(3, i));  // out of int range: clamped, no overflow
  EXPECT_EQ(i, 2147483647);

  i = 7;
  EXPECT_FALSE(tokenizer.GetInt(4, i));
  EXPECT_FALSE(tokenizer.GetInt(-1, i));
  EXPECT_EQ(i, 7);
  EXPECT_FALSE(tokenizer.GetDouble(4, d));
  EXPECT_FALSE(tokenizer.GetLong(-1, l));
  EXPECT_FALSE(tokenizer.GetToken(4, s));
  EXPECT_EQ(s, "keep");
  EXPECT_EQ(tokenizer.GetOffset(4), -1);
  EXPECT_EQ(tokenizer.GetOffset(-1), -1);

  tokenizer.SetToken(2, "y");
  tokenizer.SetToken(9, "ignored");
  EXPECT_TRUE(tokenizer.GetToken(2, s));
  EXPECT_EQ(s, "y");
  EXPECT_EQ(tokenizer.GetCount(), 4);

  // A new text replaces the old tokens.
  EXPECT_EQ(tokenizer.Tokenize("one", " ", "", '"', true), 1);
  EXPECT_FALSE(tokenizer.GetToken(1, s));
}

TEST(TextHelpers, CuttingAndSearching) {
  struct Cut {
    const char* text;
    const char* separator;
    const char* before;  // CutAtLast
    const char* after;   // KeepAfterLast
  };
  const Cut cuts[] = {
      {"a.b.c", ".", "a.b", "c"},
      {"abc", ".", "", "abc"},
      {"a::b::c", "::", "a::b", "c"},
      {".", ".", "", ""},
  };
  for (const Cut& c : cuts) {
    std::string before = c.text, after = c.text;
    CutAtLast(before, c.separator);
    KeepAfterLast(after, c.separator);
    EXPECT_EQ(before, c.before) << c.text;
    EXPECT_EQ(after, c.after) << c.text;
  }

  std::string path = "C:\\a\\\\\\";
  RemoveTrailing(path, "\\");
  EXPECT_EQ(path, "C:\\a");
  std::string same = "abab";
  RemoveTrailing(same, "");
  EXPECT_EQ(same, "abab");
  RemoveTrailing(same, "ab");
  EXPECT_EQ(same, "");

  std::string slashes = "Help/Client/Index.htm";
  ToBackslashes(slashes);
  EXPECT_EQ(slashes, "Help\\Client\\Index.htm");

  EXPECT_EQ(FindLast("a.b.c", "."), 3);
  EXPECT_EQ(FindLast("a.b.c", "x"), -1);
  EXPECT_EQ(FindLast("abcabc", "bc", 5), 1);  // the later "bc" ends past 5
  EXPECT_EQ(FindLast("abcabc", "bc", 6), 4);
  EXPECT_EQ(FindLast("abcabc", "bc", 1), -1);

  EXPECT_EQ(FormatNumber(42, "%05d"), "00042");
  EXPECT_EQ(FormatNumber(255, "%X"), "FF");
  EXPECT_EQ(FormatNumber(7, "%0100d"), std::string(99, '0') + "7");
}

TEST(TextHelpers, ReplaceAllWorksOnTheTextAsItWas) {
  struct Case {
    const char* text;
    const char* from;
    const char* to;
    const char* expected;
  };
  const Case cases[] = {
      {"banana", "a", "aa", "baanaanaa"},  // the inserted text is not looked at again
      {"aaa", "aa", "b", "ba"},            // matches do not overlap, the leftmost wins
      {"{b{bGB}bGB}b", "{bGB}b", "", "{bGB}b"},  // what a removal joins stays
      {"abc", "", "x", "abc"},             // an empty search text changes nothing
      {"", "a", "b", ""},
      {"abc", "abc", "", ""},
      {"%s und %s", "%s", "%s%s", "%s%s und %s%s"},
      {"<xml><a/>", "<xml>", "<xml><session>7</session>", "<xml><session>7</session><a/>"},
      {"H\xE4user", "\xE4", "ae", "Haeuser"},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    ReplaceAll(text, c.from, c.to);
    EXPECT_EQ(text, c.expected) << c.text << " / " << c.from;
  }

  // The search and replacement texts may point into the text itself.
  std::string text = "abab";
  ReplaceAll(text, std::string_view(text).substr(0, 2), std::string_view(text).substr(1, 2));
  EXPECT_EQ(text, "baba");
}

TEST(TextHelpers, LeadingNumberStopsAtTheFirstOtherCharacterAndNeverOverflows) {
  constexpr std::int64_t kInt = INT32_MAX;
  constexpr std::int64_t kHuge = INT64_MAX;
  // Rules of the readers that name their own.
  constexpr NumberRule kBlanksNoSign{.blanks = NumberRule::Blanks::kSpaceTab};
  constexpr NumberRule kMinusOnly{.sign = NumberRule::Sign::kMinus};
  constexpr NumberRule kNothingBeyond{NumberRule::Blanks::kSpaceTab, NumberRule::Sign::kPlusMinus,
                                      NumberRule::Beyond::kZero};
  constexpr NumberRule kXmlText{NumberRule::Blanks::kXmlSpace, NumberRule::Sign::kPlusMinus};
  struct Case {
    const char* text;
    std::int64_t limit;
    NumberRule rule;
    std::int64_t expected;
  };
  const Case cases[] = {
      {"46049", kInt, NumberRule::kDigits, 46049},
      {"12ab3", kInt, NumberRule::kDigits, 12},
      {"", kInt, NumberRule::kDigits, 0},
      {"x1", kInt, NumberRule::kDigits, 0},
      {" 12", kInt, NumberRule::kDigits, 0},  // neither blanks nor a sign before the digits
      {"+12", kInt, NumberRule::kDigits, 0},
      {"-12", kInt, NumberRule::kDigits, 0},
      {"2147483647", kInt, NumberRule::kDigits, kInt},
      {"2147483648", kInt, NumberRule::kDigits, kInt},
      {"99999999999999999999999", kInt, NumberRule::kDigits, kInt},
      {"9223372036854775807", kHuge, NumberRule::kDigits, kHuge},
      {"9223372036854775808", kHuge, NumberRule::kDigits, kHuge},  // one past what 64 bits hold
      {"922337203685477581", kHuge / 10, NumberRule::kDigits, kHuge / 10},
      {"7", 5, NumberRule::kDigits, 5},  // a limit below one digit
      {"12", 0, NumberRule::kDigits, 0},
      {" \t\n\v\f\r+5x", kInt, NumberRule::kAtol, 5},
      {"-3", kInt, NumberRule::kAtol, -3},
      {"- 3", kInt, NumberRule::kAtol, 0},  // the sign sits right before the digits
      {"+-3", kInt, NumberRule::kAtol, 0},
      {"1e3", kInt, NumberRule::kAtol, 1},
      {"0x10", kInt, NumberRule::kAtol, 0},
      {"  ", kInt, NumberRule::kAtol, 0},
      {"-99999999999", kInt, NumberRule::kAtol, -kInt},
      {"\xA0" "5", kInt, NumberRule::kAtol, 0},  // a no-break space is no blank
      {" \t 6.02", kInt, kBlanksNoSign, 6},
      {"\n6", kInt, kBlanksNoSign, 0},
      {"-6", kInt, kBlanksNoSign, 0},
      {"1234567", 999999, kBlanksNoSign, 999999},
      {"-17", kInt, kMinusOnly, -17},
      {"+17", kInt, kMinusOnly, 0},
      {" -17", kInt, kMinusOnly, 0},
      {"92233720368547758089", kHuge / 10, kMinusOnly, kHuge / 10},  // one more digit would pass 64 bits
      {"-92233720368547758089", kHuge / 10, kMinusOnly, -kHuge / 10},
      {" \t+46048", kInt, kNothingBeyond, 46048},
      {"-2147483647", kInt, kNothingBeyond, -kInt},
      {"2147483648", kInt, kNothingBeyond, 0},  // beyond the limit: no number
      {"-2147483648", kInt, kNothingBeyond, 0},
      {"\r5", kInt, kNothingBeyond, 0},
      {" \r\n\t-42x", kInt, kXmlText, -42},
      {"\v42", kInt, kXmlText, 0},  // no white space in XML
      {"\f42", kInt, kXmlText, 0},
      {"+99999999999", kInt, kXmlText, kInt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LeadingNumber(c.text, c.limit, c.rule), c.expected) << '"' << c.text << "\" limit " << c.limit;
  }
}

TEST(TextHelpers, CaseFoldingKnowsOnlyAsciiAndUmlauts) {
  EXPECT_EQ(ToLowerUmlauts("ABC \xC4\xD6\xDC \xC9\xDF z"), "abc \xE4\xF6\xFC \xC9\xDF z");  // É, ß stay

  struct Case {
    const char* text;
    const char* part;
    bool ignoreCase;
    bool starts;
    bool ends;
  };
  const Case cases[] = {
      {"\xC4pfel", "\xE4p", true, true, false},
      {"\xC4pfel", "\xE4p", false, false, false},
      {"Haus", "haus", true, true, true},
      {"Haus", "Haus", false, true, true},
      {"Hausboot", "BOOT", true, false, true},
      {"ab", "abc", true, false, false},
      {"abc", "", false, true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StartsWith(c.text, c.part, c.ignoreCase), c.starts) << c.text << " " << c.part;
    EXPECT_EQ(EndsWith(c.text, c.part, c.ignoreCase), c.ends) << c.text << " " << c.part;
  }
}

}  // namespace
