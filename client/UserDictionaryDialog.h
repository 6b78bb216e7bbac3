#pragma once
// CUserDictionaryDialog: the user dictionary (template 168). The user lists,
// adds, changes, copies and deletes word pairs; every edit waits in memory
// as a change item, and when the dialog ends with IDOK the caller sends
// GetCollectedChanges() (the main dialog's SendUserDictionaryChanges).
// Add-ons opens CUserDicAddonsDialog; after an import the words are read
// again. What the dialog decides is CUserDictionaryModel's; the dialog
// shows the model and hands it the edit texts with every command.
//
// Typed characters that Windows-1252 cannot hold become "?" in the edit at
// once, so the user sees what will be stored.
#include <string>
#include <vector>

#include "client/ClientSkinDialog.h"
#include "client/UserDicAddonsModel.h"
#include "client/UserDictionaryModel.h"

class QLineEdit;
class QListWidget;

class CUserDictionaryDialog : public CClientSkinDialog {
 public:
  static constexpr int IDC_LIST = 1054;
  static constexpr int IDC_DETAILS_GROUP = 1049;
  static constexpr int IDC_DETAILS = 1050;
  static constexpr int IDC_WORD_LABEL = 1055;
  static constexpr int IDC_CAT_LABEL = 1056;
  static constexpr int IDC_CAT2_LABEL = 1057;
  static constexpr int IDC_WORD2_LABEL = 1058;
  static constexpr int IDC_WORD = 1059;
  static constexpr int IDC_CAT = 1060;
  static constexpr int IDC_WORD2 = 1061;
  static constexpr int IDC_CAT2 = 1062;
  static constexpr int IDC_NEW_DE = 1063;
  static constexpr int IDC_NEW_EN = 1064;
  static constexpr int IDC_DELETE_DE = 1065;
  static constexpr int IDC_DELETE_EN = 1068;
  static constexpr int IDC_COPY_DE = 1066;
  static constexpr int IDC_COPY_EN = 1069;
  static constexpr int IDC_APPLY_DE = 1067;
  static constexpr int IDC_APPLY_EN = 1070;
  static constexpr int IDC_SAVE_DE = 1043;
  static constexpr int IDC_SAVE_EN = 1044;
  static constexpr int IDC_ADDONS_DE = 1045;
  static constexpr int IDC_ADDONS_EN = 1046;
  static constexpr int IDC_CANCEL_DE = 1047;
  static constexpr int IDC_CANCEL_EN = 1048;

  // The dialog on the accessor `access` in the interface language
  // `language` (also the language the words are read in). Imports go to
  // `sink` (the main dialog), mail and files through `platform`. All three
  // must outlive the dialog.
  CUserDictionaryDialog(IUserWordsAccess& access, std::string language, IUserWordsImportSink& sink,
                        IAddonsPlatform& platform, QWidget* parent = nullptr);

  // Buttons and texts of the language, then the words are read.
  bool OnInitDialog() override;
  // Enter: as Save.
  void OnOK() override;
  // Escape and the close box: as Cancel.
  void OnCancel() override;
  void OnCommand(int id) override;

  // The change items to send after IDOK.
  const std::string& GetCollectedChanges() const { return m_model.GetCollectedChanges(); }
  CUserDictionaryModel& Model() { return m_model; }

 private:
  // Hands the edit texts to the model.
  void TakeFields();
  // Writes the model into the widgets.
  void ShowModel();
  void OnSelChange();
  void OnAddons();
  // Writes a typed text back with "?" for what 1252 cannot hold.
  void OnTextEdited(QLineEdit* edit);

  CUserDictionaryModel m_model;
  IUserWordsImportSink& m_sink;
  IAddonsPlatform& m_platform;
  QListWidget* m_list = nullptr;
  std::vector<CUserDictionaryModel::ListItem> m_shownItems;
  bool m_updating = false;
};
