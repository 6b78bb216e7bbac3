/*
 * Connects the quick-search window's controls to its model. User actions travel through Qt
 * signals, OnCommand and eventFilter into m_model, which answers through the view methods here,
 * such as UpdateControls, ApplyTexts and SetWaitCursor. The controls hold copies: UpdateControls
 * refills them from the model, and PushControls hands their state back before a search or replace.
 * While they are refilled, m_updating keeps their signals from reaching the model. The constructor
 * builds and connects the controls; OnInitDialog then sets texts and places, joins the message bus
 * and starts the model.
 */
#include "quicksearch/window/KelmoradOfficeIntDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QRadioButton>

#include "foundation/desktop/HoverBitmapButton.h"
#include "foundation/desktop/MessageDialogs.h"
#include "foundation/desktop/SkinDialog.h"
#include "foundation/PrintfFormat.h"
#include "platform/ui/Bitmaps.h"
#include "platform/ui/MessageBus.h"
#include "platform/ui/UiText.h"
#include "quicksearch/QuickSearchStrings.h"
#include "quicksearch/ToolUtilities.h"
#include "quicksearch/window/AuthenticationDialog.h"
#include "quicksearch/window/FlagComboBox.h"
#include "quicksearch/window/QuickSearchMenus.h"
#include "quicksearch/window/QuickSearchSettingsDialog.h"

using namespace quicksearch;

namespace {

constexpr int kVersionMajor = 5;
constexpr int kVersionMinor = 1;

// The button triples: German, English, French.
constexpr int kSearchButtons[] = {CKelmoradOfficeIntDlg::IDC_SEARCH_DE, CKelmoradOfficeIntDlg::IDC_SEARCH_EN,
                                  CKelmoradOfficeIntDlg::IDC_SEARCH_FR};
constexpr int kReplaceButtons[] = {CKelmoradOfficeIntDlg::IDC_REPLACE_DE, CKelmoradOfficeIntDlg::IDC_REPLACE_EN,
                                   CKelmoradOfficeIntDlg::IDC_REPLACE_FR};
constexpr int kCancelButtons[] = {CKelmoradOfficeIntDlg::IDC_CANCEL_DE, CKelmoradOfficeIntDlg::IDC_CANCEL_EN,
                                  CKelmoradOfficeIntDlg::IDC_CANCEL_FR};

bool IsOneOf(int id, const int (&ids)[3]) { return id == ids[0] || id == ids[1] || id == ids[2]; }

}  // namespace

// Each row gives an id, left, top and right edge. A plain right edge sets the width: the
// dictionary box gets 338 - 34 = 304. kKeepWidth leaves the control's own width, and kListsRight
// follows the window's width. Heights stay as the constructor set them. The language variants of a
// button share a place, and ApplyTexts decides which one shows.
const CKelmoradOfficeIntDlg::CPlacement CKelmoradOfficeIntDlg::kLayout[] = {
    {IDC_DICTIONARY, 34, 12, 338},
    {IDC_HELPMENU, 344, 12, kKeepWidth},
    {IDC_LOGO, 400, 12, kKeepWidth},
    {IDC_BACK, 14, 38, kKeepWidth},
    {IDC_SEARCH, 34, 42, 239},
    {IDC_FORWARD, 243, 38, kKeepWidth},
    {IDC_SEARCH_DE, 262, 42, kKeepWidth},
    {IDC_SEARCH_EN, 262, 42, kKeepWidth},
    {IDC_SEARCH_FR, 262, 42, kKeepWidth},
    {IDC_MODE_DICTIONARY, 34, 68, kKeepWidth},
    {IDC_MODE_EXTENDED, 111, 68, kKeepWidth},
    {IDC_MODE_MULTIWORD, 201, 68, kKeepWidth},
    {IDC_HITS_CAPTION, 8, 106, kKeepWidth},
    {IDC_HITS, 8, 120, kListsRight},
    {IDC_TRANSLATIONS_CAPTION, 8, 156, kKeepWidth},
    {IDC_TRANSLATIONS, 8, 170, kListsRight},
    // The buttons stand right of the lists (8 pixels apart), so that they
    // never cover the lists' scroll bars.
    {IDC_REPLACE_DE, kClientWidth - kListsRightMargin + 8, 170, kKeepWidth},
    {IDC_REPLACE_EN, kClientWidth - kListsRightMargin + 8, 170, kKeepWidth},
    {IDC_REPLACE_FR, kClientWidth - kListsRightMargin + 8, 170, kKeepWidth},
    {IDC_CANCEL_DE, kClientWidth - kListsRightMargin + 8, 210, kKeepWidth},
    {IDC_CANCEL_EN, kClientWidth - kListsRightMargin + 8, 210, kKeepWidth},
    {IDC_CANCEL_FR, kClientWidth - kListsRightMargin + 8, 210, kKeepWidth},
};
const int CKelmoradOfficeIntDlg::kLayoutCount = static_cast<int>(std::size(kLayout));

