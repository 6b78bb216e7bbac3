#include "client/UserDictionaryDialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include "client/Artwork.h"
#include "client/UserDicAddonsDialog.h"
#include "client/UserDicTexts.h"
#include "platform/ui/UiText.h"

namespace {

constexpr int kTemplate = 168;

// The command pairs (German, English).
constexpr std::pair<int, int> kCopyDelete[] = {{CUserDictionaryDialog::IDC_COPY_DE, CUserDictionaryDialog::IDC_COPY_EN},
                                               {CUserDictionaryDialog::IDC_DELETE_DE,
                                                CUserDictionaryDialog::IDC_DELETE_EN}};

}  // namespace

CUserDictionaryDialog::CUserDictionaryDialog(IUserWordsAccess& access, std::string language,
                                             IUserWordsImportSink& sink, IAddonsPlatform& platform, QWidget* parent)
    : CClientSkinDialog(kTemplate, language, parent),
      m_model(access, Prompts(), language),
      m_sink(sink),
      m_platform(platform) {
  m_model.SetPollWait(ModalPollWait());
  m_germanBanner = client_art::BGUSERDICDE;
  m_englishBanner = client_art::BGUSERDICEN;
  m_frenchBanner = client_art::BGUSERDICEN;
  m_transparent = {IDC_DETAILS_GROUP, IDC_DETAILS, IDC_WORD_LABEL, IDC_CAT_LABEL, IDC_CAT2_LABEL, IDC_WORD2_LABEL};
  const std::string& lang = m_model.GetLanguage();
  SetWindowText(CUserDictionaryModel::LabelText(0, lang));

  auto* columns = new QHBoxLayout;
  m_list = AddControl(IDC_LIST, new QListWidget(this));
  m_list->setSelectionMode(QAbstractItemView::SingleSelection);
  m_list->setMinimumSize(200, 300);
  columns->addWidget(m_list, 2);
  connect(m_list, &QListWidget::itemSelectionChanged, this, [this] {
    if (!m_updating) OnSelChange();
  });

  auto* details = new QVBoxLayout;
  details->addWidget(AddHeading(IDC_DETAILS, TemplateText(kTemplate, IDC_DETAILS)));
  auto* group = AddControl(IDC_DETAILS_GROUP, new QGroupBox(this));
  auto* grid = new QGridLayout(group);
  const std::pair<int, int> fields[] = {
      {IDC_WORD_LABEL, IDC_WORD}, {IDC_CAT_LABEL, IDC_CAT}, {IDC_WORD2_LABEL, IDC_WORD2}, {IDC_CAT2_LABEL, IDC_CAT2}};
  for (const auto& [labelId, editId] : fields) {
    const int row = grid->rowCount();
    grid->addWidget(AddLabel(labelId, CUserDictionaryModel::LabelText(labelId, lang)), row, 0);
    auto* edit = AddControl(editId, new QLineEdit(group));
    grid->addWidget(edit, row, 1);
    connect(edit, &QLineEdit::textEdited, this, [this, edit] { OnTextEdited(edit); });
  }
  // The four commands two by two below the fields.
  auto* commands = new QGridLayout;
  const struct {
    int row, column, germanId;
    const char* german;
    int englishId;
    const char* english;
  } pairs[] = {{0, 0, IDC_NEW_DE, client_art::BTNNEW_DE_, IDC_NEW_EN, client_art::BTNNEW_EN_},
               {0, 1, IDC_DELETE_DE, client_art::BTNDELETE_DE_, IDC_DELETE_EN, client_art::BTNDELETE_EN_},
               {1, 0, IDC_COPY_DE, client_art::BTNCOPY_DE_, IDC_COPY_EN, client_art::BTNCOPY_EN_},
               {1, 1, IDC_APPLY_DE, client_art::BTNAPPLY_DE_, IDC_APPLY_EN, client_art::BTNAPPLY_EN_}};
  for (const auto& pair : pairs) {
    auto* cell = new QHBoxLayout;
    AddButtonPair(cell, pair.germanId, pair.german, pair.englishId, pair.english);
    commands->addLayout(cell, pair.row, pair.column);
  }
  grid->addLayout(commands, grid->rowCount(), 0, 1, 2, Qt::AlignRight);
  // The group reaches down as far as the list; the room is below the commands.
  grid->setRowStretch(grid->rowCount(), 1);
  details->addWidget(group, 1);
  columns->addLayout(details, 3);
  Body()->addLayout(columns, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  AddButtonPair(buttons, IDC_SAVE_DE, client_art::BTNSAVE_DE_, IDC_SAVE_EN, client_art::BTNSAVE_EN_);
  AddButtonPair(buttons, IDC_ADDONS_DE, client_art::BTNADDONS_DE_, IDC_ADDONS_EN, client_art::BTNADDONS_EN_);
  AddButtonPair(buttons, IDC_CANCEL_DE, client_art::BTNCANCEL_DE_, IDC_CANCEL_EN, client_art::BTNCANCEL_EN_);
  Body()->addLayout(buttons);
}

bool CUserDictionaryDialog::OnInitDialog() {
  CClientSkinDialog::OnInitDialog();
  SetupButtonPairs({{IDC_NEW_DE, IDC_NEW_EN},
                    {IDC_DELETE_DE, IDC_DELETE_EN},
                    {IDC_COPY_DE, IDC_COPY_EN},
                    {IDC_APPLY_DE, IDC_APPLY_EN},
                    {IDC_SAVE_DE, IDC_SAVE_EN},
                    {IDC_ADDONS_DE, IDC_ADDONS_EN},
                    {IDC_CANCEL_DE, IDC_CANCEL_EN}});
  FitWidthToBackground();
  m_model.LoadUserWords();
  m_model.SelectListItem(-1);
  ShowModel();
  return true;
}

void CUserDictionaryDialog::TakeFields() {
  auto text = [this](int id) { return GetDlgItemText(id); };
  m_model.SetFields({text(IDC_WORD), text(IDC_CAT), text(IDC_WORD2), text(IDC_CAT2)});
}

void CUserDictionaryDialog::ShowModel() {
  m_updating = true;
  const auto& items = m_model.GetListItems();
  if (items != m_shownItems) {
    m_list->clear();
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(items.size()));
    for (const auto& item : items) texts << platform::ToQString(item.m_text);
    m_list->addItems(texts);
    for (std::size_t i = 0; i < items.size(); ++i) {
      m_list->item(static_cast<int>(i))->setData(Qt::UserRole, items[i].m_data);
    }
    m_shownItems = items;
  }
  const int selected = m_model.GetCurSel();
  if (selected >= 0 && selected < m_list->count()) {
    m_list->setCurrentRow(selected);
    m_list->scrollToItem(m_list->item(selected));
  } else {
    m_list->clearSelection();
    m_list->setCurrentRow(-1);
  }
  const CUserWordFields& fields = m_model.GetFields();
  SetDlgItemText(IDC_WORD, fields.m_word);
  SetDlgItemText(IDC_CAT, fields.m_cat);
  SetDlgItemText(IDC_WORD2, fields.m_word2);
  SetDlgItemText(IDC_CAT2, fields.m_cat2);
  for (const auto& [germanId, englishId] : kCopyDelete) {
    EnableDlgItem(germanId, m_model.IsCopyDeleteEnabled());
    EnableDlgItem(englishId, m_model.IsCopyDeleteEnabled());
  }
  m_updating = false;
}

