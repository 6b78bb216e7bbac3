#pragma once
// CUserDicAddonsDialog: the add-ons of the user dictionary dialog (template
// 178 German, 185 otherwise): the three imports (97/2000, 2003-2012, CSV),
// the CSV export, the dictionary by mail to the vendor and in the
// spreadsheet program. What it does is CUserDicAddonsModel's
// (UserDicAddonsModel.h); the dialog opens the import and file dialogs and
// hands on their results.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "client/ClientSkinDialog.h"
#include "client/UserDicAddonsModel.h"

class CUserDictionaryDialog;

class CUserDicAddonsDialog : public CClientSkinDialog {
 public:
  static constexpr int IDC_IMPORT_GROUP = 1033;
  static constexpr int IDC_IMPORT_HEADING = 1055;
  static constexpr int IDC_IMPORT97_LABEL = 1035;
  static constexpr int IDC_IMPORT97 = 1009;
  static constexpr int IDC_IMPORT2003_LABEL = 1036;
  static constexpr int IDC_IMPORT2003 = 1010;
  static constexpr int IDC_IMPORTCSV_LABEL = 1037;
  static constexpr int IDC_IMPORTCSV = 1008;
  static constexpr int IDC_EXPORTCSV_LABEL = 1038;
  static constexpr int IDC_EXPORTCSV = 1012;
  static constexpr int IDC_ADDONS_GROUP = 1032;
  static constexpr int IDC_ADDONS_HEADING = 1056;
  static constexpr int IDC_MAIL_LABEL = 1029;
  static constexpr int IDC_MAIL_DE = 1051;
  static constexpr int IDC_MAIL_EN = 1052;
  static constexpr int IDC_EXCEL_LABEL = 1031;
  static constexpr int IDC_EXCEL_DE = 1053;
  static constexpr int IDC_EXCEL_EN = 1054;
  static constexpr int IDC_CLOSE_DE = 1023;
  static constexpr int IDC_CLOSE_EN = 1024;

  // The dialog in `language`; imported items go to `sink` (the main
  // dialog), mail and files through `platform`. Both must outlive the
  // dialog.
  CUserDicAddonsDialog(std::string language, IUserWordsImportSink& sink, IAddonsPlatform& platform,
                       QWidget* parent = nullptr);

  // The rows the export, mail and spreadsheet write (the user dictionary
  // dialog's; must outlive the dialog).
  virtual void SetRows(const std::vector<CUserWordRow>* rows) { m_model.SetRows(rows); }
  // The user dictionary dialog that opened this one.
  virtual void SetOwner(CUserDictionaryDialog* owner) { m_owner = owner; }
  // True when an import was handed to the main dialog during the run.
  virtual bool ImportSent() const { return m_model.ImportSent(); }
  virtual bool ExportCsv(const std::filesystem::path& path) { return m_model.ExportCsv(path); }
  virtual void OpenInSpreadsheet() { m_model.OpenInSpreadsheet(); }
  virtual void SendByMail() { m_model.SendByMail(); }

  bool OnInitDialog() override;
  void OnCommand(int id) override;

  CUserDicAddonsModel& Model() { return m_model; }

 private:
  // Runs the import dialog of `kind`; on OK hands its items on.
  void Import(ImportKind kind);
  // The save-file dialog, then the export and its message.
  void OnExportCsv();

  CUserDicAddonsModel m_model;
  CUserDictionaryDialog* m_owner = nullptr;
};