CKelmoradOfficeIntDlg::CKelmoradOfficeIntDlg(IDesktop& desktop, IClipboard& clipboard, IHotKeys& hotKeys,
                                             IEventLoop& loop, std::unique_ptr<platform::ITrayIcon> tray,
                                             QWidget* parent)
    : CTrayDialog(IDD, parent, std::move(tray)), m_desktop(desktop), m_model(*this, desktop, clipboard, hotKeys, loop) {
  RegisterQuickSearchMenus();
  setFixedSize(kClientWidth, kClientHeight);
  setFont(QFont("Arial", 9));

  // The template: the controls with their sizes; LayoutControls places them.
  m_dictionaryBox = AddControl(IDC_DICTIONARY, new CFlagComboBox(this));
  m_dictionaryBox->resize(304, 22);
  m_searchBox = AddControl(IDC_SEARCH, new QComboBox(this));
  m_searchBox->setEditable(true);
  // The entries come from the model's history through UpdateControls; the box must not add typed
  // text by itself.
  m_searchBox->setInsertPolicy(QComboBox::NoInsert);
  m_searchBox->resize(205, 24);
  AddBitmapButton(IDC_BACK, "BACK")->hide();
  AddBitmapButton(IDC_FORWARD, "FORWARD")->hide();
  for (const int id : kSearchButtons) AddBitmapButton(id, id == IDC_SEARCH_DE ? "SUCHEN_DE_" : id == IDC_SEARCH_EN ? "SUCHEN_EN_" : "SUCHEN_FR_");
  const char* modeTexts[] = {"Lexikon", "Erweitert", "Mehrwort"};
  const int modeWidths[] = {75, 88, 90};
  // The ids are counted up from IDC_MODE_DICTIONARY, so the three mode ids must stay consecutive
  // and in the model's mode order.
  for (int mode = 0; mode < 3; ++mode) {
    m_modes[mode] = AddControl(IDC_MODE_DICTIONARY + mode, new QRadioButton(platform::ToQString(modeTexts[mode]), this));
    m_modes[mode]->resize(modeWidths[mode], 20);
    QObject::connect(m_modes[mode], &QRadioButton::toggled, this, [this, mode](bool on) {
      // A change of mode fires twice, once for the button going off and once for the one going on;
      // only the second counts.
      if (on && !m_updating) m_model.SetSearchMode(mode);
    });
  }
  // The handlers are already connected, so this also reports mode 0 to the model unless m_updating
  // is set.
  m_modes[0]->setChecked(true);
  m_modes[2]->hide();
  AddBitmapButton(IDC_LOGO, "KELMORAD2006LOGO");
  AddBitmapButton(IDC_MAKER, "DRAVELMONSEN")->hide();
  AddBitmapButton(IDC_HELPMENU, "HELPMENU");
  auto* hitsCaption = AddControl(IDC_HITS_CAPTION, new QLabel(platform::ToQString("Treffer"), this));
  hitsCaption->resize(kClientWidth - 16, 14);
  m_hitList = AddControl(IDC_HITS, new QComboBox(this));
  // The width is provisional: LayoutControls stretches both lists to kListsRight.
  m_hitList->resize(400, 24);
  // The literal is split after the escape because b and e are hexadecimal digits and would
  // otherwise be read as part of it.
  auto* translationsCaption =
      AddControl(IDC_TRANSLATIONS_CAPTION, new QLabel(platform::ToQString("\xDC" "bersetzungen"), this));
  translationsCaption->resize(kClientWidth - 16, 14);
  m_translationList = AddControl(IDC_TRANSLATIONS, new QListWidget(this));
  // 170 is the list's top in kLayout, and 10 pixels stay free below it.
  m_translationList->resize(400, kClientHeight - 170 - 10);
  // Row numbers serve as indices into the model's translations, so the rows must keep the model's
  // order.
  m_translationList->setSortingEnabled(false);
  AddBitmapButton(IDC_REPLACE_DE, "REPLACE_DE_");
  AddBitmapButton(IDC_REPLACE_EN, "REPLACE_EN_");
  AddBitmapButton(IDC_REPLACE_FR, "REPLACE_FR_");
  AddBitmapButton(IDC_CANCEL_DE, "CANCEL_DE_");
  AddBitmapButton(IDC_CANCEL_EN, "CANCEL_EN_");
  AddBitmapButton(IDC_CANCEL_FR, "CANCEL_FR_");

  // Qt sends activated for a choice by the user, even of the entry already current, and not for
  // changes made by code.
  QObject::connect(m_hitList, &QComboBox::activated, this, [this](int index) {
    if (!m_updating) m_model.OnHitSelChange(index);
  });
  QObject::connect(m_dictionaryBox, &QComboBox::activated, this, [this](int index) {
    if (!m_updating) m_model.OnDictionarySelChange(index);
  });
  // Unlike activated, this signal also fires when code fills or clears the list, so the guard is
  // essential here. The row is -1 when nothing is current.
  QObject::connect(m_translationList, &QListWidget::currentRowChanged, this, [this](int row) {
    if (m_updating) return;
    m_model.SetTranslationSelection(row);
    m_model.EnableReplaceButtons();
  });
  QObject::connect(m_translationList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) {
    PushControls();
    m_model.OnReplace();
  });
  // Keeps the model's search text in step with each edit, including a history entry taken from the
  // list.
  QObject::connect(m_searchBox, &QComboBox::editTextChanged, this, [this](const QString& text) {
    if (!m_updating) m_model.SetSearchText(platform::FromQString(text));
  });

  // Typing anywhere goes to the search box; Alt+R and Alt+A work everywhere.
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
  // Qt creates a combo box's popup list on first request, so the loop may not have met it; view()
  // makes sure it exists. Installing the same filter twice does not make it run twice.
  m_searchBox->view()->installEventFilter(this);

  m_topBitmap = platform::LoadBitmap("OIBGTOP");
  const QIcon icon = platform::LoadIcon(IDI_MAINFRAME);
  if (!icon.isNull()) setWindowIcon(icon);
  ApplySkinColours(*this, {IDC_HITS_CAPTION, IDC_TRANSLATIONS_CAPTION, IDC_MODE_DICTIONARY, IDC_MODE_EXTENDED,
                           IDC_MODE_MULTIWORD});
}

