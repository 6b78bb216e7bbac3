/*
 * Turns an older dictionary file into insert items in steps that each can stop the import. OK
 * passes the typed path to the reader of the dialog's kind, whose outcome is brought into one
 * result form with either entries or a two-language warning. Entries that were read go to a modal
 * confirmation list, and a Yes there builds the insert items and ends the import dialog. A warning
 * or a No leaves the dialog open, with the items as they were. Paths and texts are kept as strings
 * in the console's own encoding and converted where Qt or the file system needs them.
 */
#include "console/AdminImportDlg.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "console/ConsoleStrings.h"
#include "platform/fs/WinPath.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiText.h"

using namespace console;

namespace {

// The part of a "German|English" text for `language`.
std::string PartFor(const std::string& text, const std::string& language) {
  // Cuts at the first bar: "Fehler|Error" gives "Fehler" for "DE" and "Error" for every other
  // language code. A text without a bar is returned whole, which lets a message in one language
  // pass through.
  const std::size_t bar = text.find('|');
  if (bar == std::string::npos) return text;
  return language == "DE" ? text.substr(0, bar) : text.substr(bar + 1);
}

// The console's form of a shared reader's outcome: the warning it shows
// ("German|English") or the entries.
CImportReadResult ToConsoleResult(const ImportReadResult& read, CImportEntryList entries,
                                  const std::string& pathText) {
  switch (read.m_status) {
    case ImportReadResult::kOk: {
      CImportReadResult result;
      result.ok = true;
      // Entries are handed on in this case alone. In the others they end with the parameter, so
      // what was read before a bad line does not reach the dialog.
      result.entries = std::move(entries);
      return result;
    }
    case ImportReadResult::kFileNotFound: return ImportFileNotFound(pathText);
    case ImportReadResult::kFormatError: return ImportFormatError();
    case ImportReadResult::kInvalidLine: {
      CImportReadResult result;
      // \xFC is the u umlaut in Windows-1252. The escape ends there because the letter l after it
      // is no hex digit; a letter from a to f in that place would be taken into the number.
      result.message = "Ung\xFCltiges Format in der Zeile \n\n" + read.m_detail + "|Invalid format in line \n\n" +
                       read.m_detail;
      result.title = "Formatfehler|Invalid Format";
      return result;
    }
    case ImportReadResult::kReaderError: {
      CImportReadResult result;
      // The reader's own text is passed on unchanged. If it has no bar, PartFor shows it in either
      // language, while the title still follows the dialog's language.
      result.message = read.m_detail;
      result.title = "Fehler|Error";
      return result;
    }
  }
  // Reached by a status that no case names; it is refused as a format error, so ok stays false.
  return ImportFormatError();
}

}  // namespace

CImportReadResult ImportFileNotFound(const std::string& pathText) {
  CImportReadResult result;
  result.message = "Datei nicht gefunden \n\n" + pathText + "|File not found \n\n" + pathText;
  result.title = "Fehler|Error";
  return result;
}

CImportReadResult ImportFormatError() {
  CImportReadResult result;
  result.message = "Ung\xFCltiges Format der Datei|Invalid file format";
  result.title = "Formatfehler|Invalid Format";
  return result;
}

CAdminImportReaders& AdminImportReaders() {
  // Built on the first call and shared from then on. The reference is not const, so a caller can
  // put another reader in place; ReadImportFile asks for the set on each read and would use it
  // from the next file on.
  static CAdminImportReaders readers{
      [](const std::filesystem::path& file, const std::string& pathText) {
        // The console checks the id of every record of the earlier form.
        CImportEntryList entries;
        const ImportReadResult read = ReadStoreImportFile(file, entries, StoreIdLengthRule::kEveryRecord);
        return ToConsoleResult(read, std::move(entries), pathText);
      },
      [](const std::filesystem::path& file, const std::string& pathText) {
        CImportEntryList entries;
        const ImportReadResult read = ReadCsvImportFile(file, entries);
        return ToConsoleResult(read, std::move(entries), pathText);
      },
      [](const std::filesystem::path& file, const std::string& pathText) {
        CImportEntryList entries;
        const ImportReadResult read = Read2000ImportFile(file, entries);
        return ToConsoleResult(read, std::move(entries), pathText);
      },
  };
  return readers;
}

