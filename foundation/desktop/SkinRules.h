#pragma once
// The rules of the skinned dialogs and message dialogs, as plain functions
// without widgets: which language a dialog takes, which banner and which
// language variant of a button it shows, how its width follows the banner,
// where the grey fill starts, how buttons are centred, how an error code is
// written, what Enter and the answer keys mean.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class CLanguageSupport;

// The registry place of the user-interface language that every program of
// the system shares, whatever its own registry home.
inline constexpr char kSharedRegistryBase[] = "Software\\Dravelmonsen\\Kelmorad\\2012\\";
inline constexpr char kLanguageSubKey[] = "Settings\\";
inline constexpr char kLanguageValueName[] = "language";

// The cursor the bitmap buttons show while the mouse is over them.
inline constexpr int kHoverCursorId = 166;

// The language of a skinned dialog: the user's shared "language" value, the
// user's default language when it is empty or missing, "DE" when that is
// empty too. Nothing is written.
std::string ReadSkinLanguage(const CLanguageSupport& language);

// The language of an error dialog: when the user's shared "language" value
// is empty or missing, the machine's value is copied into it (so that a
// machine-wide choice becomes the user's); then the user's value, the user's
// default language when still empty.
std::string ReadErrorDialogLanguage(const CLanguageSupport& language);

enum class LanguageVariant { kNone, kGerman, kEnglish, kFrench };

// The banner of `language`: the English name for "EN", the French one for
// "FR", the German one for every other code.
std::string BannerNameFor(std::string_view language, std::string_view german, std::string_view english,
                          std::string_view french);
// Which of two language variants shows: German for "DE", English otherwise.
LanguageVariant VariantOf2(std::string_view language);
// Which of three variants shows: that of "DE", "EN" or "FR"; kNone (the
// variants keep their visibility) for any other code.
LanguageVariant VariantOf3(std::string_view language);
// The variant a language text names: "DE"/"GER", "EN"/"ENG", "FR"/"FRA";
// kNone for anything else.
LanguageVariant VariantOfLanguageText(std::string_view text);

// Whether a banner of `width` pixels sets the dialog's width (101 to 999).
bool BannerSetsWidth(int width);
// The window width that makes the client area `bannerWidth` wide, or
// `windowWidth` unchanged when the banner does not set the width.
int FittedWindowWidth(int bannerWidth, int windowWidth, int clientWidth);
// Where the grey fill of the client area starts below a banner of
// `bannerHeight` pixels: right under it, whatever its height (no banner: 0).
int BackgroundFillTop(int bannerHeight);

// The code line of an error dialog: "(0x%08lX)" of `code`, or "" for 0.
std::string FormatErrorCode(std::uint32_t code);
// `title` followed by " %d.%02d" of the version.
std::string TitleWithVersion(std::string_view title, int major, int minor);

// Left edge of a row of two buttons of `buttonWidth` with `gap` pixels
// between them, centred in `clientWidth`: (W - 2w - gap) / 2, rounded toward
// zero.
int ButtonPairLeft(int clientWidth, int buttonWidth, int gap);
// Left edge of one item of `itemWidth` centred in `width`.
int CentredLeft(int width, int itemWidth);

// The question dialog's answer to Enter: IDNO when a no button has the
// focus, IDYES otherwise.
int QuestionEnterResult(bool focusOnNoButton);
// The answer keys: "J" and "Y" answer IDYES, "N" IDNO (either case); nothing
// for other keys.
std::optional<int> QuestionKeyResult(char key);

// The keyboard of a question that comes unasked (a timer opens it) while the
// user may be typing elsewhere: keys count only once the user can have seen
// it. A key press is dropped while the question has been on the screen for
// less than the settle time, or less than the quiet time after the key press
// before it (dropped or not: a word typed on goes on being dropped). Once a
// key counted, every later key counts.
class CTypingGuard {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kSettle{750};
  static constexpr std::chrono::milliseconds kQuiet{500};

  explicit CTypingGuard(std::chrono::milliseconds settle = kSettle, std::chrono::milliseconds quiet = kQuiet)
      : m_settle(settle), m_quiet(quiet) {}

  // The question appeared (again) at `now`.
  void Shown(Clock::time_point now);
  // A key was pressed at `now`: true when it counts.
  bool KeyPress(Clock::time_point now);
  // Whether a key's release counts: only once a key press counted.
  bool KeyRelease() const { return m_open; }

 private:
  std::chrono::milliseconds m_settle;
  std::chrono::milliseconds m_quiet;
  Clock::time_point m_shown{};
  std::optional<Clock::time_point> m_lastPress;
  bool m_open = false;
};