// The override cursor belongs to the whole application and would outlast the window if it were not
// taken back. A zero handle means that OnInitDialog never attached the window to the bus.
CKelmoradOfficeIntDlg::~CKelmoradOfficeIntDlg() {
  m_model.UnregisterHotKeys();
  if (m_waitCursor) QApplication::restoreOverrideCursor();
  if (m_busHandle != 0) platform::CMessageBus::Instance().DetachWindow(this);
}

CHoverBitmapButton* CKelmoradOfficeIntDlg::AddBitmapButton(int id, const char* caption) {
  auto* button = AddControl(id, new CHoverBitmapButton(caption, this));
  button->AutoLoad();
  button->SetHoverCursor(platform::LoadCursor(platform::IDC_HAND_CURSOR));
  // Lets the button take the focus by click as well as by Tab; OnOK looks at which control has it.
  button->setFocusPolicy(Qt::StrongFocus);
  return button;
}

// The order counts: ApplyTexts gives the window its title before it joins the bus, where it is
// found by that title. The model starts last, when texts, places, bus handle and start visibility
// are all set.
bool CKelmoradOfficeIntDlg::OnInitDialog() {
  CTrayDialog::OnInitDialog();
  SetTrayIcon(IDI_MAINFRAME);
  ApplyTexts();
  LayoutControls();
  EnableReplaceButtons(false);
  // Programs find the window by its title on the bus (the language message).
  m_busHandle = platform::CMessageBus::Instance().AttachWindow(this);
  // The tool starts as an icon: the window never shows before timer 3 puts
  // it behind the icon.
  SetStartVisibility(StartVisibility::Hidden);
  m_model.OnInitDialog();
  return true;
}

