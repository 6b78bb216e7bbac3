/*
 * Lets the user edit the interface language and the two hot keys in modal dialogs that pass input
 * to a model and write the model's texts into their controls. The constructors create the controls
 * at fixed places; OnInitDialog then sets up the button variants, aligns them and fills in the
 * texts, so it must run before the dialog shows anything useful. The settings dialog opens the
 * hot-key dialog on a copy of one combination and takes the result over only on IDOK. Changed
 * combinations wait in the settings model until SaveSettings, while a language picked in the list
 * takes effect immediately.
 */
#include "quicksearch/window/QuickSearchSettingsDialog.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

#include "platform/ui/Bitmaps.h"
#include "platform/ui/UiText.h"
#include "quicksearch/QuickSearchStrings.h"

using namespace quicksearch;

namespace {

constexpr int kWidth = 420;
constexpr SkinTitle kToolTitle{IDS_TITLE, 5, 1};

// Returns the label so that a caller can go on configuring it, as the "+" labels do with setText.
QLabel* AddLabel(platform::CDialog& dialog, int id, int x, int y, int w, int h) {
  auto* label = dialog.AddControl(id, new QLabel(&dialog));
  label->setGeometry(x, y, w, h);
  label->setWordWrap(true);
  return label;
}

// Read-only because a combination is never typed as text: these fields only display what the model
// returns.
QLineEdit* AddReadOnly(platform::CDialog& dialog, int id, int x, int y, int w) {
  auto* edit = dialog.AddControl(id, new QLineEdit(&dialog));
  edit->setReadOnly(true);
  edit->setGeometry(x, y, w, 24);
  return edit;
}

// A button triple on one place; only the language's variant shows later.
void AddTriple(platform::CDialog& dialog, const int (&ids)[3], const char* const (&captions)[3], int x, int y) {
  // Pairs ids and captions by index, so both arrays must list German, English and French in the
  // same order.
  for (int i = 0; i < 3; ++i)
    dialog.AddControl(ids[i], new CHoverBitmapButton(captions[i], &dialog))->setGeometry(x, y, 90, 26);
}

// Copies the rectangle of `target` to `id`. An empty rectangle is not copied, so `id` then keeps
// its own place instead of shrinking to nothing.
void MoveOnto(CDialogHelper& helper, int target, int id) {
  const platform::CRect rect = helper.GetItemRect(target);
  if (!rect.IsRectEmpty()) helper.SetItemRect(id, rect.left, rect.top, rect.right, rect.bottom);
}

constexpr const char* kApplyCaptions[3] = {"APPLY_DE_", "APPLY_EN_", "APPLY_FR_"};
constexpr const char* kCancelCaptions[3] = {"CANCEL_DE_", "CANCEL_EN_", "CANCEL_FR_"};
constexpr const char* kChangeCaptions[3] = {"CHANGE_DE_", "CHANGE_EN_", "CHANGE_FR_"};

}  // namespace

// ---- CHotKeyDialog ----

CHotKeyDialog::CHotKeyDialog(const CHotKeyCombination& combination, const std::string& language,
                             KeyboardSource keys, QWidget* parent)
    : CSkinDialog(IDD, parent, kToolTitle), m_model(combination, language), m_keys(std::move(keys)) {
  // The model received the language through its constructor; the dialog's own language is separate
  // and has to be set as well.
  SetLanguage(language);
  m_germanBanner = "BGKEYSHORTCUTDE";
  m_englishBanner = "BGKEYSHORTCUTEN";
  m_frenchBanner = "BGKEYSHORTCUTFR";
  m_transparent = {IDC_INSTRUCTION, IDC_PLUS};
  AddLabel(*this, IDC_INSTRUCTION, 16, 98, 388, 40);
  AddReadOnly(*this, IDC_MODIFIERS, 16, 144, 250);
  AddLabel(*this, IDC_PLUS, 272, 144, 14, 24)->setText("+");
  AddReadOnly(*this, IDC_KEY, 290, 144, 60);
  AddTriple(*this, {IDC_APPLY_DE, IDC_APPLY_EN, IDC_APPLY_FR}, kApplyCaptions, 214, 184);
  AddTriple(*this, {IDC_CANCEL_DE, IDC_CANCEL_EN, IDC_CANCEL_FR}, kCancelCaptions, 314, 184);
  SetDialogSize(kWidth, 222);
}