void CUserDictionaryDialog::OnSelChange() {
  TakeFields();
  const QList<QListWidgetItem*> selected = m_list->selectedItems();
  m_model.SelectListItem(selected.isEmpty() ? -1 : m_list->row(selected.front()));
  ShowModel();
}

void CUserDictionaryDialog::OnTextEdited(QLineEdit* edit) {
  bool replaced = false;
  const std::string text = UserTextTo1252(edit->text().toStdString(), &replaced);
  if (!replaced) return;
  const int cursor = edit->cursorPosition();
  edit->setText(platform::ToQString(text));
  edit->setCursorPosition(cursor);
}

void CUserDictionaryDialog::OnOK() {
  TakeFields();
  EndDialog(m_model.OnSave());
}

void CUserDictionaryDialog::OnCancel() {
  TakeFields();
  EndDialog(m_model.OnCancelButton());
}

void CUserDictionaryDialog::OnAddons() {
  CUserDicAddonsDialog addons(m_model.GetLanguage(), m_sink, m_platform, this);
  addons.SetRows(&m_model.GetRows());
  addons.SetOwner(this);
  addons.DoModal();
  m_model.AfterAddons(addons.ImportSent());
  ShowModel();
}

void CUserDictionaryDialog::OnCommand(int id) {
  switch (id) {
    case IDC_NEW_DE:
    case IDC_NEW_EN:
      TakeFields();
      m_model.OnNew();
      break;
    case IDC_DELETE_DE:
    case IDC_DELETE_EN:
      TakeFields();
      m_model.OnDelete();
      break;
    case IDC_COPY_DE:
    case IDC_COPY_EN:
      TakeFields();
      m_model.OnCopy();
      break;
    case IDC_APPLY_DE:
    case IDC_APPLY_EN:
      TakeFields();
      m_model.OnApply();
      break;
    case IDC_SAVE_DE:
    case IDC_SAVE_EN:
      OnOK();
      return;
    case IDC_ADDONS_DE:
    case IDC_ADDONS_EN:
      OnAddons();
      return;
    case IDC_CANCEL_DE:
    case IDC_CANCEL_EN:
      OnCancel();
      return;
    default:
      CClientSkinDialog::OnCommand(id);
      return;
  }
  ShowModel();
}