// Can be run again at any time, since the places come from the table and not from where the
// controls stand. An id without a control is skipped.
void CKelmoradOfficeIntDlg::LayoutControls() {
  for (const CPlacement& place : kLayout) {
    QWidget* control = GetDlgItem(place.id);
    if (control == nullptr) continue;
    int width = control->width();
    if (place.right == kListsRight) width = this->width() - kListsRightMargin - place.left;
    else if (place.right != kKeepWidth) width = place.right - place.left;
    control->setGeometry(place.left, place.top, width, control->height());
  }
}

// Brings the model up to date in one go, whether or not a signal has reported the last change. Run
// it before the model acts on what the user sees. Without a selected translation the row passed is
// -1.
void CKelmoradOfficeIntDlg::PushControls() {
  m_model.SetSearchText(platform::FromQString(m_searchBox->currentText()));
  for (int mode = 0; mode < 3; ++mode) {
    if (m_modes[mode]->isChecked()) m_model.SetSearchMode(mode);
  }
  m_model.SetTranslationSelection(m_translationList->currentRow());
}

// Return arrives here through eventFilter and does not close the window. The model decides what it
// means, helped by the flag that tells whether the focus was on one of the controls named below.
void CKelmoradOfficeIntDlg::OnOK() {
  const int focus = GetFocusId();
  const bool onListOrReplace =
      focus == IDC_TRANSLATIONS || focus == IDC_HITS || focus == IDC_REPLACE_DE || focus == IDC_REPLACE_EN;
  PushControls();
  m_model.OnOK(onListOrReplace);
}

void CKelmoradOfficeIntDlg::OnCancel() { m_model.OnCancel(); }

// Buttons and menu entries share this dispatcher. Search and replace push the controls first
// because they work on what is entered; cancelling needs no such data. Ids not handled here go to
// the base class.
void CKelmoradOfficeIntDlg::OnCommand(int id) {
  if (IsOneOf(id, kSearchButtons)) {
    PushControls();
    m_model.OnSearchButton();
  } else if (IsOneOf(id, kCancelButtons)) {
    m_model.OnCancel();
  } else if (IsOneOf(id, kReplaceButtons)) {
    PushControls();
    m_model.OnReplace();
  } else if (id == IDC_LOGO) {
    m_model.OnLogo();
  } else if (id == IDC_HELPMENU) {
    OnHelpMenu();
  } else if (id == ID_SETTINGS) {
    OnSettings();
  } else if (id == ID_EXIT) {
    // The model can refuse to exit by returning false, and the window then stays.
    if (m_model.OnExit()) EndDialog();
  } else if (id == ID_HELP) {
    m_model.OnHelp();
  } else if (id == ID_SHOW) {
    RestoreFromTray();
  } else if (id == IDC_BACK || id == IDC_FORWARD) {
    // Placed, hidden and without an action.
  } else {
    CTrayDialog::OnCommand(id);
  }
}

void CKelmoradOfficeIntDlg::EndNow() {
  // First the dialogs (their runs return once this call is back in the event
  // loop), then the logout without them.
  platform::EndOpenDialogs(this);
  // Here too the model has the last word: false keeps the window alive.
  if (m_model.OnTerminate()) EndDialog();
}

void CKelmoradOfficeIntDlg::OnTimer(std::uintptr_t id) { m_model.OnTimer(static_cast<int>(id)); }

std::intptr_t CKelmoradOfficeIntDlg::OnMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  if (message == WM_LANGUAGE_CHANGED) {
    m_model.OnLanguageChanged();
    return 0;
  }
  // Windows uses the low four bits of a system command internally, so they are masked off: 0xF023
  // becomes 0xF020, which is SC_MINIMIZE. The model is only told; the base class still handles the
  // message.
  if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_MINIMIZE) m_model.OnMinimize();
  return CTrayDialog::OnMessage(message, wParam, lParam);
}

