/*
 * Builds the import dialogs and their yes/no confirmation, and turns buttons and keys into calls
 * on the import model. On import, the path in the edit is taken into m_fileName and the model
 * reads that file. The model then calls back into Confirm, which runs the confirmation dialog
 * modally on the model's own entries. Only a Yes ends the import dialog with IDOK; after a failed
 * read or another answer it stays open for a new try. The constructors create the controls, and
 * OnInitDialog then fills in the language-dependent parts and pairs the German and English
 * buttons.
 */
#include "client/ImportDialogs.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

#include "client/Artwork.h"
#include "client/UserDicTexts.h"
#include "foundation/desktop/Artwork.h"
#include "platform/ui/UiText.h"

namespace {

constexpr int kConfirmTemplate = 307;

}  // namespace

// ------------------------------------------------------------ confirmation

CImportConfirmDialog::CImportConfirmDialog(const CImportEntryList& entries, std::string language, QWidget* parent)
    : CClientSkinDialog(kConfirmTemplate, std::move(language), parent), m_entries(entries) {
  m_germanBanner = client_art::BGIMPORT;
  m_englishBanner = client_art::BGIMPORT;
  m_frenchBanner = client_art::BGIMPORT;
  m_transparent = {IDC_QUESTION};
  SetWindowText(TemplateText(kConfirmTemplate, 0));
  // The label starts empty; OnInitDialog sets the question once the dialog's language can be asked
  // for.
  Body()->addWidget(AddLabel(IDC_QUESTION, {}, true));
  // The dialog is the list's parent, so Qt deletes the list with it and m_list must not be deleted
  // by hand.
  m_list = AddControl(IDC_LIST, new QTreeWidget(this));
  m_list->setColumnCount(4);
  m_list->setRootIsDecorated(false);
  m_list->setSelectionMode(QAbstractItemView::SingleSelection);
  m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_list->setAllColumnsShowFocus(true);
  m_list->setMinimumHeight(220);
  m_list->header()->setStretchLastSection(false);
  // Qt calls eventFilter only for objects on which the filter was installed, so the J, Y and N
  // keys depend on this while the list has the focus.
  m_list->installEventFilter(this);
  Body()->addWidget(m_list, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  AddButtonPair(buttons, IDC_YES_DE, desktop_art::YES_DE_, IDC_YES_EN, desktop_art::YES_EN_);
  AddButtonPair(buttons, IDC_NO_DE, desktop_art::NO_DE_, IDC_NO_EN, desktop_art::NO_EN_);
  buttons->addStretch(1);
  Body()->addLayout(buttons);
}

bool CImportConfirmDialog::OnInitDialog() {
  CClientSkinDialog::OnInitDialog();
  const std::string language = GetLanguage();
  // The list stays hidden until all rows are in, so that filling a long import does not repaint or
  // lay it out in between.
  m_list->hide();
  QStringList titles;
  for (int column = 0; column < 4; ++column) titles << platform::ToQString(ConfirmColumnTitle(column, language));
  m_list->setHeaderLabels(titles);
  for (int column = 0; column < 4; ++column) m_list->setColumnWidth(column, kColumnWidth);
  QList<QTreeWidgetItem*> rows;
  rows.reserve(static_cast<qsizetype>(m_entries.size()));
  for (const CImportEntry& entry : m_entries) {
    auto* row = new QTreeWidgetItem;
    // This order must match the titles that ConfirmColumnTitle gives for columns 0 to 3. The
    // pointers refer to the current entry and are good for this pass of the loop only.
    const std::string* texts[] = {&entry.word, &entry.cat, &entry.word2, &entry.cat2};
    for (int column = 0; column < 4; ++column) {
      row->setText(column, platform::ToQString(*texts[column]));
      // The columns have a fixed width, so a long text may be cut off; the tooltip still shows it
      // in full.
      row->setToolTip(column, row->text(column));
    }
    rows.push_back(row);
  }
  // Adding the rows in one call keeps the entry order and hands their ownership to the list.
  m_list->addTopLevelItems(rows);
  m_list->show();
  SetupButtonPairs({{IDC_YES_DE, IDC_YES_EN}, {IDC_NO_DE, IDC_NO_EN}});
  SetDlgItemText(IDC_QUESTION, UserDicText(userdic_text::kConfirmImport, language));
  FitWidthToBackground();
  return true;
}

// The buttons of both languages lead to the same results, so the caller never needs to know which
// pair was visible.
void CImportConfirmDialog::OnCommand(int id) {
  switch (id) {
    case IDC_YES_DE:
    case IDC_YES_EN:
      EndDialog(kConfirmYes);
      return;
    case IDC_NO_DE:
    case IDC_NO_EN:
      EndDialog(kConfirmNo);
      return;
    default:
      CClientSkinDialog::OnCommand(id);
  }
}

// Ends the dialog if the key is an answer and tells the caller whether the key was used up. Qt
// reports a letter key by its capital's code with or without Shift, so both j and J arrive as 'J'
// and give kConfirmYes.
bool CImportConfirmDialog::AnswerKey(const QKeyEvent* event) {
  // Combinations with Ctrl, Alt or Meta keep their normal path, so Ctrl+N does not count as No.
  // Shift is left out of the test on purpose, because capitals are answers too.
  if ((event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0) return false;
  const int answer = ConfirmAnswerForKey(event->key());
  // 0 can stand for "no answer" because the real answers are 6 and 7.
  if (answer == 0) return false;
  EndDialog(answer);
  return true;
}

bool CImportConfirmDialog::eventFilter(QObject* watched, QEvent* event) {
  // The list would take the letters for its own search.
  if (watched == m_list && event->type() == QEvent::KeyPress && AnswerKey(static_cast<QKeyEvent*>(event))) {
    // Returning true keeps the event from the list; by now AnswerKey has already ended the dialog.
    return true;
  }
  return CClientSkinDialog::eventFilter(watched, event);
}

// Handles the answer keys that reach the dialog itself, which is the case when the focused control
// does not use them.
void CImportConfirmDialog::keyPressEvent(QKeyEvent* event) {
  if (!AnswerKey(event)) CClientSkinDialog::keyPressEvent(event);
}

// ------------------------------------------------------------------- frame

CImportDialog::CImportDialog(ImportKind kind, std::string language, QWidget* parent)
    : CClientSkinDialog(CImportModel::TemplateId(kind, language), language, parent),
      m_model(kind, language, Prompts()) {
  m_germanBanner = client_art::BGIMPORT;
  m_englishBanner = client_art::BGIMPORT;
  m_frenchBanner = client_art::BGIMPORT;
  m_transparent = {IDC_FILE_LABEL, IDC_FILE_GROUP, IDC_FORMAT_LABEL, IDC_FORMAT_GROUP,
                   IDC_FORMAT_NOTE, IDC_CSV_LINE,   IDC_CSV_EXAMPLE};
  // The base was constructed with the template for this kind and language, so its id selects the
  // matching texts for all controls below.
  const int id = GetTemplateId();
  SetWindowText(TemplateText(id, 0));

  Body()->addWidget(AddHeading(IDC_FILE_LABEL, TemplateText(id, IDC_FILE_LABEL)));
  auto* fileGroup = AddControl(IDC_FILE_GROUP, new QGroupBox(this));
  auto* fileRow = new QHBoxLayout(fileGroup);
  // The stretch factor 1 gives the edit all the width that the browse buttons leave over.
  fileRow->addWidget(AddControl(IDC_FILE, new QLineEdit(fileGroup)), 1);
  AddButtonPair(fileRow, IDC_BROWSE_DE, TemplateText(id, IDC_BROWSE_DE), IDC_BROWSE_EN,
                TemplateText(id, IDC_BROWSE_EN));
  Body()->addWidget(fileGroup);

  Body()->addWidget(AddHeading(IDC_FORMAT_LABEL, TemplateText(id, IDC_FORMAT_LABEL)));
  auto* formatGroup = AddControl(IDC_FORMAT_GROUP, new QGroupBox(this));
  auto* formatColumn = new QVBoxLayout(formatGroup);
  formatColumn->addWidget(AddLabel(IDC_FORMAT_NOTE, TemplateText(id, IDC_FORMAT_NOTE), true));
  // These two labels exist in the CSV dialog only, although m_transparent names their ids for
  // every kind.
  if (kind == ImportKind::kCsv) {
    formatColumn->addWidget(AddLabel(IDC_CSV_LINE, TemplateText(id, IDC_CSV_LINE), true));
    formatColumn->addWidget(AddLabel(IDC_CSV_EXAMPLE, TemplateText(id, IDC_CSV_EXAMPLE), true));
  }
  Body()->addWidget(formatGroup);

  Body()->addStretch(1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(AddBitmapButton(IDC_IMPORT, TemplateText(id, IDC_IMPORT)));
  AddButtonPair(buttons, IDC_CANCEL_DE, TemplateText(id, IDC_CANCEL_DE), IDC_CANCEL_EN,
                TemplateText(id, IDC_CANCEL_EN));
  Body()->addLayout(buttons);
}

bool CImportDialog::OnInitDialog() {
  CClientSkinDialog::OnInitDialog();
  // The import button is a single control for both languages, so it is set up alone and not as a
  // pair.
  SetupButtons({IDC_IMPORT});
  SetupButtonPairs({{IDC_BROWSE_DE, IDC_BROWSE_EN}, {IDC_CANCEL_DE, IDC_CANCEL_EN}});
  FitWidthToBackground();
  return true;
}

bool CImportDialog::DoDataExchange(bool save) {
  // A file name is the file system's text, not a 1252 one.
  auto* edit = GetDlgItemAs<QLineEdit>(IDC_FILE);
  // Without the edit there is nothing to exchange; m_fileName keeps its value and the exchange
  // still counts as successful.
  if (edit == nullptr) return true;
  if (save) {
    m_fileName = edit->text().toStdString();
  } else {
    edit->setText(QString::fromStdString(m_fileName));
  }
  return true;
}

// The result can be dropped here, since BuildImportItems closes the dialog itself on success and
// otherwise leaves it open.
void CImportDialog::OnOK() { BuildImportItems(); }

void CImportDialog::OnCommand(int id) {
  switch (id) {
    case IDC_BROWSE_DE:
    case IDC_BROWSE_EN:
      Browse();
      return;
    case IDC_IMPORT:
      BuildImportItems();
      return;
    case IDC_CANCEL_DE:
    case IDC_CANCEL_EN:
      EndDialog(platform::IDCANCEL);
      return;
    default:
      CClientSkinDialog::OnCommand(id);
  }
}

// The confirmation keeps a reference to `entries`; that holds because DoModal returns before this
// function does. Escape and the close box give IDCANCEL, which is not kConfirmYes and so counts as
// a refusal.
bool CImportDialog::Confirm(const CImportEntryList& entries) {
  CImportConfirmDialog confirm(entries, GetLanguage(), this);
  return confirm.DoModal() == kConfirmYes;
}

bool CImportDialog::ReadImportFile(const std::string& file) { return m_model.ReadImportFile(file); }

// The model calls its own ReadImportFile here, not the virtual one of this class, so overriding
// that method does not change this path.
bool CImportDialog::ReadAndConfirm(const std::string& file) {
  return m_model.ReadAndConfirm(file, [this](const CImportEntryList& entries) { return Confirm(entries); });
}

bool CImportDialog::BuildImportItems() {
  // Must come first: it fetches what was typed into the edit, and without it the model would get
  // the name from the last exchange or Browse.
  UpdateData(true);
  const bool built =
      m_model.BuildImportItems(m_fileName, [this](const CImportEntryList& entries) { return Confirm(entries); });
  // The items text stays in the model, so the caller can still fetch it after the dialog has
  // ended.
  if (built) EndDialog(platform::IDOK);
  return built;
}

void CImportDialog::Browse() {
  const std::string chosen = FileChooser().OpenFile(this, m_model.BrowseFilter(), m_model.BrowseNeedsExistingFile());
  // An empty result means that no file was chosen; the path already in the edit then stays as it
  // is.
  if (chosen.empty()) return;
  m_fileName = chosen;
  // Copies the new name into the edit, replacing whatever was typed there. BuildImportItems reads
  // the edit again, so a name kept only in m_fileName would be lost.
  UpdateData(false);
}

std::unique_ptr<CImportDialog> MakeImportDialog(ImportKind kind, std::string language, QWidget* parent) {
  switch (kind) {
    case ImportKind::k2000:
      return std::make_unique<CImport2000Dialog>(std::move(language), parent);
    case ImportKind::k2003:
      return std::make_unique<CImport2003Dialog>(std::move(language), parent);
    case ImportKind::kCsv:
      // CSV shares the return after the switch, which gives the function a result on every path.
      break;
  }
  return std::make_unique<CImportCsvDialog>(std::move(language), parent);
}