bool CHotKeyDialog::OnInitDialog() {
  CSkinDialog::OnInitDialog();
  // The calls need variables to pass, but nothing here reads them afterwards, so both triples can
  // share them.
  CHoverBitmapButton *german = nullptr, *english = nullptr, *french = nullptr;
  SetupLanguageButtons3(german, english, french, IDC_APPLY_DE, IDC_APPLY_EN, IDC_APPLY_FR, platform::IDC_HAND_CURSOR);
  SetupLanguageButtons3(german, english, french, IDC_CANCEL_DE, IDC_CANCEL_EN, IDC_CANCEL_FR,
                        platform::IDC_HAND_CURSOR);
  FitWidthToBackground();
  SetDlgItemText(IDC_MODIFIERS, m_model.GetModifierText());
  SetDlgItemText(IDC_KEY, m_model.GetKeyText());
  SetDlgItemTextById(IDC_INSTRUCTION, IDS_HOTKEY_INSTRUCTION);
  // Without a keyboard source no timer starts, and the fields keep showing the combination passed
  // in. With one, the keys are polled every 20 ms, nominally 50 times a second.
  if (m_keys) platform::CDialog::SetTimer(kCaptureTimer, kCaptureMs);
  return true;
}

void CHotKeyDialog::FitWidthToBackground() {
  // The base class goes first so that the rectangles copied below are the ones it leaves behind,
  // not those from before the fitting.
  CSkinDialog::FitWidthToBackground();
  MoveOnto(*this, IDC_APPLY_DE, IDC_APPLY_EN);
  MoveOnto(*this, IDC_APPLY_DE, IDC_APPLY_FR);
  MoveOnto(*this, IDC_CANCEL_DE, IDC_CANCEL_EN);
  MoveOnto(*this, IDC_CANCEL_DE, IDC_CANCEL_FR);
}

void CHotKeyDialog::OnCommand(int id) {
  if (id == IDC_APPLY_DE || id == IDC_APPLY_EN || id == IDC_APPLY_FR) {
    // Nothing is stored here. The caller sees IDOK from DoModal and then fetches the result with
    // GetCombination.
    EndDialog(platform::IDOK);
  } else if (id == IDC_CANCEL_DE || id == IDC_CANCEL_EN || id == IDC_CANCEL_FR) {
    EndDialog(platform::IDCANCEL);
  } else {
    CSkinDialog::OnCommand(id);
  }
}

void CHotKeyDialog::OnTimer(std::uintptr_t id) {
  // The source is tested again because calling an empty std::function throws
  // std::bad_function_call.
  if (id == kCaptureTimer && m_keys) Capture(m_keys());
}

void CHotKeyDialog::Capture(const CKeyboardState& keys) {
  // The model decides what the held keys mean; both fields are then rewritten on each step,
  // whether or not the combination changed.
  m_model.Tick(keys);
  SetDlgItemText(IDC_MODIFIERS, m_model.GetModifierText());
  SetDlgItemText(IDC_KEY, m_model.GetKeyText());
}

// ---- CQuickSearchSettingsDialog ----