// The model hears of the opening first and then of exactly one outcome, accepted or cancelled;
// keep the calls paired when adding a way out.
void CKelmoradOfficeIntDlg::OnSettings() {
  m_model.OnSettingsOpening();
  CQuickSearchSettingsDialog dialog(this, [this] { return m_desktop.GetKeyboardState(); });
  dialog.SetLanguage(m_model.GetLanguage());
  // The direction names: the selected entry's codes when it carries more
  // than four parts, else German and English.
  std::string source = "GER", target = "ENG";
  const int selection = m_model.GetDictionarySelection();
  // The selection can be -1 or lie beyond the list; in both cases the default pair stays.
  if (selection >= 0 && selection < static_cast<int>(m_model.GetDictionaries().size())) {
    std::vector<std::string> parts;
    // An entry such as GER|FRA|a|b|c has five parts and gives GER and FRA; one with four parts
    // keeps the defaults.
    if (SplitToArray(m_model.GetDictionaries()[static_cast<std::size_t>(selection)], parts, "|", false) > 4) {
      source = parts[0];
      target = parts[1];
    }
  }
  dialog.Model().SetSourceLanguage(source);
  dialog.Model().SetTargetLanguage(target);
  if (dialog.DoModal() == platform::IDOK) {
    m_model.OnSettingsAccepted(dialog.Model().GetLanguage(), dialog.Model().GetDeEnHotKey(),
                               dialog.Model().GetEnDeHotKey());
  } else {
    m_model.OnSettingsCancelled();
  }
}

void CKelmoradOfficeIntDlg::SetHelpMenu(std::uint32_t menuId) {
  // The settings command of the old menu may be what runs now.
  RetireMenu(std::move(m_helpMenu));
  m_helpMenu = MakePopupMenu(QuickSearchMenu(menuId), *this);
}

void CKelmoradOfficeIntDlg::OnHelpMenu() {
  if (!m_helpMenu) return;
  // popup returns at once, so the chosen command comes later through OnCommand. The fixed point
  // counts from the window's corner and must be turned into screen coordinates.
  m_helpMenu->popup(mapToGlobal(QPoint(kHelpMenuX, kHelpMenuY)));
}

// ---- IQuickSearchView ----

WindowId CKelmoradOfficeIntDlg::GetWindowId() { return static_cast<WindowId>(winId()); }

// The class name in front is needed: without it the method would call itself. The same holds for
// the other forwarding methods here, such as MinimizeToTray, EndDialog, SetTimer and KillTimer.
void CKelmoradOfficeIntDlg::RestoreFromTray() { CTrayDialog::RestoreFromTray(); }

void CKelmoradOfficeIntDlg::MinimizeToTray() { CTrayDialog::MinimizeToTray(); }

// Rebuilds the lists from the model. The flag stays set from the first clear to the last
// selection, because each step can fire a signal that would write half-filled state back. Any
// early return added here must reset it.
void CKelmoradOfficeIntDlg::UpdateControls() {
  m_updating = true;
  const std::string text = m_model.GetSearchText();
  m_searchBox->clear();
  for (const std::string& entry : m_model.GetHistory()) m_searchBox->addItem(platform::ToQString(entry));
  // Filling an empty box makes its first entry current and puts it into the edit line; dropping
  // the selection and setting the text afterwards brings the user's text back.
  m_searchBox->setCurrentIndex(-1);
  m_searchBox->setEditText(platform::ToQString(text));
  const int mode = m_model.GetSearchMode();
  // A mode outside 0 to 2 leaves the radio buttons as they are.
  if (mode >= 0 && mode < 3) m_modes[mode]->setChecked(true);

  m_hitList->clear();
  for (const std::string& item : m_model.GetHitItems()) m_hitList->addItem(platform::ToQString(item));
  m_hitList->setCurrentIndex(m_model.GetHitSelection());
  m_translationList->clear();
  for (const std::string& item : m_model.GetTranslationItems())
    m_translationList->addItem(platform::ToQString(item));
  m_translationList->setCurrentRow(m_model.GetTranslationSelection());
  // An empty caption means no new one, so the label keeps the text it has.
  if (!m_model.GetHitCaption().empty()) SetDlgItemText(IDC_HITS_CAPTION, m_model.GetHitCaption());

  m_dictionaryBox->clear();
  for (const std::string& entry : m_model.GetDictionaries()) m_dictionaryBox->addItem(platform::ToQString(entry));
  m_dictionaryBox->setCurrentIndex(m_model.GetDictionarySelection());
  m_updating = false;
}

