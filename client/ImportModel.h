#pragma once
// CImportModel: what the three import dialogs (CImport2000Dialog,
// CImport2003Dialog, CImportCsvDialog on the frame CImportDialog) decide,
// without widgets: read the chosen file with its kind's reader, report a
// failure in the interface language, let the user confirm the entries, and
// build the insert items the add-ons dialog hands on.
//
// The dialog's import button (and Enter) calls BuildImportItems with the
// path from edit 1001 and a confirmation callback that runs
// CImportConfirmDialog (template 307) on the entries; the dialog ends with
// OK when it returns true and stays open otherwise.
#include <filesystem>
#include <functional>
#include <string>

#include "client/UserDicServices.h"
#include "engine/import/ImportReaders.h"

enum class ImportKind {
  k2000,  // 97/2000 star format
  k2003,  // 2003-2012 store files
  kCsv,   // CSV text files
};

// The confirmation dialog's results and its letter keys: J and Y answer Yes,
// N answers No (either case); any other key gives 0 (no answer).
inline constexpr int kConfirmYes = 6;
inline constexpr int kConfirmNo = 7;
int ConfirmAnswerForKey(int key);

class CImportModel {
 public:
  // Shows the entries to the user; true when the user answered Yes.
  using Confirm = std::function<bool(const CImportEntryList& entries)>;

  // `prompts` must outlive the model; `language` is the interface language.
  CImportModel(ImportKind kind, std::string language, IClientPrompts& prompts);

  // The dialog template of a kind: 1001/1002 (97/2000), 1004/1003
  // (2003-2012), 1005/1000 (CSV), German for "DE", English otherwise.
  static int TemplateId(ImportKind kind, std::string_view language);
  int TemplateId() const { return TemplateId(m_kind, m_language); }
  // The browse dialog's filter in Qt's form: 2003-2012 files offer
  // "userdeen.txt" and all files; the others have none (empty).
  std::string BrowseFilter() const;
  // Whether the browse dialog accepts only existing files (2003-2012).
  bool BrowseNeedsExistingFile() const { return m_kind == ImportKind::k2003; }

  // Reads `file` into GetEntries() (emptied first). A failure is shown as
  // an information dialog (file not found: "Datei nicht gefunden:" and the
  // name; a damaged store file: the format error; a bad CSV line: the line;
  // a 97/2000 file the reader cannot read: the reader's text) and gives
  // false with no entries.
  bool ReadImportFile(const std::filesystem::path& file);
  // ReadImportFile, then `confirm`; true only when both say yes.
  bool ReadAndConfirm(const std::filesystem::path& file, const Confirm& confirm);
  // ReadAndConfirm, then the insert items of every entry (BuildInsertItems)
  // into GetItemsText(); true when the dialog is to end with OK.
  bool BuildImportItems(const std::filesystem::path& file, const Confirm& confirm);

  const CImportEntryList& GetEntries() const { return m_entries; }
  const std::string& GetItemsText() const { return m_itemsText; }
  ImportKind GetKind() const { return m_kind; }

 private:
  std::string Text(std::uint32_t id) const;

  ImportKind m_kind;
  std::string m_language;
  IClientPrompts& m_prompts;
  CImportEntryList m_entries;
  std::string m_itemsText;
};
