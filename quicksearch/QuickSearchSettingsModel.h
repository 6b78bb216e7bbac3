#pragma once
// CQuickSearchSettingsModel: what the settings dialog
// (CQuickSearchSettingsDialog) decides: the user-interface language and the
// two hot keys, the texts it shows for them, and what it stores. The dialog
// reads its widgets, calls this model and writes back what ApplyLanguageTexts
// returns.
//
// The model is the dialog's language mixin: choosing a language in the list
// stores it at once as the tool's `language` value (also when the dialog is
// then cancelled); SaveSettings writes both hot keys and the language, also to
// the value all programs share.
#include <string>
#include <string_view>
#include <vector>

#include "foundation/LanguageSupport.h"
#include "quicksearch/QuickSearchSettings.h"

class CQuickSearchSettingsModel : public CLanguageSupport {
 public:
  // Everything the dialog shows for the current language.
  struct CTexts {
    std::string m_strLanguageLabel;           // control 1019 (string 10280)
    std::string m_strHotKeysLabel;            // control 1020 (string 10281)
    std::string m_strDeEnLabel;               // control 1021: "source -> target"
    std::string m_strEnDeLabel;               // control 1022: "target -> source"
    std::vector<std::string> m_arrLanguages;  // list 1010: German, English, French in this language
    int m_nLanguageSelection = -1;            // the current language's entry (-1 for another code)
    std::string m_strTitle;                   // string 10201
    std::string m_strDeEnModifiers;           // 1011
    std::string m_strDeEnKey;                 // 1013
    std::string m_strEnDeModifiers;           // 1014
    std::string m_strEnDeKey;                 // 1016
    std::string m_strButtonLanguage;          // the button variants to show: "DE", "EN" or "FR"
  };

  CQuickSearchSettingsModel() = default;

  // Source and target language codes of the first direction ("DE", "EN"
  // unless set); they only name the directions. The setters return the old code.
  const std::string& GetSourceLanguage() const { return m_strSourceLanguage; }
  std::string SetSourceLanguage(std::string code);
  const std::string& GetTargetLanguage() const { return m_strTargetLanguage; }
  std::string SetTargetLanguage(std::string code);

  // Reads both stored hot keys (a direction whose key is 0 gets its default).
  void LoadHotKeys();
  const CHotKeyCombination& GetDeEnHotKey() const { return m_deEn; }
  const CHotKeyCombination& GetEnDeHotKey() const { return m_enDe; }
  // A combination accepted in the hot-key dialog (nothing is stored yet).
  void SetDeEnHotKey(const CHotKeyCombination& combination) { m_deEn = combination; }
  void SetEnDeHotKey(const CHotKeyCombination& combination) { m_enDe = combination; }

  // The name of a language code in the current language: string 10170 for
  // "DE"/"GER", 10171 for "EN"/"ENG", 10172 for "FR"/"FRA", else empty.
  std::string LanguageName(std::string_view code) const;

  // The texts for the current language.
  CTexts ApplyLanguageTexts() const;

  // Entry 0, 1 or 2 of the language list chosen: the language becomes "DE",
  // "EN" or "FR" (stored at once as the tool's value). Other entries change nothing.
  void SelectLanguageEntry(int entry);

  // Apply: writes both hot keys; then the language of list entry `entry`
  // (as SelectLanguageEntry; -1 keeps it) and the current language to the
  // shared value as well.
  void SaveSettings(int entry);

 private:
  std::string m_strSourceLanguage = "DE";
  std::string m_strTargetLanguage = "EN";
  CHotKeyCombination m_deEn = DefaultHotKey(HotKeyDirection::DeEn);
  CHotKeyCombination m_enDe = DefaultHotKey(HotKeyDirection::EnDe);
};