void CKelmoradOfficeIntDlg::EnableReplaceButtons(bool enable) {
  // The French variant too: left enabled, it would offer a paste-back with
  // nothing to paste.
  for (const int id : kReplaceButtons) EnableDlgItem(id, enable);
}

// Makes everything that depends on the language follow the model's current one: button variants,
// captions, title and both menus.
void CKelmoradOfficeIntDlg::ApplyTexts() {
  const std::string language = m_model.GetLanguage();
  for (const int (*triple)[3] : {&kSearchButtons, &kCancelButtons, &kReplaceButtons}) {
    // Any other language leaves the visible buttons unchanged, so a triple never loses all its
    // variants here.
    if (language == "DE" || language == "EN" || language == "FR") {
      ShowDlgItem((*triple)[0], language == "DE");
      ShowDlgItem((*triple)[1], language == "EN");
      ShowDlgItem((*triple)[2], language == "FR");
    }
  }
  SetDlgItemText(IDC_MODE_DICTIONARY, m_model.LoadString(IDS_MODE_DICTIONARY));
  SetDlgItemText(IDC_MODE_EXTENDED, m_model.LoadString(IDS_MODE_EXTENDED));
  SetDlgItemText(IDC_MODE_MULTIWORD, m_model.LoadString(IDS_MODE_MULTIWORD));
  SetDlgItemText(IDC_HITS_CAPTION, m_model.LoadString(IDS_HITS));
  SetDlgItemText(IDC_TRANSLATIONS_CAPTION, m_model.LoadString(IDS_TRANSLATIONS));
  // The minor number has two digits, so 5 and 1 end the title in 5.01.
  SetWindowText(m_model.LoadString(IDS_TITLE) +
                FormatPrintf<int, int>(" %d.%02d", kVersionMajor, kVersionMinor));
  SetTrayMenu(TrayMenuFor(language));
  SetHelpMenu(HelpMenuFor(language));
}

void CKelmoradOfficeIntDlg::SetWaitCursor(bool on) {
  // Qt stacks override cursors, and each one set needs its own restore. Ignoring repeats keeps the
  // balance: two calls with true push one cursor, and a single false removes it.
  if (on == m_waitCursor) return;
  m_waitCursor = on;
  if (on) QApplication::setOverrideCursor(Qt::WaitCursor);
  else QApplication::restoreOverrideCursor();
}

void CKelmoradOfficeIntDlg::FocusTranslationList() { m_translationList->setFocus(); }

void CKelmoradOfficeIntDlg::CloseSearchDropDown() { m_searchBox->hidePopup(); }

void CKelmoradOfficeIntDlg::Repaint() { repaint(); }

void CKelmoradOfficeIntDlg::EndDialog() { platform::CDialog::EndDialog(platform::IDOK); }

void CKelmoradOfficeIntDlg::SetTimer(int id, int milliseconds) {
  // The id comes back through OnTimer, which casts it to int again. Milliseconds must not be
  // negative, or the cast makes them a huge delay.
  platform::CDialog::SetTimer(static_cast<std::uintptr_t>(id), static_cast<unsigned>(milliseconds));
}

void CKelmoradOfficeIntDlg::KillTimer(int id) { platform::CDialog::KillTimer(static_cast<std::uintptr_t>(id)); }

void CKelmoradOfficeIntDlg::ShowMessage(const std::string& text, std::uint32_t code, const std::string& caption) {
  ShowErrorDialog(this, m_model.GetLanguage(), caption, text, code, {}, ErrorDialogForm::QuickSearch());
}

