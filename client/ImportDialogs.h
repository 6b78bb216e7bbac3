#pragma once
// The import dialogs of the user dictionary on their common frame
// CImportDialog: CImport2000Dialog (97/2000 files, templates 1001/1002),
// CImport2003Dialog (2003-2012 store files, 1004/1003) and CImportCsvDialog
// (CSV files, 1005/1000), German template for "DE", English otherwise; and
// the confirmation CImportConfirmDialog (template 307) that lists what was
// read. What they decide is CImportModel's (ImportModel.h).
//
// The import button (1059) and Enter read the file named in edit 1001,
// report a failure and stay open, or show the entries for confirmation;
// after Yes the items text is built and the dialog ends with IDOK. The
// add-ons dialog then takes GetItemsText().
#include <memory>
#include <string>

#include "client/ClientSkinDialog.h"
#include "client/ImportModel.h"

class QTreeWidget;

class CImportConfirmDialog : public CClientSkinDialog {
 public:
  static constexpr int IDC_QUESTION = 1016;
  static constexpr int IDC_LIST = 1057;
  static constexpr int IDC_YES_DE = 1040;
  static constexpr int IDC_YES_EN = 1041;
  static constexpr int IDC_NO_DE = 1043;
  static constexpr int IDC_NO_EN = 1042;
  static constexpr int kColumnWidth = 120;

  // `entries` must outlive the dialog. Results: kConfirmYes (6) for the yes
  // buttons and the keys J and Y, kConfirmNo (7) for the no buttons and N,
  // IDCANCEL for Escape and the close box.
  CImportConfirmDialog(const CImportEntryList& entries, std::string language, QWidget* parent = nullptr);

  // The list (four columns of 120 pixels, one row per entry in list order),
  // the buttons of the language and the question.
  bool OnInitDialog() override;
  void OnCommand(int id) override;
  // Enter answers nothing.
  void OnOK() override {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool AnswerKey(const QKeyEvent* event);

  const CImportEntryList& m_entries;
  QTreeWidget* m_list = nullptr;
};

class CImportDialog : public CClientSkinDialog {
 public:
  static constexpr int IDC_FILE_LABEL = 1060;
  static constexpr int IDC_FILE_GROUP = 1061;
  static constexpr int IDC_FILE = 1001;
  static constexpr int IDC_BROWSE_DE = 1002;
  static constexpr int IDC_BROWSE_EN = 1003;
  static constexpr int IDC_FORMAT_LABEL = 1062;
  static constexpr int IDC_FORMAT_GROUP = 1063;
  static constexpr int IDC_FORMAT_NOTE = 1064;
  static constexpr int IDC_CSV_LINE = 1065;
  static constexpr int IDC_CSV_EXAMPLE = 1066;
  static constexpr int IDC_IMPORT = 1059;
  static constexpr int IDC_CANCEL_DE = 1047;
  static constexpr int IDC_CANCEL_EN = 1048;

  // An import dialog of `kind` in `language`.
  CImportDialog(ImportKind kind, std::string language, QWidget* parent = nullptr);

  bool OnInitDialog() override;
  // The file name and edit 1001 (the file system's name, UTF-8).
  bool DoDataExchange(bool save) override;
  // Enter: as the import button.
  void OnOK() override;
  void OnCommand(int id) override;

  // Reads `file` into the entries; false after the failure was shown.
  virtual bool ReadImportFile(const std::string& file);
  // Reads `file` and asks with the confirmation dialog; true on Yes.
  virtual bool ReadAndConfirm(const std::string& file);
  // The import button: reads the file named in edit 1001, asks, builds the
  // items text and ends the dialog with IDOK; false (the dialog stays open)
  // when reading failed or the user said No.
  virtual bool BuildImportItems();
  // The file-open dialog of the kind; the chosen file goes to edit 1001.
  virtual void Browse();

  // The insert items of the confirmed entries (after IDOK).
  const std::string& GetItemsText() const { return m_model.GetItemsText(); }
  ImportKind GetKind() const { return m_model.GetKind(); }

  std::string m_fileName;

 private:
  // The confirmation dialog over this one; true on Yes.
  bool Confirm(const CImportEntryList& entries);

  CImportModel m_model;
};

class CImport2000Dialog : public CImportDialog {
 public:
  explicit CImport2000Dialog(std::string language, QWidget* parent = nullptr)
      : CImportDialog(ImportKind::k2000, std::move(language), parent) {}
};

class CImport2003Dialog : public CImportDialog {
 public:
  explicit CImport2003Dialog(std::string language, QWidget* parent = nullptr)
      : CImportDialog(ImportKind::k2003, std::move(language), parent) {}
};

class CImportCsvDialog : public CImportDialog {
 public:
  explicit CImportCsvDialog(std::string language, QWidget* parent = nullptr)
      : CImportDialog(ImportKind::kCsv, std::move(language), parent) {}
};

// The import dialog of `kind`: CImport2000Dialog, CImport2003Dialog or
// CImportCsvDialog.
std::unique_ptr<CImportDialog> MakeImportDialog(ImportKind kind, std::string language, QWidget* parent);
