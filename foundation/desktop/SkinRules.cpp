/*
 * Answers what a skinned dialog asks about its language, banner, geometry, texts and keys. The two
 * language readers go to the registry, and the code they return suits the banner and variant
 * functions, which compare exact upper-case codes. The rest works on its arguments alone, except
 * CTypingGuard, which keeps state between calls: Shown starts its clock and KeyPress judges keys
 * against it.
 */
#include "foundation/desktop/SkinRules.h"

#include <cstdio>

#include "foundation/LanguageSupport.h"
#include "foundation/RegValue.h"
#include "platform/ui/Dialog.h"

namespace {

constexpr std::uint32_t kKeyRead = 0x20019;

CRegValue SharedLanguageValue(platform::RegRoot root) {
  return CRegValue(root, kSharedRegistryBase, kKeyRead, kLanguageSubKey, kLanguageValueName);
}

}  // namespace

std::string ReadSkinLanguage(const CLanguageSupport& language) {
  std::string code = SharedLanguageValue(HKEY_CURRENT_USER).ReadString(language.GetDefaultLanguage());
  if (code.empty()) code = language.GetDefaultLanguage();
  if (code.empty()) code = "DE";
  return code;
}

std::string ReadErrorDialogLanguage(const CLanguageSupport& language) {
  CRegValue user = SharedLanguageValue(HKEY_CURRENT_USER);
  // No default is passed here, so that the default language is not mistaken for a value the user
  // already has.
  if (user.ReadString(nullptr).empty()) {
    const std::string machine = SharedLanguageValue(HKEY_LOCAL_MACHINE).ReadString(nullptr);
    if (!machine.empty()) user.WriteString(machine);
  }
  std::string code = user.ReadString(language.GetDefaultLanguage());
  // Unlike ReadSkinLanguage there is no final "DE": the result is empty when the default language
  // is empty too.
  if (code.empty()) code = language.GetDefaultLanguage();
  return code;
}

std::string BannerNameFor(std::string_view language, std::string_view german, std::string_view english,
                          std::string_view french) {
  if (language == "EN") return std::string(english);
  if (language == "FR") return std::string(french);
  return std::string(german);
}

LanguageVariant VariantOf2(std::string_view language) {
  return language == "DE" ? LanguageVariant::kGerman : LanguageVariant::kEnglish;
}

LanguageVariant VariantOf3(std::string_view language) {
  if (language == "DE") return LanguageVariant::kGerman;
  if (language == "EN") return LanguageVariant::kEnglish;
  if (language == "FR") return LanguageVariant::kFrench;
  return LanguageVariant::kNone;
}

LanguageVariant VariantOfLanguageText(std::string_view text) {
  if (text == "DE" || text == "GER") return LanguageVariant::kGerman;
  if (text == "EN" || text == "ENG") return LanguageVariant::kEnglish;
  if (text == "FR" || text == "FRA") return LanguageVariant::kFrench;
  return LanguageVariant::kNone;
}

bool BannerSetsWidth(int width) { return width >= 101 && width <= 999; }

int FittedWindowWidth(int bannerWidth, int windowWidth, int clientWidth) {
  if (!BannerSetsWidth(bannerWidth)) return windowWidth;
  // The difference is the width of the window frame: banner 500, window 416 and client area 400
  // give 500 + 16 = 516.
  return bannerWidth + (windowWidth - clientWidth);
}

int BackgroundFillTop(int bannerHeight) { return bannerHeight > 0 ? bannerHeight : 0; }

std::string FormatErrorCode(std::uint32_t code) {
  if (code == 0) return {};
  char text[16];
  std::snprintf(text, sizeof text, "(0x%08lX)", static_cast<unsigned long>(code));
  return text;
}

std::string TitleWithVersion(std::string_view title, int major, int minor) {
  char version[32];
  // The minor number is padded to two digits: 7 and 3 give " 7.03".
  std::snprintf(version, sizeof version, " %d.%02d", major, minor);
  return std::string(title) + version;
}

// Client width 400, buttons of 80 and a gap of 10 give 115; a row wider than the client area gives
// a negative edge.
int ButtonPairLeft(int clientWidth, int buttonWidth, int gap) { return (clientWidth - 2 * buttonWidth - gap) / 2; }

int CentredLeft(int width, int itemWidth) { return (width - itemWidth) / 2; }

int QuestionEnterResult(bool focusOnNoButton) { return focusOnNoButton ? platform::IDNO : platform::IDYES; }

std::optional<int> QuestionKeyResult(char key) {
  switch (key) {
    case 'J': case 'j': case 'Y': case 'y': return platform::IDYES;
    case 'N': case 'n': return platform::IDNO;
    default: return std::nullopt;
  }
}

void CTypingGuard::Shown(Clock::time_point now) {
  if (m_open) return;
  m_shown = now;
  m_lastPress.reset();
}

bool CTypingGuard::KeyPress(Clock::time_point now) {
  if (!m_open) {
    const bool settled = now - m_shown >= m_settle;
    const bool quiet = !m_lastPress || now - *m_lastPress >= m_quiet;
    // Stored after the quiet test has used the old value, and for dropped keys too. With the
    // default times and Shown at 0 ms, a key at 600 is too early, one at 900 follows too closely,
    // and one at 1500 opens the guard.
    m_lastPress = now;
    m_open = settled && quiet;
  }
  return m_open;
}