CQuickSearchSettingsDialog::CQuickSearchSettingsDialog(QWidget* parent, KeyboardSource keys)
    : CSkinDialog(IDD, parent, kToolTitle), m_keys(std::move(keys)) {
  m_model.SetLanguage(GetLanguage());
  m_germanBanner = "BGMANAGEMENTDE";
  m_englishBanner = "BGMANAGEMENTEN";
  m_frenchBanner = "BGMANAGEMENTFR";
  m_transparent = {IDC_LANGUAGE_LABEL, IDC_HOTKEYS_LABEL, IDC_DEEN_LABEL,     IDC_ENDE_LABEL,
                   IDC_DEEN_PLUS,      IDC_ENDE_PLUS,     IDC_LANGUAGE_FRAME, IDC_HOTKEYS_FRAME};

  AddLabel(*this, IDC_LANGUAGE_LABEL, 16, 104, 180, 20);
  m_languageList = AddControl(IDC_LANGUAGE, new QComboBox(this));
  m_languageList->setGeometry(200, 101, 204, 24);
  // Qt emits `activated` when the user picks an entry, even the one already current, so choosing
  // the same language again runs the handler too.
  QObject::connect(m_languageList, &QComboBox::activated, this, [this](int entry) {
    if (!m_filling) OnLanguageSelected(entry);
  });
  auto* languageFrame = AddControl(IDC_LANGUAGE_FRAME, new QFrame(this));
  languageFrame->setFrameShape(QFrame::HLine);
  languageFrame->setGeometry(10, 134, 400, 2);
  AddLabel(*this, IDC_HOTKEYS_LABEL, 16, 142, 388, 20)->setStyleSheet("font-weight: bold");
  AddLabel(*this, IDC_DEEN_LABEL, 16, 166, 388, 18);
  AddReadOnly(*this, IDC_DEEN_MODIFIERS, 16, 186, 216);
  AddLabel(*this, IDC_DEEN_PLUS, 236, 186, 12, 24)->setText("+");
  AddReadOnly(*this, IDC_DEEN_KEY, 250, 186, 54);
  // The button is 26 high and the fields are 24, so it starts one pixel above them: 185 to 211
  // around 186 to 210. The second row does the same with 237 and 238.
  AddTriple(*this, {IDC_CHANGE_DEEN_DE, IDC_CHANGE_DEEN_EN, IDC_CHANGE_DEEN_FR}, kChangeCaptions, 314, 185);
  AddLabel(*this, IDC_ENDE_LABEL, 16, 218, 388, 18);
  AddReadOnly(*this, IDC_ENDE_MODIFIERS, 16, 238, 216);
  AddLabel(*this, IDC_ENDE_PLUS, 236, 238, 12, 24)->setText("+");
  AddReadOnly(*this, IDC_ENDE_KEY, 250, 238, 54);
  AddTriple(*this, {IDC_CHANGE_ENDE_DE, IDC_CHANGE_ENDE_EN, IDC_CHANGE_ENDE_FR}, kChangeCaptions, 314, 237);
  auto* hotKeysFrame = AddControl(IDC_HOTKEYS_FRAME, new QFrame(this));
  hotKeysFrame->setFrameShape(QFrame::HLine);
  hotKeysFrame->setGeometry(10, 274, 400, 2);
  AddTriple(*this, {IDC_APPLY_DE, IDC_APPLY_EN, IDC_APPLY_FR}, kApplyCaptions, 214, 286);
  AddTriple(*this, {IDC_CANCEL_DE, IDC_CANCEL_EN, IDC_CANCEL_FR}, kCancelCaptions, 314, 286);
  // The bottom buttons end at 286 + 26 = 312, which leaves 12 pixels below them. The hot-key
  // dialog has the same margin: 184 + 26 = 210 in a height of 222.
  SetDialogSize(kWidth, 324);
}

void CQuickSearchSettingsDialog::SetLanguage(std::string_view code) {
  // Both copies must change together: paintEvent picks the banner by the dialog's language, while
  // the texts and button variants come from the model.
  CSkinDialog::SetLanguage(code);
  m_model.SetLanguage(code);
}