int ImportTemplateId(CAdminImportDlg::Kind kind, const std::string& language) {
  const bool german = language == "DE";
  switch (kind) {
    case CAdminImportDlg::Kind::Store2003: return german ? 325 : 326;
    case CAdminImportDlg::Kind::Csv: return german ? 305 : 306;
    case CAdminImportDlg::Kind::Star2000: return german ? 309 : 310;
  }
  // The three kinds all return above; 0 is left for a value outside the enumeration.
  return 0;
}

// ------------------------------------------------------------ CAdminImportDlg

CAdminImportDlg::CAdminImportDlg(Kind kind, std::string language, QWidget* parent)
    : CDialog(ImportTemplateId(kind, language), parent), m_kind(kind), m_language(std::move(language)) {
  // Reads m_language and not the parameter, which has been moved from by now. The template id
  // could still use the parameter because the base class is initialised before the members.
  const auto text = [this](std::uint32_t id) { return platform::ToQString(ConsoleText(id, m_language)); };
  std::uint32_t title = IDS_IMPORTCSV_TITLE;
  std::uint32_t hint = IDS_IMPORTCSV_HINT;
  if (kind == Kind::Store2003) {
    title = IDS_IMPORT2003_TITLE;
    hint = IDS_IMPORT2003_HINT;
  } else if (kind == Kind::Star2000) {
    title = IDS_IMPORT2000_TITLE;
    hint = IDS_IMPORT2000_HINT;
  }
  SetWindowText(ConsoleText(title, m_language));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(18, 16, 18, 14);
  layout->setSpacing(10);
  auto* hintLabel = AddControl(IDC_HINT, new QLabel(text(hint), this));
  hintLabel->setWordWrap(true);
  hintLabel->setMinimumWidth(460);
  layout->addWidget(hintLabel);
  if (kind == Kind::Csv) {
    auto* example = AddControl(IDC_EXAMPLE, new QLabel(text(IDS_IMPORTCSV_EXAMPLE), this));
    QFont mono("Liberation Mono");
    // Takes the label's own point size, so the example changes its typeface but not its size.
    mono.setPointSize(example->font().pointSize());
    example->setFont(mono);
    layout->addWidget(example);
  }
  layout->addWidget(AddControl(IDC_PATH_LABEL, new QLabel(text(IDS_IMPORT_FILE), this)));
  auto* row = new QHBoxLayout;
  row->addWidget(AddControl(IDC_PATH, new QLineEdit(this)), 1);
  auto* browse = AddControl(IDC_BROWSE, new QPushButton(text(IDS_IMPORT_BROWSE), this));
  // Keeps Browse from becoming the default button when it gets the focus; that role belongs to OK
  // below.
  browse->setAutoDefault(false);
  row->addWidget(browse);
  layout->addLayout(row);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* ok = AddControl(platform::IDOK, new QPushButton(text(IDS_IMPORT_OK), this));
  ok->setDefault(true);
  buttons->addWidget(ok);
  buttons->addWidget(AddControl(platform::IDCANCEL, new QPushButton(text(IDS_IMPORT_CANCEL), this)));
  layout->addLayout(buttons);
}

bool CAdminImportDlg::ReadImportFile(const std::string& path) {
  // Cleared before anything can fail, so a refused file does not leave the entries of an earlier
  // one in GetEntries.
  m_entries.clear();
  const CAdminImportReaders& readers = AdminImportReaders();
  const CAdminImportReaders::Reader& reader =
      m_kind == Kind::Store2003 ? readers.read2003 : m_kind == Kind::Csv ? readers.readCsv : readers.read2000;
  // An empty path skips the reader and gives the file-not-found warning. Otherwise the reader gets
  // the path twice: converted for opening the file, and as typed for its messages.
  CImportReadResult result = path.empty() ? ImportFileNotFound(path) : reader(platform::PathForReading(path), path);
  if (!result.ok) {
    platform::ShowMessageBox(this, PartFor(result.message, m_language), PartFor(result.title, m_language),
                             platform::MB_OK | platform::MB_ICONWARNING);
    return false;
  }
  m_entries = std::move(result.entries);
  return true;
}

