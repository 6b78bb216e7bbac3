#pragma once
// The settings dialogs of the client: CSettingsDialog (template 146, the
// workstation edition) with the interface language, the replacement of
// special characters and the quick-search switch, and
// CNetworkSettingsDialog (template 1008, the network edition) with the
// language and the quick-search switch. What they decide is
// CSettingsModel's; the dialogs show it and hand it the user's clicks.
//
// Choosing a language previews the dialog in it (texts, buttons, banner);
// the language is stored only when the dialog ends with a close button or
// Enter (IDOK). The two switches act at once, Cancel does not undo them.
#include <QPixmap>
#include <string>

#include "client/ClientSkinDialog.h"
#include "client/SettingsModel.h"

class QComboBox;

class CSettingsDialog : public CClientSkinDialog {
 public:
  static constexpr int IDC_LANGUAGE_LABEL = 1028;
  static constexpr int IDC_LANGUAGE_GROUP = 1087;
  static constexpr int IDC_LANGUAGE = 1010;
  static constexpr int IDC_MAKER = 1056;
  static constexpr int IDC_SPECIAL_LABEL = 1021;
  static constexpr int IDC_REPLACE = 1004;
  static constexpr int IDC_REPLACE_NOTE = 1027;
  static constexpr int IDC_QUICK_LABEL = 1054;
  static constexpr int IDC_QUICK_GROUP = 1090;
  static constexpr int IDC_QUICK = 1025;
  static constexpr int IDC_CLOSE_DE = 1058;
  static constexpr int IDC_CLOSE_EN = 1059;
  static constexpr int IDC_CANCEL_DE = 1047;
  static constexpr int IDC_CANCEL_EN = 1048;

  // The workstation dialog in the client's interface language `language`;
  // `quickSearch` (the application) must outlive the dialog.
  CSettingsDialog(std::string language, IQuickSearchControl& quickSearch, QWidget* parent = nullptr);

  // Banners, buttons, texts, the switches' states and the language entry.
  ~CSettingsDialog() override;

  bool OnInitDialog() override;
  // Enter: as the close buttons (the language is stored, IDOK).
  void OnOK() override;
  // Escape and the close box: as the cancel buttons (IDCANCEL).
  void OnCancel() override;
  void OnCommand(int id) override;
  // Every text of the dialog in its (previewed) language, the buttons of
  // that language and the title (string 10249).
  virtual void ApplyTexts();

  CSettingsModel& Model() { return m_model; }
  const CSettingsModel& Model() const { return m_model; }

 protected:
  CSettingsDialog(CSettingsModel::Edition edition, std::string language, IQuickSearchControl& quickSearch,
                  QWidget* parent);
  // The banner of the dialog's language, grey below it.
  void paintEvent(QPaintEvent* event) override;
  // Ctrl+L (the main window's language key) is dropped while the dialog
  // runs, whichever of its controls has the focus.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void OnLanguageSelected(int index);
  void ShowSwitches();

  CSettingsModel m_model;
  QComboBox* m_combo = nullptr;
  QPixmap m_bannerGerman;
  QPixmap m_bannerEnglish;
  QSize m_sizeGerman;
  QSize m_sizeEnglish;
  bool m_updating = false;
};

class CNetworkSettingsDialog : public CSettingsDialog {
 public:
  CNetworkSettingsDialog(std::string language, IQuickSearchControl& quickSearch, QWidget* parent = nullptr);
  // The quick-search switch can be used only when the accessor allows macros
  // (GetMacrosEnabled); set before DoModal.
  void SetQuickSearchAvailable(bool available) { Model().SetQuickSearchAvailable(available); }
};
