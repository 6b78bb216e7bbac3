/*
 * Checks the decisions behind the skinned and message dialogs as plain functions: banner and
 * button variant, widths, titles, answer keys, template numbers and the language itself. Most
 * tests walk a table of inputs and expected results and need no window. The typing guard is fed
 * made-up time points, so nothing waits. The language tests use the DialogTest fixture instead,
 * because they read and change stored settings and the locale; their steps build on each other and
 * must stay in order.
 */
#include "foundation/desktop/SkinRules.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/desktop/MessageDialogs.h"
#include "foundation/desktop/tests/dialog_support.h"
#include "foundation/LanguageSupport.h"
#include "platform/ui/Dialog.h"

namespace {

using desktop_testing::DialogTest;

TEST(SkinRulesTest, BannerForALanguage) {
  struct Case {
    const char* language;
    const char* banner;
  };
  // The match is exact: only "EN" and "FR" leave the German banner, so "en" and "ENG" get it just
  // as an unknown or empty language does.
  const Case cases[] = {{"DE", "BGDE"}, {"EN", "BGEN"}, {"FR", "BGFR"}, {"it", "BGDE"}, {"", "BGDE"},
                        {"en", "BGDE"}, {"ENG", "BGDE"}};
  for (const Case& c : cases) EXPECT_EQ(BannerNameFor(c.language, "BGDE", "BGEN", "BGFR"), c.banner) << c.language;
  EXPECT_EQ(BannerNameFor("FR", "BGINFO", "BGINFO", ""), "");  // no French banner: none shows
}

// Three rules that differ for the same input. With two variants everything but "DE" is English,
// even "GER". With three, only the exact two-letter codes match and the rest gives kNone. The rule
// by text also takes "GER", "ENG" and "FRA". Lower case matches in none of them.
TEST(SkinRulesTest, WhichLanguageVariantShows) {
  struct Case {
    const char* language;
    LanguageVariant two;
    LanguageVariant three;
    LanguageVariant byText;
  };
  using V = LanguageVariant;
  const Case cases[] = {
      {"DE", V::kGerman, V::kGerman, V::kGerman},       {"EN", V::kEnglish, V::kEnglish, V::kEnglish},
      {"FR", V::kEnglish, V::kFrench, V::kFrench},      {"GER", V::kEnglish, V::kNone, V::kGerman},
      {"ENG", V::kEnglish, V::kNone, V::kEnglish},      {"FRA", V::kEnglish, V::kNone, V::kFrench},
      {"it", V::kEnglish, V::kNone, V::kNone},          {"", V::kEnglish, V::kNone, V::kNone},
      {"de", V::kEnglish, V::kNone, V::kNone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VariantOf2(c.language), c.two) << c.language;
    EXPECT_EQ(VariantOf3(c.language), c.three) << c.language;
    EXPECT_EQ(VariantOfLanguageText(c.language), c.byText) << c.language;
  }
}

TEST(SkinRulesTest, WidthFitBoundsAndFillTop) {
  struct Case {
    int banner;
    int window;
    int client;
    int fitted;
  };
  // A banner of 101 to 999 becomes the client width and the frame is added: 642 + (310 - 302) =
  // 650. Outside that range, also for zero and negative widths, the window keeps its width.
  const Case cases[] = {
      {642, 300, 300, 642},  {642, 310, 302, 650},  // the frame's width is kept on top
      {100, 300, 300, 300},  {101, 300, 300, 101},  {999, 300, 300, 999},
      {1000, 300, 300, 300}, {0, 300, 300, 300},    {-5, 300, 300, 300},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FittedWindowWidth(c.banner, c.window, c.client), c.fitted) << c.banner;
    EXPECT_EQ(BannerSetsWidth(c.banner), c.banner >= 101 && c.banner <= 999) << c.banner;
  }
  // The grey starts right under the banner, also under a tall one.
  for (const int height : {0, 94, 199, 200, 240}) EXPECT_EQ(BackgroundFillTop(height), height);
}

