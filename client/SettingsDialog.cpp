/*
 * Shows the settings model as a Qt dialog and passes the user's clicks back to it. The
 * constructors fix the edition and build the controls without dialog texts; OnInitDialog then
 * loads the banners, lets the model read its state and has ApplyTexts fill everything in. Each
 * click goes to the model first, and the controls are then redrawn from what the model decided, so
 * the widgets hold no settings of their own. m_updating marks the times when the code itself
 * changes controls, so that their signals are not taken for user input.
 */
#include "client/SettingsDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "client/Artwork.h"
#include "client/ClientStrings.h"
#include "client/UserDicTexts.h"
#include "foundation/desktop/Artwork.h"
#include "platform/ui/ShellOpen.h"
#include "platform/ui/UiText.h"

namespace {

// Only the Ctrl bit is tested, so Ctrl+Shift+L counts as the language key too.
bool IsLanguageKey(const QKeyEvent* key) {
  return key->key() == Qt::Key_L && (key->modifiers() & Qt::ControlModifier) != 0;
}

}  // namespace

CSettingsDialog::CSettingsDialog(std::string language, IQuickSearchControl& quickSearch, QWidget* parent)
    : CSettingsDialog(CSettingsModel::kWorkstation, std::move(language), quickSearch, parent) {}

// The base class and the model both need the language, so it is copied to each and not moved. The
// base is constructed first, which is why Prompts() can be used for the model.
CSettingsDialog::CSettingsDialog(CSettingsModel::Edition edition, std::string language,
                                 IQuickSearchControl& quickSearch, QWidget* parent)
    : CClientSkinDialog(edition == CSettingsModel::kWorkstation ? 146 : 1008, language, parent),
      m_model(edition, language, Prompts(), quickSearch) {
  m_germanBanner = client_art::BGMANAGEMENTDE;
  m_englishBanner = client_art::BGMANAGEMENTEN;
  m_frenchBanner = client_art::BGMANAGEMENTEN;
  if (edition == CSettingsModel::kWorkstation) {
    m_transparent = {IDC_REPLACE, IDC_SPECIAL_LABEL, IDC_QUICK, IDC_REPLACE_NOTE, IDC_LANGUAGE_LABEL,
                     IDC_QUICK_LABEL};
  } else {
    m_transparent = {IDC_QUICK, IDC_LANGUAGE_LABEL, IDC_QUICK_LABEL};
  }
  BuildControls();
  // The filter sits on the application and not on the dialog, because a filter on the dialog would
  // not see keys sent to its child controls. The destructor takes it off again.
  qApp->installEventFilter(this);
}

CSettingsDialog::~CSettingsDialog() { qApp->removeEventFilter(this); }

void CSettingsDialog::BuildControls() {
  const bool workstation = m_model.TemplateId() == 146;
  QVBoxLayout* body = Body();

  auto* languageGroup = AddControl(IDC_LANGUAGE_GROUP, new QGroupBox(this));
  auto* languageRow = new QHBoxLayout(languageGroup);
  languageRow->addWidget(AddLabel(IDC_LANGUAGE_LABEL, {}));
  m_combo = AddControl(IDC_LANGUAGE, new QComboBox(languageGroup));
  languageRow->addWidget(m_combo, 1);
  body->addWidget(languageGroup);
  // Qt sends currentIndexChanged for changes made by code as well as by the user, so refilling the
  // box in ApplyTexts would come in here without the m_updating test.
  connect(m_combo, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!m_updating) OnLanguageSelected(index);
  });
  // The maker's address; the template keeps this button hidden.
  AddControl(IDC_MAKER, new QPushButton(this))->hide();

  if (workstation) {
    body->addWidget(AddHeading(IDC_SPECIAL_LABEL, {}));
    auto* specialGroup = new QGroupBox(this);
    auto* specialColumn = new QVBoxLayout(specialGroup);
    auto* replace = AddControl(IDC_REPLACE, new CWrappingCheckBox(specialGroup));
    specialColumn->addWidget(replace);
    auto* note = AddLabel(IDC_REPLACE_NOTE, {}, true);
    note->setParent(specialGroup);
    specialColumn->addWidget(note);
    body->addWidget(specialGroup);
    // The box does not toggle itself: the model decides its state.
    connect(replace, &QCheckBox::clicked, this, [this](bool checked) {
      if (m_updating) return;
      m_model.OnReplaceClicked(checked);
      // Qt has already toggled the box when clicked arrives. If the user ticks it and then answers
      // No, checked is true but the model holds 0, and this call takes the tick away again.
      ShowSwitches();
    });
  }

  body->addWidget(AddHeading(IDC_QUICK_LABEL, {}));
  auto* quickGroup = AddControl(IDC_QUICK_GROUP, new QGroupBox(this));
  auto* quickColumn = new QVBoxLayout(quickGroup);
  auto* quick = AddControl(IDC_QUICK, new CWrappingCheckBox(quickGroup));
  quickColumn->addWidget(quick);
  body->addWidget(quickGroup);
  connect(quick, &QCheckBox::clicked, this, [this](bool checked) {
    if (m_updating) return;
    m_model.OnQuickSearchClicked(checked);
    ShowSwitches();
  });

  body->addStretch(1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  // Both language versions of each button are created here, at the same place in the row;
  // ApplyTexts later shows one of each pair. Both editions take these texts from template 146.
  AddButtonPair(buttons, IDC_CLOSE_DE, TemplateText(146, IDC_CLOSE_DE), IDC_CLOSE_EN, TemplateText(146, IDC_CLOSE_EN));
  AddButtonPair(buttons, IDC_CANCEL_DE, TemplateText(146, IDC_CANCEL_DE), IDC_CANCEL_EN,
                TemplateText(146, IDC_CANCEL_EN));
  body->addLayout(buttons);
}

