/*
 * Keeps the state of a settings dialog and decides what is written to the registry and when.
 * OnInitDialog has to run first to fill that state; after it the dialog reads the getters and
 * calls an On... method for each user action. The language stays in memory until OnClose, while
 * the two switches take effect inside their click methods. ApplySettingsResult then carries a
 * confirmed language over to the caller.
 */
#include "client/SettingsModel.h"

#include "client/UserDicTexts.h"
#include "foundation/RegValue.h"

namespace {

constexpr const char* kSettingsKey = "Settings\\";

CRegValue SharedSetting(const char* valueName) {
  return CRegValue(HKEY_CURRENT_USER, kProductRegistryBase, CRegValue::KEY_ALL_ACCESS, kSettingsKey, valueName);
}

}  // namespace

std::uint32_t ReadReplaceCompTexts() { return SharedSetting("ReplaceCompTexts").ReadDWord(0); }

CSettingsModel::CSettingsModel(Edition edition, std::string language, IClientPrompts& prompts,
                               IQuickSearchControl& quickSearch)
    : m_edition(edition), m_dialogLanguage(std::move(language)), m_prompts(prompts), m_quickSearch(quickSearch) {}

std::string CSettingsModel::Text(std::uint32_t id) const { return UserDicText(id, m_dialogLanguage); }

void CSettingsModel::OnInitDialog() {
  if (m_edition == kWorkstation) m_replace = ReadReplaceCompTexts();
  m_quickSearchChecked = m_quickSearch.IsQuickSearchRunning();
  m_comboIndex = m_dialogLanguage == "DE" ? 0 : 1;
}

std::vector<std::string> CSettingsModel::ComboEntries() const {
  // The order is fixed: entry 0 is German and entry 1 English, as OnInitDialog, OnLanguageSelected
  // and OnClose assume.
  return {Text(userdic_text::kLanguageGerman), Text(userdic_text::kLanguageEnglish)};
}

std::string CSettingsModel::Title() const { return Text(userdic_text::kSettingsTitle); }

std::vector<std::pair<int, std::string>> CSettingsModel::ControlTexts() const {
  std::vector<std::pair<int, std::string>> texts = {
      {1028, Text(userdic_text::kCurrentLanguage)},
      {1054, Text(userdic_text::kQuickSearchHeading)},
      {1025, Text(userdic_text::kQuickSearchSwitch)},
  };
  if (m_edition == kWorkstation) {
    texts.emplace_back(1021, Text(userdic_text::kSpecialCharacters));
    texts.emplace_back(1004, Text(userdic_text::kReplaceSwitch));
    texts.emplace_back(1027, Text(userdic_text::kReplaceNote));
  }
  return texts;
}

void CSettingsModel::OnLanguageSelected(int index) {
  // Any index other than 0, including the -1 of an empty selection, counts as English.
  m_comboIndex = index == 0 ? 0 : 1;
  m_dialogLanguage = m_comboIndex == 0 ? "DE" : "EN";
  // Applying the texts again reads the switch again, as opening does.
  if (m_edition == kWorkstation) m_replace = ReadReplaceCompTexts();
}

void CSettingsModel::OnReplaceClicked(bool checked) {
  if (m_edition != kWorkstation) return;
  if (!checked) {
    m_replace = 0;
    SharedSetting("ReplaceCompTexts").WriteBinaryDWord(0);
    return;
  }
  if (m_prompts.Ask(Text(userdic_text::kReplaceQuestion), Text(userdic_text::kReplaceQuestionTitle))) {
    m_replace = 1;
    SharedSetting("ReplaceCompTexts").WriteBinaryDWord(1);
  } else {
    // Only the state in memory is cleared; the registry keeps its value, and the next language
    // change reads that value again.
    m_replace = 0;
  }
}

void CSettingsModel::OnQuickSearchClicked(bool checked) {
  if (!IsQuickSearchEnabled()) return;
  m_quickSearchChecked = checked;
  if (checked) {
    m_quickSearch.StartQuickSearch();
  } else {
    m_quickSearch.StopQuickSearch();
  }
}

int CSettingsModel::OnClose() {
  // The language is derived from the entry again because it may be neither DE nor EN. Opened with
  // "FR", the dialog selects entry 1, so closing it untouched stores "EN", and ApplySettingsResult
  // reports a change.
  m_dialogLanguage = m_comboIndex == 0 ? "DE" : "EN";
  SharedSetting("language").WriteString(m_dialogLanguage);
  return kIdOk;
}

bool ApplySettingsResult(int result, const CSettingsModel& model, std::string& uiLanguage,
                         ILanguageBroadcast& broadcast) {
  if (result != CSettingsModel::kIdOk || model.GetDialogLanguage() == uiLanguage) return false;
  // The caller's language is replaced before the message goes out, so a window that reads it in
  // response finds the new one.
  uiLanguage = model.GetDialogLanguage();
  broadcast.PostLanguageChanged();
  return true;
}