bool CAdminImportDlg::ParseAndConfirm(const std::string& path) {
  if (!ReadImportFile(path)) return false;
  // The confirmation keeps a reference to m_entries, so the entries must not change while it is
  // open. After a No they stay filled, but OnOK then builds no items from them.
  CAdminImportConfirmDlg confirm(m_entries, m_language, this);
  return confirm.DoModal() == platform::IDOK;
}

void CAdminImportDlg::OnOK() {
  if (!ParseAndConfirm(GetDlgItemText(IDC_PATH))) return;
  // The items are built before the dialog ends, so they are ready in GetItems when the caller sees
  // IDOK.
  m_items = BuildInsertItems(m_entries);
  EndDialog(platform::IDOK);
}

void CAdminImportDlg::OnCommand(int id) {
  if (id == IDC_BROWSE) {
    const std::string path = ChooseFile();
    // A cancelled choice gives an empty path and leaves what was typed in the field.
    if (!path.empty()) SetDlgItemText(IDC_PATH, path);
    return;
  }
  CDialog::OnCommand(id);
}

std::string CAdminImportDlg::ChooseFile() {
  // Left empty for the other two kinds, which makes Qt list files of every name. The 2003 form
  // offers its usual file name first and all files as the second filter.
  QString filter;
  if (m_kind == Kind::Store2003) {
    filter = "userdeen.txt (userdeen.txt);;" + platform::ToQString(ConsoleText(IDS_IMPORT_ALL_FILES, m_language)) +
             " (*)";
  }
  const QString chosen = QFileDialog::getOpenFileName(this, windowTitle(), QString(), filter);
  // toStdString gives UTF-8, while the path field and ReadImportFile work with the converted form.
  return chosen.isEmpty() ? std::string() : platform::NativeTo1252(chosen.toStdString());
}

// ----------------------------------------------------- CAdminImportConfirmDlg

CAdminImportConfirmDlg::CAdminImportConfirmDlg(const std::vector<CImportEntry>& entries, std::string language,
                                               QWidget* parent)
    : CDialog(language == "DE" ? kTemplateGerman : kTemplateEnglish, parent),
      m_entries(entries),
      m_language(std::move(language)) {
  const auto text = [this](std::uint32_t id) { return platform::ToQString(ConsoleText(id, m_language)); };
  SetWindowText(ConsoleText(IDS_CONFIRM_TITLE, m_language));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(14, 14, 14, 12);
  layout->addWidget(AddControl(IDC_QUESTION, new QLabel(text(IDS_CONFIRM_QUESTION), this)));
  auto* list = AddControl(IDC_LIST, new QTableWidget(0, 4, this));
  list->setHorizontalHeaderLabels(
      {text(IDS_CONFIRM_WORD), text(IDS_CONFIRM_CAT), text(IDS_CONFIRM_WORD2), text(IDS_CONFIRM_CAT2)});
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setShowGrid(true);
  list->verticalHeader()->setVisible(false);
  for (int column = 0; column < 4; ++column) list->setColumnWidth(column, kColumnWidth);
  // Four columns of 140 and 4 pixels more make a minimum width of 564, so the columns fit beside
  // each other at the start.
  list->setMinimumSize(4 * kColumnWidth + 4, 260);
  layout->addWidget(list, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* yes = AddControl(platform::IDOK, new QPushButton(text(IDS_CONFIRM_YES), this));
  yes->setDefault(true);
  buttons->addWidget(yes);
  buttons->addWidget(AddControl(platform::IDCANCEL, new QPushButton(text(IDS_CONFIRM_NO), this)));
  layout->addLayout(buttons);
}

bool CAdminImportConfirmDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  auto* list = GetDlgItemAs<QTableWidget>(IDC_LIST);
  // Filled while hidden: one layout pass for the whole list.
  list->setVisible(false);
  // The rows must exist before the loop, because setItem ignores a cell outside the table.
  list->setRowCount(static_cast<int>(m_entries.size()));
  int row = 0;
  for (const CImportEntry& entry : m_entries) {
    int column = 0;
    // The order of these fields must match the header labels set in the constructor.
    for (const std::string* field : {&entry.word, &entry.cat, &entry.word2, &entry.cat2}) {
      auto* item = new QTableWidgetItem(platform::ToQString(*field));
      // The tooltip shows the whole text where the column is too narrow for it.
      item->setToolTip(item->text());
      list->setItem(row, column++, item);
    }
    ++row;
  }
  list->setVisible(true);
  return true;
}