bool CQuickSearchSettingsDialog::OnInitDialog() {
  CSkinDialog::OnInitDialog();
  CHoverBitmapButton *german = nullptr, *english = nullptr, *french = nullptr;
  const int cursor = platform::IDC_HAND_CURSOR;
  SetupLanguageButtons3(german, english, french, IDC_CHANGE_DEEN_DE, IDC_CHANGE_DEEN_EN, IDC_CHANGE_DEEN_FR, cursor);
  SetupLanguageButtons3(german, english, french, IDC_CHANGE_ENDE_DE, IDC_CHANGE_ENDE_EN, IDC_CHANGE_ENDE_FR, cursor);
  SetupLanguageButtons3(german, english, french, IDC_APPLY_DE, IDC_APPLY_EN, IDC_APPLY_FR, cursor);
  SetupLanguageButtons3(german, english, french, IDC_CANCEL_DE, IDC_CANCEL_EN, IDC_CANCEL_FR, cursor);
  QSize size;
  // The three banners are loaded up front in the order paintEvent indexes them (0 German, 1
  // English, 2 French), so a language switch needs only a repaint. `size` is just an output the
  // calls require.
  LoadBitmapToDC(m_germanBanner, m_backgrounds[0], size);
  LoadBitmapToDC(m_englishBanner, m_backgrounds[1], size);
  LoadBitmapToDC(m_frenchBanner, m_backgrounds[2], size);
  FitWidthToBackground();
  // Must come before ApplyLanguageTexts, which also writes the modifier and key texts of both
  // combinations.
  m_model.LoadHotKeys();
  ApplyLanguageTexts();
  return true;
}

void CQuickSearchSettingsDialog::FitWidthToBackground() {
  // As in the hot-key dialog, the German button of each triple sets the place, and the other two
  // are moved onto it after the base class has finished.
  CSkinDialog::FitWidthToBackground();
  MoveOnto(*this, IDC_CHANGE_DEEN_DE, IDC_CHANGE_DEEN_EN);
  MoveOnto(*this, IDC_CHANGE_DEEN_DE, IDC_CHANGE_DEEN_FR);
  MoveOnto(*this, IDC_CHANGE_ENDE_DE, IDC_CHANGE_ENDE_EN);
  MoveOnto(*this, IDC_CHANGE_ENDE_DE, IDC_CHANGE_ENDE_FR);
  MoveOnto(*this, IDC_APPLY_DE, IDC_APPLY_EN);
  MoveOnto(*this, IDC_APPLY_DE, IDC_APPLY_FR);
  MoveOnto(*this, IDC_CANCEL_DE, IDC_CANCEL_EN);
  MoveOnto(*this, IDC_CANCEL_DE, IDC_CANCEL_FR);
}

void CQuickSearchSettingsDialog::ApplyLanguageTexts() {
  const CQuickSearchSettingsModel::CTexts texts = m_model.ApplyLanguageTexts();
  SetDlgItemText(IDC_LANGUAGE_LABEL, texts.m_strLanguageLabel);
  SetDlgItemText(IDC_HOTKEYS_LABEL, texts.m_strHotKeysLabel);
  SetDlgItemText(IDC_DEEN_LABEL, texts.m_strDeEnLabel);
  SetDlgItemText(IDC_ENDE_LABEL, texts.m_strEnDeLabel);
  // The language names are themselves translated, so the whole list is rebuilt. The flag keeps
  // OnLanguageSelected, which stores a language, from running while the list is emptied and
  // refilled.
  m_filling = true;
  m_languageList->clear();
  for (const std::string& name : texts.m_arrLanguages) m_languageList->addItem(platform::ToQString(name));
  // Has to follow the filling: an index set on an empty combo box selects nothing, and the first
  // item added would become current.
  m_languageList->setCurrentIndex(texts.m_nLanguageSelection);
  m_filling = false;
  UpdateHotKeyTexts();
  SetWindowText(texts.m_strTitle);
  // The model names the button variant separately from the other texts, so the four triples follow
  // this value and not GetLanguage().
  const std::string& buttons = texts.m_strButtonLanguage;
  ShowByLanguage(buttons, IDC_CHANGE_DEEN_DE, IDC_CHANGE_DEEN_EN, IDC_CHANGE_DEEN_FR);
  ShowByLanguage(buttons, IDC_CHANGE_ENDE_DE, IDC_CHANGE_ENDE_EN, IDC_CHANGE_ENDE_FR);
  ShowByLanguage(buttons, IDC_APPLY_DE, IDC_APPLY_EN, IDC_APPLY_FR);
  ShowByLanguage(buttons, IDC_CANCEL_DE, IDC_CANCEL_EN, IDC_CANCEL_FR);
  // Schedules a repaint, in which paintEvent picks the banner of the new language.
  update();
}