bool CSettingsDialog::OnInitDialog() {
  CClientSkinDialog::OnInitDialog();
  SetupButtonPairs({{IDC_CLOSE_DE, IDC_CLOSE_EN}, {IDC_CANCEL_DE, IDC_CANCEL_EN}});
  // Both banners are loaded at opening, so a language preview only has to choose another pixmap
  // when painting.
  LoadBitmapToDC(client_art::BGMANAGEMENTDE, m_bannerGerman, m_sizeGerman);
  LoadBitmapToDC(client_art::BGMANAGEMENTEN, m_bannerEnglish, m_sizeEnglish);
  // The model must read its state before ApplyTexts, which takes the selected language entry and
  // the switches from it.
  m_model.OnInitDialog();
  ApplyTexts();
  return true;
}

void CSettingsDialog::ApplyTexts() {
  // Held until the combo box is complete. Without it, clear() would report index -1, which the
  // model turns into entry 1 (EN), and the first addItem would report index 0 (DE); each would
  // start ApplyTexts again from inside itself.
  m_updating = true;
  SetDialogLanguage(m_model.GetDialogLanguage());
  for (const auto& [id, text] : m_model.ControlTexts()) {
    if (GetDlgItem(id) != nullptr) SetDlgItemText(id, text);
  }
  // The names of the languages are themselves shown in the dialog's language, so the entries are
  // rebuilt on every change and the selection is set again afterwards.
  m_combo->clear();
  for (const std::string& entry : m_model.ComboEntries()) m_combo->addItem(platform::ToQString(entry));
  m_combo->setCurrentIndex(m_model.GetComboIndex());
  const bool german = m_model.ShowsGermanButtons();
  for (const auto& [germanId, englishId] :
       {std::pair{IDC_CLOSE_DE, IDC_CLOSE_EN}, std::pair{IDC_CANCEL_DE, IDC_CANCEL_EN}}) {
    ShowDlgItem(germanId, german);
    ShowDlgItem(englishId, !german);
  }
  SetWindowText(m_model.Title());
  m_updating = false;
  // Called after the flag is cleared, because ShowSwitches sets and clears the same flag; called
  // further up, it would end the protection too early.
  ShowSwitches();
  FitWidthToBackground();
  update();
}

void CSettingsDialog::ShowSwitches() {
  m_updating = true;
  CheckDlgButton(IDC_REPLACE, m_model.IsReplaceChecked() ? platform::BST_CHECKED : platform::BST_UNCHECKED);
  CheckDlgButton(IDC_QUICK, m_model.IsQuickSearchChecked() ? platform::BST_CHECKED : platform::BST_UNCHECKED);
  EnableDlgItem(IDC_QUICK, m_model.IsQuickSearchEnabled());
  m_updating = false;
}

// The model switches first, since ApplyTexts reads the new language from it. The update() in there
// only queues a paint event, while repaint() draws the new banner at once.
void CSettingsDialog::OnLanguageSelected(int index) {
  m_model.OnLanguageSelected(index);
  ApplyTexts();
  repaint();
}

// OnClose stores the language before the dialog ends, and its result (1) becomes the result of the
// modal run.
void CSettingsDialog::OnOK() { EndDialog(m_model.OnClose()); }

void CSettingsDialog::OnCancel() { EndDialog(m_model.OnCancel()); }

void CSettingsDialog::OnCommand(int id) {
  switch (id) {
    case IDC_CLOSE_DE:
    case IDC_CLOSE_EN:
      OnOK();
      return;
    case IDC_CANCEL_DE:
    case IDC_CANCEL_EN:
      OnCancel();
      return;
    case IDC_MAKER:
      platform::ShellOpen(LoadString(client::IDS_MAKER_ADDRESS));
      return;
    default:
      CClientSkinDialog::OnCommand(id);
  }
}

void CSettingsDialog::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  // The banner follows the previewed language, not the stored one.
  PaintSkinBackground(painter, rect(), m_model.ShowsGermanButtons() ? m_bannerGerman : m_bannerEnglish);
}

bool CSettingsDialog::eventFilter(QObject* watched, QEvent* event) {
  // Qt offers a key as ShortcutOverride before it looks for a shortcut. Accepting that event keeps
  // the main window's shortcut from firing, but the key then arrives as a normal KeyPress, so both
  // types have to be swallowed.
  if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // An application filter also sees objects that are not widgets, for which the cast gives null,
    // and widgets of other windows; both go on to the base class. The two event types tested above
    // are QKeyEvents, so the static_cast holds.
    if (widget != nullptr && widget->window() == this && IsLanguageKey(static_cast<QKeyEvent*>(event))) {
      event->accept();
      return true;
    }
  }
  return CClientSkinDialog::eventFilter(watched, event);
}

CNetworkSettingsDialog::CNetworkSettingsDialog(std::string language, IQuickSearchControl& quickSearch,
                                               QWidget* parent)
    : CSettingsDialog(CSettingsModel::kNetwork, std::move(language), quickSearch, parent) {}