bool CKelmoradOfficeIntDlg::AskQuestion(const std::string& text, const std::string& title) {
  std::uint32_t notAgain = 0;
  // The leading colons pick the free function, which this method's own name would hide. Any result
  // but Yes counts as no.
  return ::AskQuestion(this, m_model.GetLanguage(), text, title, notAgain, QuestionDialogForm::QuickSearch()) ==
         platform::IDYES;
}

// The language goes in before the dialog runs, because its OnInitDialog chooses texts and buttons
// by it. The request is written only after OK; on any other result it keeps its old user name and
// password, although the dialog has read its fields by then.
bool CKelmoradOfficeIntDlg::RunAuthenticationDialog(CAuthenticationRequest& request) {
  CAuthenticationDialog dialog(this);
  dialog.SetLanguage(request.m_strLanguage);
  dialog.m_strErrorMessage = request.m_strErrorMessage;
  dialog.m_strContact = request.m_strContact;
  dialog.m_strUserName = request.m_strUserName;
  dialog.m_strPassword = request.m_strPassword;
  if (dialog.DoModal() != platform::IDOK) return false;
  request.m_strUserName = dialog.m_strUserName;
  request.m_strPassword = dialog.m_strPassword;
  return true;
}

void CKelmoradOfficeIntDlg::BroadcastLanguageChanged() {
  // The product's windows are titled "KELMORAD ..." and "Kelmorad ...":
  // the title is matched without regard to case.
  platform::CMessageBus::Instance().PostToWindows("Kelmorad", platform::TitleMatch::CaseInsensitive,
                                                  WM_LANGUAGE_CHANGED, 0, 0, m_busHandle);
}

// ---- painting and keys ----

void CKelmoradOfficeIntDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!m_topBitmap.isNull()) painter.drawPixmap(0, 0, m_topBitmap);
  // Painted after the picture, so whatever part of it reaches below kTopHeight is covered.
  painter.fillRect(QRect(0, kTopHeight, width(), height() - kTopHeight), QColor(QRgb(kDialogColour)));
}

// Climbs the parents, since the keys arrive at the box's inner edit line or list rather than at
// the box.
bool CKelmoradOfficeIntDlg::IsInSearchBox(QObject* object) const {
  for (QObject* o = object; o != nullptr; o = o->parent()) {
    if (o == m_searchBox) return true;
  }
  return false;
}

// Selecting everything first makes the typed character replace the old text; Backspace thus
// empties the box. A copy of the event is sent because eventFilter swallows the original. The copy
// passes the filter again, but its target now lies in the search box, so it goes through and no
// loop arises.
void CKelmoradOfficeIntDlg::TypeIntoSearchBox(QKeyEvent* key) {
  m_searchBox->setFocus();
  if (QLineEdit* edit = m_searchBox->lineEdit()) {
    edit->selectAll();
    QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text());
    QApplication::sendEvent(edit, &copy);
  }
}

// The order of the tests sets the priorities: Alt+R and Alt+A are reported even while a list is
// open, and the remaining keys are looked at only when none is. Returning true swallows the key,
// false lets the control have it.
bool CKelmoradOfficeIntDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return CTrayDialog::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  const Qt::KeyboardModifiers modifiers = key->modifiers();
  if ((modifiers & Qt::AltModifier) && (key->key() == Qt::Key_R || key->key() == Qt::Key_A)) {
    // The message goes on as usual.
    m_model.OnAltKey(key->key() == Qt::Key_R ? 'R' : 'A');
    return false;
  }
  if (QApplication::activePopupWidget() != nullptr) return false;  // an open list takes its keys
  // Shortcuts such as Ctrl+C stay with the control that has the focus.
  if (modifiers & (Qt::ControlModifier | Qt::AltModifier)) return false;
  // Tested before the search box check, so that Return typed in the box reaches OnOK too.
  if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
    OnOK();
    return true;
  }
  if (IsInSearchBox(watched)) return false;
  const QString text = key->text();
  // Arrow keys carry no text, and Tab and Escape carry unprintable characters, so they keep their
  // usual effect. Backspace is unprintable as well and needs the exception.
  if (text.isEmpty() || (!text[0].isPrint() && key->key() != Qt::Key_Backspace)) return false;
  TypeIntoSearchBox(key);
  return true;
}