void CQuickSearchSettingsDialog::UpdateHotKeyTexts() {
  // Asks the model for fresh texts, so it also works alone after a hot-key change, without
  // rebuilding the language list.
  const CQuickSearchSettingsModel::CTexts texts = m_model.ApplyLanguageTexts();
  SetDlgItemText(IDC_DEEN_MODIFIERS, texts.m_strDeEnModifiers);
  SetDlgItemText(IDC_DEEN_KEY, texts.m_strDeEnKey);
  SetDlgItemText(IDC_ENDE_MODIFIERS, texts.m_strEnDeModifiers);
  SetDlgItemText(IDC_ENDE_KEY, texts.m_strEnDeKey);
}

void CQuickSearchSettingsDialog::OnLanguageSelected(int entry) {
  // The model stores the language at once.
  m_model.SelectLanguageEntry(entry);
  // The model already has the new language; only the dialog's copy, on which the banner depends,
  // still has to follow.
  m_language = m_model.GetLanguage();
  ApplyLanguageTexts();
}

void CQuickSearchSettingsDialog::SaveSettings() {
  // Takes the language from the list's current entry, and afterwards the dialog copies back
  // whatever language the model settled on.
  m_model.SaveSettings(m_languageList->currentIndex());
  m_language = m_model.GetLanguage();
}

void CQuickSearchSettingsDialog::OnOK() {
  SaveSettings();
  EndDialog(platform::IDOK);
}

void CQuickSearchSettingsDialog::OnCommand(int id) {
  switch (id) {
    case IDC_CHANGE_DEEN_DE:
    case IDC_CHANGE_DEEN_EN:
    case IDC_CHANGE_DEEN_FR: ChangeDeEnHotKey(); return;
    case IDC_CHANGE_ENDE_DE:
    case IDC_CHANGE_ENDE_EN:
    case IDC_CHANGE_ENDE_FR: ChangeEnDeHotKey(); return;
    case IDC_APPLY_DE:
    case IDC_APPLY_EN:
    case IDC_APPLY_FR: OnOK(); return;
    case IDC_CANCEL_DE:
    case IDC_CANCEL_EN:
    // Ends without SaveSettings, so combinations changed in this dialog are dropped together with
    // its model.
    case IDC_CANCEL_FR: EndDialog(platform::IDCANCEL); return;
    default: CSkinDialog::OnCommand(id); return;
  }
}

bool CQuickSearchSettingsDialog::ChangeHotKey(CHotKeyCombination& combination) {
  // The keyboard source is copied into the dialog, so m_keys stays usable for the next change.
  // `combination` is written only after IDOK; on a false return it is unchanged.
  CHotKeyDialog dialog(combination, GetLanguage(), m_keys, this);
  if (dialog.DoModal() != platform::IDOK) return false;
  combination = dialog.GetCombination();
  return true;
}

void CQuickSearchSettingsDialog::ChangeDeEnHotKey() {
  // Works on a copy: the model changes only after a confirmed dialog, and the stored setting only
  // when SaveSettings runs.
  CHotKeyCombination combination = m_model.GetDeEnHotKey();
  if (!ChangeHotKey(combination)) return;
  m_model.SetDeEnHotKey(combination);
  UpdateHotKeyTexts();
}

void CQuickSearchSettingsDialog::ChangeEnDeHotKey() {
  CHotKeyCombination combination = m_model.GetEnDeHotKey();
  if (!ChangeHotKey(combination)) return;
  m_model.SetEnDeHotKey(combination);
  UpdateHotKeyTexts();
}

void CQuickSearchSettingsDialog::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const std::string language = GetLanguage();
  // A code other than "EN" or "FR" falls back to the German banner at index 0.
  const QPixmap& banner = m_backgrounds[language == "EN" ? 1 : language == "FR" ? 2 : 0];
  PaintSkinBackground(painter, rect(), banner);
}
