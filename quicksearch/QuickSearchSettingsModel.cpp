/*
 * Holds the dialog's working copy of the two hot keys and the two direction codes, and turns them
 * into display texts in the current language. LoadHotKeys replaces the built-in defaults with the
 * stored combinations; the hot-key setters then change only the copy, and SaveSettings writes it
 * out. ApplyLanguageTexts builds a fresh result on each call, so it has to be called again after a
 * language or hot key changes.
 */
#include "quicksearch/QuickSearchSettingsModel.h"

#include "foundation/PrintfFormat.h"
#include "quicksearch/QuickSearchStrings.h"

using namespace quicksearch;

std::string CQuickSearchSettingsModel::SetSourceLanguage(std::string code) {
  // After the swap the parameter holds the old code, which is returned.
  std::swap(m_strSourceLanguage, code);
  return code;
}

std::string CQuickSearchSettingsModel::SetTargetLanguage(std::string code) {
  std::swap(m_strTargetLanguage, code);
  return code;
}

void CQuickSearchSettingsModel::LoadHotKeys() {
  m_deEn = ReadHotKeySetting(HotKeyDirection::DeEn);
  m_enDe = ReadHotKeySetting(HotKeyDirection::EnDe);
}

// Accepts two- and three-letter codes in upper case only. An unknown code gives an empty name,
// which leaves a gap in the direction labels.
std::string CQuickSearchSettingsModel::LanguageName(std::string_view code) const {
  if (code == "DE" || code == "GER") return LoadString(IDS_LANGUAGE_GERMAN);
  if (code == "EN" || code == "ENG") return LoadString(IDS_LANGUAGE_ENGLISH);
  if (code == "FR" || code == "FRA") return LoadString(IDS_LANGUAGE_FRENCH);
  return std::string();
}

CQuickSearchSettingsModel::CTexts CQuickSearchSettingsModel::ApplyLanguageTexts() const {
  CTexts texts;
  const std::string language = GetLanguage();
  texts.m_strLanguageLabel = LoadString(IDS_CURRENT_LANGUAGE);
  texts.m_strHotKeysLabel = LoadString(IDS_HOTKEYS);
  const std::string source = LanguageName(m_strSourceLanguage);
  const std::string target = LanguageName(m_strTargetLanguage);
  const std::string direction = LoadString(IDS_TRANSLATION_DIRECTION);
  // One format serves both labels with the names swapped: for DE and EN in English, "Translation
  // German -> English" and "Translation English -> German".
  FormatPrintfRuntime(direction, texts.m_strDeEnLabel, source, target);
  FormatPrintfRuntime(direction, texts.m_strEnDeLabel, target, source);
  texts.m_arrLanguages = {LoadString(IDS_LANGUAGE_GERMAN), LoadString(IDS_LANGUAGE_ENGLISH),
                          LoadString(IDS_LANGUAGE_FRENCH)};
  // These positions must match the order of m_arrLanguages above and of kCodes in
  // SelectLanguageEntry, or the list would select one language and store another.
  texts.m_nLanguageSelection = language == "DE" ? 0 : language == "EN" ? 1 : language == "FR" ? 2 : -1;
  texts.m_strTitle = LoadString(IDS_SETTINGS_TITLE);
  FormatHotKey(m_deEn.m_nAlt, m_deEn.m_nCtrl, m_deEn.m_nShift, m_deEn.m_nKey, language, texts.m_strDeEnModifiers,
               texts.m_strDeEnKey);
  FormatHotKey(m_enDe.m_nAlt, m_enDe.m_nCtrl, m_enDe.m_nShift, m_enDe.m_nKey, language, texts.m_strEnDeModifiers,
               texts.m_strEnDeKey);
  texts.m_strButtonLanguage = language;
  return texts;
}

void CQuickSearchSettingsModel::SelectLanguageEntry(int entry) {
  static const char* const kCodes[] = {"DE", "EN", "FR"};
  if (entry >= 0 && entry <= 2) SetLanguage(kCodes[entry]);
}

void CQuickSearchSettingsModel::SaveSettings(int entry) {
  WriteHotKeySetting(HotKeyDirection::DeEn, m_deEn);
  WriteHotKeySetting(HotKeyDirection::EnDe, m_enDe);
  // Must come before GetLanguage below, or the shared value would receive the language that was
  // current before this choice.
  SelectLanguageEntry(entry);
  ProductValue("Settings\\", "language").SetString(GetLanguage());
}
