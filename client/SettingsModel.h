#pragma once
// CSettingsModel: what the settings dialogs decide, without widgets:
// CSettingsDialog (template 146, workstation edition "EP") and
// CNetworkSettingsDialog (template 1008, network edition "NW"). The user
// picks the interface language (previewed in the dialog, stored only on OK),
// switches the quick-search program on or off (at once, not undone by
// Cancel) and, in the workstation dialog, the replacement of special
// characters (at once, after a question).
//
// Settings (HKEY_CURRENT_USER, shared by all programs of the product, so
// always written under the product's home, never the program's own):
//   Software\Dravelmonsen\Kelmorad\2012\Settings\language          "DE" or "EN"
//   Software\Dravelmonsen\Kelmorad\2012\Settings\ReplaceCompTexts  4-byte switch
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/UserDicServices.h"

// The product's registry home shared by its programs.
inline constexpr const char* kProductRegistryBase = "Software\\Dravelmonsen\\Kelmorad\\2012\\";

// "ReplaceCompTexts" read as a number (0 when missing).
std::uint32_t ReadReplaceCompTexts();

class CSettingsModel {
 public:
  enum Edition {
    kWorkstation,  // template 146: language, special characters, quick search
    kNetwork,      // template 1008: language, quick search
  };
  // Results of the modal run.
  static constexpr int kIdOk = 1;
  static constexpr int kIdCancel = 2;

  // `language` is the client's interface language; `prompts` and
  // `quickSearch` must outlive the model.
  CSettingsModel(Edition edition, std::string language, IClientPrompts& prompts, IQuickSearchControl& quickSearch);

  int TemplateId() const { return m_edition == kWorkstation ? 146 : 1008; }
  // The network dialog's quick-search switch is usable only when the
  // accessor allows macros (default: usable).
  void SetQuickSearchAvailable(bool available) { m_quickSearchAvailable = available; }

  // Opening: reads the switches and selects the language entry (0 for "DE",
  // 1 for any other language).
  void OnInitDialog();

  // ---- what the dialog shows (in GetDialogLanguage()) ----
  const std::string& GetDialogLanguage() const { return m_dialogLanguage; }
  int GetComboIndex() const { return m_comboIndex; }
  // The combo box entries "Deutsch"/"German" and "Englisch"/"English".
  std::vector<std::string> ComboEntries() const;
  bool IsReplaceChecked() const { return m_replace != 0; }
  bool IsQuickSearchChecked() const { return m_quickSearchChecked; }
  bool IsQuickSearchEnabled() const { return m_edition == kWorkstation || m_quickSearchAvailable; }
  // German buttons (close 1058, cancel 1047) for "DE", English ones (1059, 1048) otherwise.
  bool ShowsGermanButtons() const { return m_dialogLanguage == "DE"; }
  // The window title (string 10249).
  std::string Title() const;
  // The texts of the dialog's statics and check boxes by control id.
  std::vector<std::pair<int, std::string>> ControlTexts() const;
  // The banner bitmap of the dialog's language.
  std::string Banner() const { return ShowsGermanButtons() ? "BGMANAGEMENTDE" : "BGMANAGEMENTEN"; }

  // ---- what the user does ----
  // Combo box 1010: previews the language of entry `index` (0 "DE", else
  // "EN"); nothing is stored.
  void OnLanguageSelected(int index);
  // Check box 1004 (workstation): checked asks first and stores 1 on Yes
  // (any other answer clears the box and stores nothing); cleared stores 0.
  void OnReplaceClicked(bool checked);
  // Check box 1025: starts or stops the quick-search program.
  void OnQuickSearchClicked(bool checked);
  // Close buttons and Enter: stores "language" ("DE" for entry 0, "EN"
  // otherwise); kIdOk.
  int OnClose();
  // Cancel buttons, Escape: nothing stored; kIdCancel.
  int OnCancel() { return kIdCancel; }

 private:
  std::string Text(std::uint32_t id) const;

  Edition m_edition;
  std::string m_dialogLanguage;
  IClientPrompts& m_prompts;
  IQuickSearchControl& m_quickSearch;
  bool m_quickSearchAvailable = true;
  int m_comboIndex = 0;
  std::uint32_t m_replace = 0;
  bool m_quickSearchChecked = false;
};

// The main dialog's step after a settings dialog: when it ended with OK in a
// language other than `uiLanguage`, `uiLanguage` takes it and the other
// windows are told. True when the language changed (the main dialog then
// renews its texts).
bool ApplySettingsResult(int result, const CSettingsModel& model, std::string& uiLanguage,
                         ILanguageBroadcast& broadcast);