TEST(SkinRulesTest, CodeLineTitleAndCentring) {
  EXPECT_EQ(FormatErrorCode(0), "");
  // Padded to eight hex digits: 257 is 0x101. Code 0 gives no text at all, so no empty brackets
  // appear.
  EXPECT_EQ(FormatErrorCode(257), "(0x00000101)");
  EXPECT_EQ(FormatErrorCode(0x80004005), "(0x80004005)");
  EXPECT_EQ(FormatErrorCode(0xFFFFFFFF), "(0xFFFFFFFF)");
  // The minor number takes two digits, so 1 becomes "01". An empty text still leaves the blank
  // before the version.
  EXPECT_EQ(TitleWithVersion("KELMORAD Office Integration", 5, 1), "KELMORAD Office Integration 5.01");
  EXPECT_EQ(TitleWithVersion("", 5, 2), " 5.02");
  EXPECT_EQ(TitleWithVersion("X", 5, 12), "X 5.12");

  struct Pair {
    int client;
    int button;
    int gap;
    int left;
  };
  // Half of what two buttons and the gap leave over: (400 - 2 * 80 - 10) / 2 = 115. If they don't
  // fit, the result is negative: (101 - 170) / 2 = -34.5 becomes -34.
  const Pair pairs[] = {{400, 80, 10, 115}, {400, 90, 10, 105}, {401, 80, 10, 115}, {100, 80, 10, -35},
                        {101, 80, 10, -34}};  // rounded toward zero
  for (const Pair& p : pairs) EXPECT_EQ(ButtonPairLeft(p.client, p.button, p.gap), p.left) << p.client;
  EXPECT_EQ(CentredLeft(400, 100), 150);
  // The difference is halved, 299 / 2 = 149. Halving both widths separately would give 200 - 50 =
  // 150.
  EXPECT_EQ(CentredLeft(400, 101), 149);
}

