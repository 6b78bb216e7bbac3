#pragma once
// The imports of older user dictionaries into the server's user dictionary:
// one dialog per file form, all of one family (CAdminImportDlg):
//   CAdminImport2003Dlg - store files of the 2003-2012 versions (325 / 326)
//   CAdminImportCsvDlg  - CSV text files (305 / 306)
//   CAdminImport2000Dlg - star-format files of the 97/2000 versions (309 / 310)
// (German / English template). Each reads the chosen file whole, shows what it
// read in CAdminImportConfirmDlg (307 / 308) and, once confirmed, hands the
// main window the insert items of every entry (GetItems). An import is all or
// nothing: a file that cannot be read whole is refused with a warning and the
// dialog stays open for another file.
//
// The files are read by the readers of older user dictionaries that the
// client's imports use as well (engine/import/ImportReaders.h), behind
// CAdminImportReaders.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/import/ImportReaders.h"
#include "platform/ui/Dialog.h"

// The outcome of reading an import file. On failure `message` and `title`
// are the texts of the warning to show, each "German|English" (shown in the
// dialog's language), and nothing may be imported.
struct CImportReadResult {
  bool ok = false;
  std::vector<CImportEntry> entries;
  std::string message;
  std::string title;
};
// The warnings for a file that cannot be opened ("Datei nicht gefunden" with
// the path as typed) and for a 2003-2012 file of neither form, a wrong
// version or a record that fails the check.
CImportReadResult ImportFileNotFound(const std::string& pathText);
CImportReadResult ImportFormatError();

// The readers of the three import forms. Each reads the file `file` (whose
// name the user typed as `pathText`, for messages) whole and returns its
// entries, or the warning to show ("German|English" texts).
struct CAdminImportReaders {
  using Reader = std::function<CImportReadResult(const std::filesystem::path& file, const std::string& pathText)>;
  Reader read2003;  // 2003-2012 store files and 1222-byte records; every record's id is checked
  Reader readCsv;   // CSV lines
  Reader read2000;  // 97/2000 star format
};
// The readers the import dialogs use: the shared ones (the 2003-2012 reader
// with the console's check of every record's id; CSV files written as UTF-8
// are converted).
CAdminImportReaders& AdminImportReaders();

class CAdminImportDlg : public platform::CDialog {
 public:
  enum class Kind { Store2003, Csv, Star2000 };
  static constexpr int IDC_PATH = 1001;
  static constexpr int IDC_BROWSE = 1002;
  static constexpr int IDC_HINT = 1003;
  static constexpr int IDC_EXAMPLE = 1004;
  static constexpr int IDC_PATH_LABEL = 1005;

  // The dialog of `kind` in `language` ("DE": the German template).
  CAdminImportDlg(Kind kind, std::string language, QWidget* parent = nullptr);

  Kind GetKind() const { return m_kind; }
  const std::string& GetLanguageCode() const { return m_language; }

  // Reads `path` with the kind's reader into the entries; on failure shows
  // the reader's warning and returns false (no entries then).
  virtual bool ReadImportFile(const std::string& path);
  // ReadImportFile, then the confirmation; true only when the user said yes.
  virtual bool ParseAndConfirm(const std::string& path);

  // The path field's text, read and confirmed: the insert items become the
  // result and the dialog ends with IDOK; otherwise it stays open.
  void OnOK() override;
  // 1002 chooses the file (ChooseFile) into the path field.
  void OnCommand(int id) override;

  // The entries read and the insert items of the confirmed import.
  const std::vector<CImportEntry>& GetEntries() const { return m_entries; }
  const std::string& GetItems() const { return m_items; }

 protected:
  // The file-open dialog (path text, empty when cancelled).
  virtual std::string ChooseFile();

 private:
  const Kind m_kind;
  const std::string m_language;
  std::vector<CImportEntry> m_entries;
  std::string m_items;
};

class CAdminImport2003Dlg : public CAdminImportDlg {
 public:
  explicit CAdminImport2003Dlg(std::string language, QWidget* parent = nullptr)
      : CAdminImportDlg(Kind::Store2003, std::move(language), parent) {}
};

class CAdminImportCsvDlg : public CAdminImportDlg {
 public:
  explicit CAdminImportCsvDlg(std::string language, QWidget* parent = nullptr)
      : CAdminImportDlg(Kind::Csv, std::move(language), parent) {}
};

class CAdminImport2000Dlg : public CAdminImportDlg {
 public:
  explicit CAdminImport2000Dlg(std::string language, QWidget* parent = nullptr)
      : CAdminImportDlg(Kind::Star2000, std::move(language), parent) {}
};

// The confirmation: the entries in a four-column list; Yes (IDOK) or No
// (IDCANCEL).
class CAdminImportConfirmDlg : public platform::CDialog {
 public:
  static constexpr int kTemplateGerman = 307;
  static constexpr int kTemplateEnglish = 308;
  static constexpr int IDC_LIST = 1057;
  static constexpr int IDC_QUESTION = 1056;
  static constexpr int kColumnWidth = 140;

  // `entries` must outlive the dialog.
  CAdminImportConfirmDlg(const std::vector<CImportEntry>& entries, std::string language, QWidget* parent = nullptr);
  // Fills the list, one row per entry.
  bool OnInitDialog() override;

 private:
  const std::vector<CImportEntry>& m_entries;
  std::string m_language;
};

// The template of an import dialog of `kind` for `language`.
int ImportTemplateId(CAdminImportDlg::Kind kind, const std::string& language);
