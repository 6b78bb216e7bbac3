#pragma once
// The quick-search tool's settings: CQuickSearchSettingsDialog (template
// 149) chooses the user-interface language and the two hot keys, each
// edited in CHotKeyDialog (template 150), which takes over whatever
// combination the user holds down. Both are skinned dialogs whose buttons
// come in a German, an English and a French variant on one place. The
// decisions are CQuickSearchSettingsModel's (quicksearch/QuickSearchSettingsModel.h)
// and CHotKeyModel's (quicksearch/HotKeyModel.h); the dialogs show them.
//
// Choosing a language in the list switches texts, buttons, title and banner
// at once and stores the language at once (also when the dialog is then
// cancelled). Apply stores both combinations and the language; nothing else
// writes.
#include <QPixmap>
#include <functional>
#include <memory>

#include "foundation/desktop/SkinDialog.h"
#include "quicksearch/HotKeyModel.h"
#include "quicksearch/QuickSearchSettingsModel.h"

class QComboBox;
class QGridLayout;

// Reads which keys are held now (the desktop's keyboard).
using KeyboardSource = std::function<CKeyboardState()>;

class CHotKeyDialog : public CSkinDialog {
 public:
  static constexpr int IDD = 150;
  static constexpr int IDC_MODIFIERS = 1013;
  static constexpr int IDC_KEY = 1014;
  static constexpr int IDC_INSTRUCTION = 1028;
  static constexpr int IDC_PLUS = 1029;
  static constexpr int IDC_APPLY_DE = 1024;
  static constexpr int IDC_APPLY_EN = 1025;
  static constexpr int IDC_APPLY_FR = 11029;
  static constexpr int IDC_CANCEL_DE = 1104;
  static constexpr int IDC_CANCEL_EN = 1105;
  static constexpr int IDC_CANCEL_FR = 2106;
  static constexpr std::uintptr_t kCaptureTimer = 1;
  static constexpr unsigned kCaptureMs = 20;

  // `keys`: where the held keys come from (empty: nothing is captured).
  CHotKeyDialog(const CHotKeyCombination& combination, const std::string& language, KeyboardSource keys,
                QWidget* parent = nullptr);

  bool OnInitDialog() override;
  void OnCommand(int id) override;
  void OnTimer(std::uintptr_t id) override;
  void FitWidthToBackground() override;

  // One capture step with `keys` held (the timer's work).
  void Capture(const CKeyboardState& keys);
  const CHotKeyCombination& GetCombination() const { return m_model.GetCombination(); }

 private:
  CHotKeyModel m_model;
  KeyboardSource m_keys;
};

class CQuickSearchSettingsDialog : public CSkinDialog {
 public:
  static constexpr int IDD = 149;
  static constexpr int IDC_LANGUAGE = 1010;
  static constexpr int IDC_DEEN_MODIFIERS = 1011;
  static constexpr int IDC_DEEN_KEY = 1013;
  static constexpr int IDC_ENDE_MODIFIERS = 1014;
  static constexpr int IDC_ENDE_KEY = 1016;
  static constexpr int IDC_CHANGE_DEEN_DE = 1012;
  static constexpr int IDC_CHANGE_DEEN_EN = 1017;
  static constexpr int IDC_CHANGE_DEEN_FR = 1023;
  static constexpr int IDC_CHANGE_ENDE_DE = 1015;
  static constexpr int IDC_CHANGE_ENDE_EN = 1018;
  static constexpr int IDC_CHANGE_ENDE_FR = 1028;
  static constexpr int IDC_APPLY_DE = 1024;
  static constexpr int IDC_APPLY_EN = 1025;
  static constexpr int IDC_APPLY_FR = 11029;
  static constexpr int IDC_CANCEL_DE = 1104;
  static constexpr int IDC_CANCEL_EN = 1105;
  static constexpr int IDC_CANCEL_FR = 2106;
  static constexpr int IDC_LANGUAGE_LABEL = 1019;
  static constexpr int IDC_HOTKEYS_LABEL = 1020;
  static constexpr int IDC_DEEN_LABEL = 1021;
  static constexpr int IDC_ENDE_LABEL = 1022;
  static constexpr int IDC_DEEN_PLUS = 1026;
  static constexpr int IDC_ENDE_PLUS = 1027;
  static constexpr int IDC_LANGUAGE_FRAME = 1098;
  static constexpr int IDC_HOTKEYS_FRAME = 10999;

  // `keys`: the held keys for the hot-key dialog (empty: it captures nothing).
  explicit CQuickSearchSettingsDialog(QWidget* parent = nullptr, KeyboardSource keys = {});

  // The dialog's and its model's language (stored as the tool's, as every
  // language mixin does).
  void SetLanguage(std::string_view code) override;
  CQuickSearchSettingsModel& Model() { return m_model; }

  bool OnInitDialog() override;
  void OnOK() override;
  void OnCommand(int id) override;
  void FitWidthToBackground() override;

  // Writes the model's texts, buttons, title and banner for its language.
  void ApplyLanguageTexts();
  // The four display texts of both combinations.
  void UpdateHotKeyTexts();
  // Stores both combinations and the language of the list.
  void SaveSettings();
  // Run the hot-key dialog for one direction (IDOK takes its combination).
  void ChangeDeEnHotKey();
  void ChangeEnDeHotKey();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void OnLanguageSelected(int entry);
  bool ChangeHotKey(CHotKeyCombination& combination);

  CQuickSearchSettingsModel m_model;
  KeyboardSource m_keys;
  QComboBox* m_languageList = nullptr;
  QPixmap m_backgrounds[3];
  bool m_filling = false;
};