TEST(SkinRulesTest, EnterAndAnswerKeys) {
  EXPECT_EQ(QuestionEnterResult(true), platform::IDNO);
  EXPECT_EQ(QuestionEnterResult(false), platform::IDYES);
  struct Case {
    char key;
    std::optional<int> result;
  };
  // J and Y both mean yes, in either case. Enter ('\r') gives no answer here, as
  // QuestionEnterResult decides it.
  const Case cases[] = {{'J', platform::IDYES}, {'j', platform::IDYES}, {'Y', platform::IDYES},
                        {'y', platform::IDYES}, {'N', platform::IDNO},   {'n', platform::IDNO},
                        {'O', std::nullopt},    {' ', std::nullopt},     {'\r', std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(QuestionKeyResult(c.key), c.result) << c.key;
}

// Key presses at the given milliseconds after an unasked question appeared:
// which of them count (settle 750 ms, quiet 500 ms).
TEST(SkinRulesTest, AnUnaskedQuestionTakesKeysOnlyOnceItCanHaveBeenSeen) {
  struct Case {
    const char* what;
    std::vector<int> presses;
    std::vector<bool> counted;
  };
  // A press counts from 750 ms on if the press before it is at least 500 ms back. Ignored presses
  // restart the quiet time: 900 is past settling but only 200 after 700. In the third case 1000 -
  // 400 = 600 is enough. After one press has counted the pause no longer matters, so 850 counts
  // just 50 ms after 800.
  const Case cases[] = {
      {"typed on at once", {10, 120, 200}, {false, false, false}},
      {"typed on past the settle time", {100, 400, 700, 900, 1100}, {false, false, false, false, false}},
      {"a pause, then a key", {100, 400, 1000}, {false, false, true}},
      {"nothing typed on: the first key after settling", {800}, {true}},
      {"just before settling, then a quick second key", {749, 760}, {false, false}},
      {"once counted, every key counts", {800, 850, 860}, {true, true, true}},
  };
  for (const Case& c : cases) {
    CTypingGuard guard;
    const CTypingGuard::Clock::time_point shown{std::chrono::seconds(1000)};
    guard.Shown(shown);
    // A release without a press belongs to a key that was already down when the question appeared,
    // so it must not answer.
    EXPECT_FALSE(guard.KeyRelease()) << c.what;
    std::vector<bool> counted;
    for (const int ms : c.presses) counted.push_back(guard.KeyPress(shown + std::chrono::milliseconds(ms)));
    EXPECT_EQ(counted, c.counted) << c.what;
    // A release follows the fate of its press: it counts only if the last press did.
    EXPECT_EQ(guard.KeyRelease(), c.counted.back()) << c.what;
  }
}

TEST(SkinRulesTest, TemplatesForALanguage) {
  struct Case {
    const char* language;
    int errorClient;
    int errorTool;
    int info;
    int questionClient;
    int questionTool;
  };
  // The default form and the QuickSearch form differ outside German. An empty language gets the
  // German error template 164 in the default form but 315 in the other, while "it" gets 311 and
  // 315.
  const Case cases[] = {
      {"DE", 164, 164, 324, 169, 169}, {"EN", 311, 311, 323, 312, 167}, {"FR", 311, 315, 323, 312, 314},
      {"", 164, 315, 323, 312, 314},   {"it", 311, 315, 323, 312, 314},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorTemplateFor(c.language), c.errorClient) << c.language;
    EXPECT_EQ(ErrorTemplateFor(c.language, ErrorDialogForm::QuickSearch()), c.errorTool) << c.language;
    EXPECT_EQ(InfoTemplateFor(c.language), c.info) << c.language;
    EXPECT_EQ(QuestionTemplateFor(c.language), c.questionClient) << c.language;
    EXPECT_EQ(QuestionTemplateFor(c.language, QuestionDialogForm::QuickSearch()), c.questionTool) << c.language;
  }
  EXPECT_STREQ(TemplateTexts(164).language, "DE");
  EXPECT_STREQ(TemplateTexts(311).contactHeading, "For further questions please contact your system administrator:");
  EXPECT_STREQ(TemplateTexts(169).notAgain, "Diese Frage in Zukunft nicht mehr stellen");
  EXPECT_STREQ(TemplateTexts(312).notAgain, "Don't ask again");
  EXPECT_STREQ(TemplateTexts(314).language, "FR");
}

class LanguageRuleTest : public DialogTest {};

TEST_F(LanguageRuleTest, SkinnedDialogLanguage) {
  CLanguageSupport support;
  // Nothing stored: the user's default language.
  EXPECT_EQ(ReadSkinLanguage(support), "DE");
  // Still nothing is stored, so the changed locale alone turns the default from DE to EN.
  SetLocale("en_GB.UTF-8");
  EXPECT_EQ(ReadSkinLanguage(support), "EN");
  // A stored value wins, also one without a variant of its own.
  SetUserLanguage("FR");
  EXPECT_EQ(ReadSkinLanguage(support), "FR");
  // An empty stored value counts as none.
  SetUserLanguage("");
  EXPECT_EQ(ReadSkinLanguage(support), "EN");
  // The machine's value plays no part here and nothing is written.
  SetMachineLanguage("DE");
  // The locale still says English, so "DE" here would mean that the machine's value had been read.
  EXPECT_EQ(ReadSkinLanguage(support), "EN");
  EXPECT_EQ(UserLanguage(), "");
}

TEST_F(LanguageRuleTest, ErrorDialogLanguageTakesTheMachinesChoiceForTheUser) {
  CLanguageSupport support;
  // The default would be DE at this point, so "EN" can only come from the machine's value.
  SetMachineLanguage("EN");
  EXPECT_EQ(ReadErrorDialogLanguage(support), "EN");
  EXPECT_EQ(UserLanguage(), "EN");  // copied
  // The user's own choice stays.
  SetUserLanguage("FR");
  EXPECT_EQ(ReadErrorDialogLanguage(support), "FR");
  EXPECT_EQ(UserLanguage(), "FR");
}

TEST_F(LanguageRuleTest, ErrorDialogLanguageWithNothingStoredIsTheDefault) {
  CLanguageSupport support;
  EXPECT_EQ(ReadErrorDialogLanguage(support), "DE");
  // Had the first call stored its "DE", this second one would return it again instead of following
  // the new locale.
  SetLocale("C");
  EXPECT_EQ(ReadErrorDialogLanguage(support), "EN");
  EXPECT_EQ(UserLanguage(), "");  // nothing to copy, nothing written
}

}  // namespace
