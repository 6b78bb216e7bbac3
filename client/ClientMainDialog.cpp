/*
 * Builds the client's main window, lays it out and turns clicks, keys, links and window messages
 * into calls on the model, which answers through the view methods further down. The constructor
 * creates the controls before the model; OnInitDialog then places the window and starts the model.
 * The model holds the state, and UpdateControlStates, Layout and ShowStatusLine carry it over to
 * the controls. Language changes, links, drawing, quit and close requests that come during a wait
 * or a modal command are collected in m_pending, and RunPending does them once IsBusy is false.
 * Timer ticks in that time are dropped.
 */
#include "client/ClientMainDialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <cstdio>

#include "client/Artwork.h"
#include "client/ClientStrings.h"
#include "client/HtmlResultView.h"
#include "client/MainKeys.h"
#include "client/ResultBrowser.h"
#include "client/ResultRichEdit.h"
#include "client/SearchComboBox.h"
#include "foundation/desktop/HoverBitmapButton.h"
#include "foundation/desktop/MessageDialogs.h"
#include "platform/ui/Bitmaps.h"
#include "platform/ui/ApplicationLook.h"
#include "platform/ui/MessageBus.h"
#include "platform/ui/ModalWait.h"
#include "platform/ui/ShellOpen.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/UiText.h"

namespace {

// The colours the window gives its mode buttons and its status line.
constexpr QRgb kModeBackground = 0xA3A3A3;
// Both colours carry no alpha. QColor built from a QRgb ignores the alpha part, so they still come
// out opaque.
constexpr QRgb kStatusBackground = 0xD4D4D4;
// How often put-off work looks whether the window is free again.
constexpr int kPendingRetryMs = 50;
// Moves and resizes come in bursts while the user drags: the rectangle is
// stored once the burst is over.
constexpr int kStoreDelayMs = 200;

// The controls and their tooltip texts, in the order the texts are set.
constexpr std::pair<int, std::uint32_t> kTooltips[] = {
    {1021, client::IDS_TIP_STATUS},       {1030, client::IDS_TIP_SEARCHFIELD},
    {1022, client::IDS_TIP_PREVPAGE},     {1023, client::IDS_TIP_NEXTPAGE},
    {1056, client::IDS_MAKER_ADDRESS},    {1058, client::IDS_PRODUCT_ADDRESS},
    {1033, client::IDS_TIP_TAB_DEEN_EN},  {1031, client::IDS_TIP_TAB_DEEN_DE},
    {1032, client::IDS_TIP_TAB_ENDE_DE},  {1034, client::IDS_TIP_TAB_ENDE_EN},
    {1037, client::IDS_TIP_LEXICON},      {1038, client::IDS_TIP_EXTENDED},
    {1039, client::IDS_TIP_MULTIWORD},    {1071, client::IDS_TIP_HISTORY_BACK},
    {1072, client::IDS_TIP_HISTORY_FORWARD}, {1073, client::IDS_TIP_SEARCH_DE},
    {1074, client::IDS_TIP_SEARCH_EN},    {1059, client::IDS_TIP_SETTINGS},
    {1060, client::IDS_TIP_USERDIC},      {1061, client::IDS_TIP_HELP},
    {1062, client::IDS_TIP_SWITCHVIEW},   {1063, client::IDS_MAKER_ADDRESS_2},
};

// The fixed controls whose own size the layout takes.
constexpr int kSizedControls[] = {1031, 1032, 1071, 1030, 1073, 1037, 1038, 1039, 1061, 1058, 1063};

// Compares the beginning only, because Qt has more than one platform name for it: "wayland" and
// "wayland-egl" both count.
bool OnWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

}  // namespace

// The order of the steps matters: texts and services first, then the controls, then the model that
// works on them, and the event filter and m_built last, when everything they lead to exists.
CClientMainDialog::CClientMainDialog(Options options, QWidget* parent)
    : platform::CDialog(IDD, parent), CDialogHelper(this), m_options(std::move(options)) {
  client::RegisterClientStrings();
  // A caller's accessor or starter stays the caller's and must live as long as the window. When
  // none is given, the window makes its own and puts its address into the options, so the code
  // after this uses one pointer in both cases.
  if (m_options.accessor == nullptr) {
    m_ownAccessor = std::make_unique<ICOMConnectionDriver>();
    m_options.accessor = m_ownAccessor.get();
  }
  if (m_options.starter == nullptr) {
    m_ownStarter = std::make_unique<CDetachedStarter>();
    m_options.starter = m_ownStarter.get();
  }
  CreateControls();
  CClientMainModel::Options modelOptions;
  modelOptions.programFolder = m_options.programFolder;
  modelOptions.exeName = m_options.exeName;
  modelOptions.contentKey = m_options.contentKey;
  m_model = std::make_unique<CClientMainModel>(*this, *m_options.accessor, m_clock, modelOptions);
  // The two page controls show documents that live inside the model. They hold plain pointers to
  // them, so the destructor has to take the pages away before it frees the model.
  m_pages[0]->SetPage(&m_model->RichPages().FirstPage());
  m_pages[1]->SetPage(&m_model->RichPages().SecondPage());

  m_pendingTimer = new QTimer(this);
  // Single shot: RunPending starts the timer again itself as long as the window is still busy.
  m_pendingTimer->setSingleShot(true);
  connect(m_pendingTimer, &QTimer::timeout, this, [this] { RunPending(); });
  m_storeTimer = new QTimer(this);
  m_storeTimer->setObjectName(QStringLiteral("storeWindowRectTimer"));
  m_storeTimer->setSingleShot(true);
  connect(m_storeTimer, &QTimer::timeout, this, [this] { StoreWindowRect(); });

  setMinimumSize(kMainWindowMinWidth, kMainWindowMinHeight);
  resize(kMainWindowMinWidth, kMainWindowMinHeight);
  setSizeGripEnabled(false);
  setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
  // The keys are looked at before the focused control sees them.
  qApp->installEventFilter(this);
  // Set last. Until then Layout, resizeEvent and moveEvent return early, so a size change during
  // construction does not reach a model or controls that are not there yet.
  m_built = true;
}

CClientMainDialog::~CClientMainDialog() {
  // The filter is installed on the application, not on this window, so it is taken out before the
  // members it uses go.
  qApp->removeEventFilter(this);
  // A running timer means that the last move or resize is not stored yet. Without this, a window
  // closed within 200 ms of being moved would forget its new place. The model must still exist
  // here, as StoreWindowRect asks it.
  if (m_storeTimer->isActive()) StoreWindowRect();
  // Takes back a wait cursor that is still on. The override cursor belongs to the application and
  // would otherwise outlive the window.
  SetWaitCursor(false);
  // The pages' documents belong to the model, which goes first.
  m_pages[0]->SetPage(nullptr);
  m_pages[1]->SetPage(nullptr);
  m_model.reset();
}

// ------------------------------------------------------------ the controls

CHoverBitmapButton* CClientMainDialog::AddButton(int id, const char* caption) {
  // The name of the picture goes in as the button's caption, as AutoLoad is given no name of its
  // own.
  auto* button = AddControl(id, new CHoverBitmapButton(caption, this));
  button->AutoLoad();
  button->SetHoverCursor(platform::LoadCursor(platform::IDC_HAND_CURSOR));
  return button;
}

// Pictures start hidden, and ShowRichFrame decides later which of them are seen. With `scaled` the
// picture is stretched to whatever rectangle the layout gives the label.
QLabel* CClientMainDialog::AddPicture(int id, const char* picture, bool scaled) {
  auto* label = AddControl(id, new QLabel(this));
  label->setPixmap(platform::LoadBitmap(picture));
  label->setScaledContents(scaled);
  label->hide();
  return label;
}

// The order of creation counts twice in Qt: a later sibling lies above an earlier one, and the Tab
// key visits the controls in the order they were made. Moving a line here can change both.
void CClientMainDialog::CreateControls() {
  // The frames first: everything else lies on them.
  for (int i = 0; i < kFramePieces; ++i) {
    // The pieces between the columns are the book's spine.
    const bool spine = i == 2 || i == 6 || i == 10;
    // The open and the closed frame have the same number of pieces, and LayoutRichFrame gives
    // piece i of both the same rectangle. Only one of the two sets is shown at a time.
    AddPicture(IDC_OPEN_FRAME + i, spine ? client_art::BOOK_SPINE : client_art::BOOK_EDGE, true);
    AddPicture(IDC_CLOSED_FRAME + i, client_art::BOOK_CLOSED_EDGE, true);
  }
  // The grey area comes before the cover, so that the cover lies on top of it.
  AddPicture(IDC_GREY, client_art::BOOK_GREY, true);
  AddPicture(IDC_COVER, client_art::BOOK_COVER, true);

  AddButton(IDC_TAB_DEEN_DE, client_art::TAB_DEEN_DE_);
  AddButton(IDC_TAB_ENDE_DE, client_art::TAB_ENDE_DE_);
  AddButton(IDC_TAB_DEEN_EN, client_art::TAB_DEEN_EN_);
  AddButton(IDC_TAB_ENDE_EN, client_art::TAB_ENDE_EN_);
  AddButton(IDC_HISTORY_BACK, client_art::BACK);
  m_searchField = AddControl(IDC_SEARCHFIELD, new CSearchComboBox(this));
  AddButton(IDC_HISTORY_FORWARD, client_art::FORWARD);
  AddButton(IDC_SEARCH_DE, client_art::SUCHEN_DE_);
  AddButton(IDC_SEARCH_EN, client_art::SUCHEN_EN_);

  // The group makes the three modes exclude each other. A button's id in the group is its search
  // mode, and its control id is IDC_LEXICON plus that mode, so the three control ids must stay
  // consecutive and in the order of the modes.
  m_modes = new QButtonGroup(this);
  for (int i = 0; i < 3; ++i) {
    auto* radio = AddControl(IDC_LEXICON + i, new QRadioButton(this));
    // Without the automatic fill the window colour set in the palette below would not be painted
    // behind the text.
    radio->setAutoFillBackground(true);
    QPalette palette = radio->palette();
    palette.setColor(QPalette::Window, QColor(kModeBackground));
    radio->setPalette(palette);
    m_modes->addButton(radio, i);
  }
  m_modes->button(MODE_LEXICON)->setChecked(true);

  AddButton(IDC_SETTINGS, client_art::ICON_SETTINGS);
  AddButton(IDC_USERDIC, client_art::ICON_USERDIC);
  AddButton(IDC_HELP, client_art::ICON_HELP);
  AddButton(IDC_SWITCHVIEW, client_art::ICON_SWITCHVIEW);
  AddButton(IDC_PRODUCT_LOGO, client_art::LOGO_PRODUCT);
  AddButton(IDC_MAKER_LOGO_TOP, client_art::LOGO_MAKER)->hide();

  m_htmlView = AddControl(IDC_HTMLVIEW, new CResultBrowser(m_options.exeName, this));
  // Clicked links go through FollowHtmlLink and not straight to the model, so that a click during
  // a wait is kept for later.
  m_htmlView->SetLinkHandler([this](const std::string& address) { FollowHtmlLink(address); });
  m_htmlView->hide();
  // The page ids must be consecutive too: a rich link reports the id of its page, and
  // FollowRichLink finds the control by it.
  for (int i = 0; i < 2; ++i) {
    m_pages[i] = AddControl(IDC_PAGE1 + i, new CResultRichEdit(this));
    m_pages[i]->hide();
  }
  AddButton(IDC_PREVPAGE, client_art::PREVPAGE)->hide();
  AddButton(IDC_NEXTPAGE, client_art::NEXTPAGE)->hide();

  m_status = AddControl(IDC_STATUS, new QLabel(this));
  m_status->setAutoFillBackground(true);
  m_status->setIndent(4);
  QPalette palette = m_status->palette();
  palette.setColor(QPalette::Window, QColor(kStatusBackground));
  m_status->setPalette(palette);
  AddButton(IDC_MAKER_LOGO, client_art::LOGO_MAKER);
}

CHoverBitmapButton* CClientMainDialog::Button(int id) const { return GetDlgItemAs<CHoverBitmapButton>(id); }

std::string CClientMainDialog::StatusText() const { return platform::FromQString(m_status->text()); }

// ---------------------------------------------------------------- start-up

bool CClientMainDialog::OnInitDialog() {
  platform::CDialog::OnInitDialog();
  setWindowIcon(platform::LoadIcon(128));
  m_backdrop.Load(client_art::BGTOPLEFT, client_art::BGTOP, client_art::BGSTATUS);

  std::optional<CRectI> desktop;
  // The window's own screen is preferred, the primary one is the fallback. With no screen at all
  // `desktop` stays empty, the placement is loaded without a limit and the model gets no metrics.
  if (const QScreen* screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen()) {
    m_model->SetScreenMetrics(screen->geometry().height(), static_cast<int>(screen->logicalDotsPerInchY()));
    // The virtual geometry spans all screens of the desktop, so a stored position on a second
    // monitor lies inside it.
    desktop = CRectI::FromQRect(screen->availableVirtualGeometry());
  }
  setGeometry(LoadWindowPlacement(desktop).ToQRect());
  // The page template shows until the first page of results is drawn.
  m_htmlView->SetPage(HtmlPageTemplate());
  // The other programs reach the window (language changes, quit requests).
  platform::CMessageBus::Instance().AttachWindow(this);

  // Comes after the placement, the template page and the message bus, since the model may change
  // the view from here on. If it fails, the focus is left alone; the return value is false either
  // way.
  if (!m_model->InitDialog(*m_options.starter)) return false;
  m_searchField->FocusAndSelectAll();
  return false;
}

// ---------------------------------------------------------------- commands

void CClientMainDialog::OnOK() { m_model->StartSearch(m_searchField->Text()); }

void CClientMainDialog::OnCancel() { platform::CDialog::EndDialog(platform::IDCANCEL); }

void CClientMainDialog::OnCommand(int id) {
  // The German and the English button of a pair lead to the same command. Only one of them is
  // visible, as ApplyLanguageTexts decides.
  switch (id) {
    case IDC_TAB_DEEN_DE:
    case IDC_TAB_DEEN_EN: m_model->SetDictionaryLanguage("DE", true); break;
    case IDC_TAB_ENDE_DE:
    case IDC_TAB_ENDE_EN: m_model->SetDictionaryLanguage("EN", true); break;
    case IDC_SETTINGS: OnSettings(); break;
    case IDC_USERDIC: OnUserDictionary(); break;
    case IDC_HELP: OnHelpButton(); break;
    // -1 stands for no particular view: the button and the key for switching both pass it, and the
    // model picks the view.
    case IDC_SWITCHVIEW: m_model->SetView(-1); break;
    case IDC_PRODUCT_LOGO: m_model->OpenProductSite(); break;
    case IDC_MAKER_LOGO_TOP:
    case IDC_MAKER_LOGO: m_model->OpenMakerSite(); break;
    case IDC_HISTORY_BACK: m_model->HistoryBack(); break;
    case IDC_HISTORY_FORWARD: m_model->HistoryForward(); break;
    case IDC_PREVPAGE: OnPrevPage(); break;
    case IDC_NEXTPAGE: OnNextPage(); break;
    case IDC_SEARCH_DE:
    case IDC_SEARCH_EN: OnOK(); break;
    case IDC_LEXICON:
    case IDC_EXTENDED:
    // The distance from the first radio button is the mode: IDC_LEXICON + 2 gives mode 2, the same
    // number the button has in m_modes.
    case IDC_MULTIWORD: m_model->SetSearchMode(id - IDC_LEXICON); break;
    // Caught here so that it does not reach the base class's handling.
    case ID_NO_EFFECT: break;
    default: platform::CDialog::OnCommand(id); break;
  }
}

void CClientMainDialog::OnNextPage() {
  // The focus returns to the search field with its text selected, so after turning a page the next
  // character typed begins a new search text.
  m_searchField->FocusAndSelectAll();
  m_model->OnNextPage();
}

void CClientMainDialog::OnPrevPage() {
  m_searchField->FocusAndSelectAll();
  m_model->OnPrevPage();
}

void CClientMainDialog::RunModalCommand(const std::function<void()>& command) {
  // The poll and the new-version note wait while the command's dialog is open.
  m_model->SetBusy(true);
  // The command runs its own event loop, so messages, links and close requests can still arrive in
  // the meantime. They find IsBusy true while the dialog is open and are put off.
  command();
  m_model->SetBusy(false);
}

void CClientMainDialog::OnSettings() {
  const std::string& edition = m_model->Edition();
  // The edition is tested here and not only through the button's state, because one of the keys
  // calls this method without looking at the button.
  if (m_dialogs == nullptr || (edition != "EP" && edition != "NW")) return;
  RunModalCommand([this] { m_dialogs->RunSettingsDialog(this, *m_model); });
}

void CClientMainDialog::OnUserDictionary() {
  // Without an implementation of the dialogs the button and the key do nothing.
  if (m_dialogs == nullptr) return;
  RunModalCommand([this] { m_dialogs->RunUserDictionaryDialog(this, *m_model); });
}

void CClientMainDialog::OnHelpButton() { m_model->OnHelp(); }

// --------------------------------------------------------- keys, messages

bool CClientMainDialog::eventFilter(QObject* watched, QEvent* event) {
  // The filter sees the events of the whole application. Returning false passes an event on
  // unchanged, true ends it here.
  if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(watched);
  // Keys typed in another window, such as an open dialog or a popup list, are none of this
  // window's business.
  if (widget->window() != this) return false;
  // A key reaches the focused control first; the parents it is passed on to
  // see it again and leave it alone.
  QWidget* focus = QApplication::focusWidget();
  // With no focused control the window itself counts as the receiver, so the keys still work then.
  if (widget != (focus != nullptr ? focus : this)) return false;
  return PreTranslateKey(*static_cast<QKeyEvent*>(event));
}

// Returns true when the key is used up. Command keys come first; what is left over may be a
// character for the search field.
bool CClientMainDialog::PreTranslateKey(QKeyEvent& event) {
  const bool ctrl = (event.modifiers() & Qt::ControlModifier) != 0;
  // Whether the field's list is open is part of the decision, so one key can mean different things
  // with the list open and closed.
  switch (ClassifyMainKey(event.key(), ctrl, m_searchField->IsListOpen())) {
    case MainKeyCommand::NONE: break;
    case MainKeyCommand::SWALLOW: return true;
    case MainKeyCommand::EXTENDED_SEARCH:
      m_model->SetSearchMode(MODE_EXTENDED);
      m_model->StartSearch(m_searchField->Text());
      return true;
    case MainKeyCommand::SEARCH: OnOK(); return true;
    case MainKeyCommand::PREV_PAGE: OnPrevPage(); return true;
    case MainKeyCommand::NEXT_PAGE: OnNextPage(); return true;
    case MainKeyCommand::SWITCH_VIEW_IF_ENABLED:
      // A disabled command still uses up its key, so the key does not go on to the focused
      // control. The state is read from the button, which UpdateControlStates keeps in step with
      // the model.
      if (IsDlgItemEnabled(IDC_SWITCHVIEW)) m_model->SetView(-1);
      return true;
    case MainKeyCommand::SETTINGS_IF_ENABLED:
      if (IsDlgItemEnabled(IDC_SETTINGS)) OnSettings();
      return true;
    // No look at the button here: OnSettings tests the edition itself.
    case MainKeyCommand::SETTINGS: OnSettings(); return true;
    case MainKeyCommand::HELP: OnHelpButton(); return true;
    case MainKeyCommand::OPEN_LIST: m_searchField->showPopup(); return true;
    case MainKeyCommand::TOGGLE_LANGUAGE: m_model->ToggleUiLanguage(); return true;
    case MainKeyCommand::QUIT: platform::CDialog::EndDialog(platform::IDCANCEL); return true;
    case MainKeyCommand::USER_DICTIONARY_IF_ENABLED:
      if (IsDlgItemEnabled(IDC_USERDIC)) OnUserDictionary();
      return true;
  }
  // A character typed anywhere else goes into the search field, replacing
  // its text.
  if ((event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0) return false;
  // Shift is not among the modifiers that end the method above, so capitals are taken. Keys such
  // as Enter or Tab have no printable first character and go on to the focused control.
  const QString text = event.text();
  if (text.isEmpty() || !text.at(0).isPrint()) return false;
  const QWidget* focus = QApplication::focusWidget();
  // If the field or a part of it has the focus already, the key takes its normal way and the text
  // is not selected anew. That also lets the copy sent below through when it passes this filter
  // itself, so it is not copied again.
  if (focus == m_searchField || m_searchField->isAncestorOf(focus) || !m_searchField->isEnabled()) return false;
  m_searchField->FocusAndSelectAll();
  QKeyEvent copy(QEvent::KeyPress, event.key(), event.modifiers(), text, event.isAutoRepeat(),
                 static_cast<quint16>(event.count()));
  // Sent directly, not posted: the copy lives on the stack and is handled before the call returns.
  // Example: "a" typed on a radio button over the field text "Haus" leaves "a" in the field.
  QCoreApplication::sendEvent(m_searchField->lineEdit(), &copy);
  // The original key ends here, otherwise the control that had the focus would act on it as well.
  return true;
}

void CClientMainDialog::OnTimer(std::uintptr_t id) {
  // A timer that comes during a wait comes again with its next tick.
  if (IsBusy()) return;
  m_model->OnTimer(static_cast<int>(id));
}

std::intptr_t CClientMainDialog::OnMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  switch (message) {
    case platform::WM_LANGUAGE_CHANGED:
      // A language change during a wait would exchange texts under a running request, so it is
      // only noted.
      if (IsBusy()) Defer(PENDING_LANGUAGE);
      else m_model->OnLanguageChanged();
      return 0;
    case CResultRichEdit::WM_RICH_LINK:
      // The message carries the id of the page that was clicked, not the link. The link is read
      // from the page when it is followed.
      FollowRichLink(static_cast<int>(wParam));
      return 0;
    case platform::WM_QUIT_REQUEST:
      if (IsBusy()) Defer(PENDING_QUIT);
      else platform::CDialog::EndDialog(platform::IDCANCEL);
      return 0;
    default: return platform::CDialog::OnMessage(message, wParam, lParam);
  }
}

bool CClientMainDialog::event(QEvent* event) {
  // The base class goes first; the event is accepted afterwards, so the mark set here is the one
  // that remains.
  const bool handled = platform::CDialog::event(event);
  if (event->type() == platform::CWindowMessageEvent::Type()) {
    const std::uint32_t message = static_cast<platform::CWindowMessageEvent*>(event)->Message();
    // Handled here, a quit request is not closed by the message bus behind
    // the window's back (during a wait it is put off).
    if (message == platform::WM_LANGUAGE_CHANGED || message == platform::WM_QUIT_REQUEST ||
        message == CResultRichEdit::WM_RICH_LINK) {
      event->accept();
    }
  }
  return handled;
}

void CClientMainDialog::FollowHtmlLink(const std::string& address) {
  if (IsBusy()) {
    // One link is remembered, and a later click replaces it. Page 0 and the address go together
    // here, while FollowRichLink clears the address: RunPending tells the two kinds apart by
    // whether the address is empty.
    m_pendingLink = address;
    m_pendingPage = 0;
    Defer(PENDING_LINK);
    return;
  }
  m_model->FollowHtmlLink(address);
}

void CClientMainDialog::FollowRichLink(int pageId) {
  if (IsBusy()) {
    m_pendingLink.clear();
    m_pendingPage = pageId;
    Defer(PENDING_LINK);
    return;
  }
  // An id without a page control is ignored. For a link that was put off, the request is read only
  // now, so it is the one the page holds at this moment.
  if (auto* page = GetDlgItemAs<CResultRichEdit>(pageId)) m_model->FollowRichLink(page->ClickedRequest());
}

// Either reason is enough: a platform wait that still handles events, or the model's own mark,
// which is also set around the modal dialogs.
bool CClientMainDialog::IsBusy() const { return platform::IsInModalWait() || m_model->IsBusy(); }

void CClientMainDialog::Defer(unsigned what) {
  // Each kind of work has its own bit, so the same request made twice is done once, and different
  // kinds add up. Starting a running timer again just begins its 50 ms anew.
  m_pending |= what;
  m_pendingTimer->start(kPendingRetryMs);
}

void CClientMainDialog::RunPending() {
  if (IsBusy()) {
    m_pendingTimer->start(kPendingRetryMs);
    return;
  }
  // The bits are copied and cleared before anything is done. A step below may start a new wait and
  // put work off again; clearing afterwards would wipe out that new request.
  const unsigned pending = m_pending;
  m_pending = 0;
  // The language first: it is the other programs' news and costs no wait.
  if (pending & PENDING_LANGUAGE) m_model->OnLanguageChanged();
  if (pending & (PENDING_QUIT | PENDING_CLOSE)) {
    // The window ends: a link clicked before is not followed any more.
    if (pending & PENDING_QUIT) platform::CDialog::EndDialog(platform::IDCANCEL);
    else close();
    return;
  }
  // The results are drawn before the link is followed, since the link may lead to a new page.
  // Should the drawing leave the window busy, the link is put off once more by its own method.
  if (pending & PENDING_RENDER) m_model->RenderResults();
  if (pending & PENDING_LINK) {
    if (!m_pendingLink.empty()) FollowHtmlLink(m_pendingLink);
    else FollowRichLink(m_pendingPage);
  }
}

void CClientMainDialog::closeEvent(QCloseEvent* event) {
  if (IsBusy()) {
    // Ignoring the event keeps the window open. Ending it now would destroy controls and model
    // while a call that waits further up the stack still uses them.
    event->ignore();
    Defer(PENDING_CLOSE);
    return;
  }
  platform::CDialog::closeEvent(event);
}

// ------------------------------------------------------------------ layout

void CClientMainDialog::Layout(bool render) {
  // `render` tells whether the results are drawn again after the controls have been placed.
  // Callers that only move or show controls pass false.
  if (!m_built || m_model == nullptr) return;
  const CRectI client{0, 0, width(), height()};
  CControlSizes own;
  for (const int id : kSizedControls) {
    // A control's natural size comes from its size hint, not from its present size, which an
    // earlier layout may have set. A control that does not exist gets no entry.
    if (const QWidget* control = GetDlgItem(id)) own[id] = {control->sizeHint().width(), control->sizeHint().height()};
  }
  for (const auto& [id, r] : LayoutCommon(client, own)) SetItemRect(id, r.left, r.top, r.right, r.bottom);

  const int view = m_model->View();
  if (view == VIEW_HTML) {
    const CRectI area = HtmlViewRect(client);
    m_htmlView->setGeometry(area.ToQRect());
    // The model learns the width before the results are drawn further down, so that they are made
    // for the new size.
    m_model->SetResultAreaWidth(area.Width());
  } else if (view == VIEW_RICHTEXT) {
    const QSize prev = GetDlgItem(IDC_PREVPAGE)->sizeHint();
    const QSize next = GetDlgItem(IDC_NEXTPAGE)->sizeHint();
    // One call works out both columns, their texts and the two page buttons, so frame, pages and
    // buttons fit each other.
    const CRichViewLayout l = LayoutRichViews(client, {prev.width(), prev.height()}, {next.width(), next.height()});
    LayoutRichFrame(l);
    const CRectI pages[2] = {l.firstPage, l.secondPage};
    const CRectI texts[2] = {l.firstText, l.secondText};
    // The text rectangle counts from the corner of its page. A page at left 400 with its text at
    // left 15 puts the control at 415.
    for (int i = 0; i < 2; ++i) {
      // The page's text rectangle is the widget; the column around it is the margin.
      m_pages[i]->setGeometry(pages[i].left + texts[i].left, pages[i].top + texts[i].top, texts[i].Width(),
                              texts[i].Height());
    }
    // Both pages take the same lines: the narrower one decides.
    m_model->SetRichPageSize(std::min(texts[0].Width(), texts[1].Width()),
                             std::min(texts[0].Height(), texts[1].Height()));
    // Both controls get the smaller width even if they differ themselves. With 300 and 298 both
    // break their lines at 298, and a line takes the same room on either page.
    for (int i = 0; i < 2; ++i) m_pages[i]->SetTextWidth(std::min(texts[0].Width(), texts[1].Width()));
  }
  // Called for each view: outside the rich text view it hides the whole book, the page buttons and
  // the pages.
  ShowRichFrame(view == VIEW_RICHTEXT);
  ShowStatusLine();
  // A negative view means that none is chosen yet, so there is nothing to draw.
  if (render && view >= 0) {
    if (IsBusy()) Defer(PENDING_RENDER);
    else m_model->RenderResults();
  }
  update();
}

void CClientMainDialog::LayoutRichFrame(const CRichViewLayout& l) {
  const int top = l.leftColumn.top;
  const int bottom = l.leftColumn.bottom;
  // Six edges bound five columns: left side, left page, spine, right page, right side. Column i
  // reaches from xs[i] to xs[i + 1].
  const int xs[] = {l.area.left, l.leftColumn.left, l.leftColumn.right, l.rightColumn.left, l.rightColumn.right,
                    l.area.right};
  // Rows of five pieces at the top and bottom, three between them (the
  // sides and the spine).
  std::vector<CRectI> pieces;
  // The order gives the numbers of the pieces: 0 to 4 on top, 5 to 7 at the sides and the spine, 8
  // to 12 at the bottom. The spine is therefore 2, 6 and 10, which is what CreateControls relies
  // on for its pictures. kFramePieces must not exceed these 13.
  for (int i = 0; i < 5; ++i) pieces.push_back({xs[i], l.area.top, xs[i + 1], top});
  pieces.push_back({xs[0], top, xs[1], bottom});
  pieces.push_back({xs[2], top, xs[3], bottom});
  pieces.push_back({xs[4], top, xs[5], bottom});
  for (int i = 0; i < 5; ++i) pieces.push_back({xs[i], bottom, xs[i + 1], l.area.bottom});
  for (int i = 0; i < kFramePieces; ++i) {
    const CRectI& r = pieces[static_cast<std::size_t>(i)];
    SetItemRect(IDC_OPEN_FRAME + i, r.left, r.top, r.right, r.bottom);
    SetItemRect(IDC_CLOSED_FRAME + i, r.left, r.top, r.right, r.bottom);
  }
  const CRectI inside{l.leftColumn.left, top, l.rightColumn.right, bottom};
  SetItemRect(IDC_GREY, inside.left, inside.top, inside.right, inside.bottom);
  // The cover at its own size in the middle, smaller where the room is small.
  QSize cover = platform::LoadBitmap(client_art::BOOK_COVER).size();
  // Keeps a margin of 10 pixels on each side and never enlarges. A cover of 300 x 400 in a room of
  // 260 x 500 may be 240 x 400 at most, and keeping its proportions makes it 240 x 320. It is then
  // placed 10 from the left and 90 from the top. The lower limit of 1 holds the size positive in a
  // tiny window.
  cover.scale(std::max(1, std::min(cover.width(), inside.Width() - 20)),
              std::max(1, std::min(cover.height(), inside.Height() - 20)), Qt::KeepAspectRatio);
  const int left = inside.left + (inside.Width() - cover.width()) / 2;
  const int coverTop = inside.top + (inside.Height() - cover.height()) / 2;
  SetItemRect(IDC_COVER, left, coverTop, left + cover.width(), coverTop + cover.height());
  SetItemRect(IDC_PREVPAGE, l.prevButton.left, l.prevButton.top, l.prevButton.right, l.prevButton.bottom);
  SetItemRect(IDC_NEXTPAGE, l.nextButton.left, l.nextButton.top, l.nextButton.right, l.nextButton.bottom);
}

void CClientMainDialog::ShowRichFrame(bool show) {
  // The book is open with the pages and their buttons once the model is ready, and closed with its
  // cover in any other state. If `show` is false, neither is seen.
  const bool ready = m_model->GetState() == STATE_READY;
  const bool open = show && ready;
  const bool closed = show && !ready;
  for (int i = 0; i < kFramePieces; ++i) {
    ShowDlgItem(IDC_OPEN_FRAME + i, open);
    ShowDlgItem(IDC_CLOSED_FRAME + i, closed);
  }
  ShowDlgItem(IDC_GREY, closed);
  ShowDlgItem(IDC_COVER, closed);
  ShowDlgItem(IDC_PREVPAGE, open);
  ShowDlgItem(IDC_NEXTPAGE, open);
  ShowDlgItem(IDC_PAGE1, open);
  ShowDlgItem(IDC_PAGE2, open);
}

void CClientMainDialog::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  const int w = width();
  const int h = height();
  m_backdrop.PaintTop(painter, w);
  const CRectI client{0, 0, w, h};
  if (m_model->View() == VIEW_HTML) {
    painter.fillRect(ResultArea(client).ToQRect(), Qt::white);
  } else if (m_model->View() == VIEW_RICHTEXT) {
    // Only the columns and the headers are used here, so the sizes of the page buttons are left at
    // zero.
    const CRichViewLayout l = LayoutRichViews(client, {}, {});
    painter.fillRect(CRectI{l.leftColumn.left, l.leftColumn.top, l.rightColumn.right, l.leftColumn.bottom}.ToQRect(),
                     Qt::white);
    // A fine line under each page's header strip.
    painter.fillRect(QRect(l.leftHeader.left, l.leftHeader.bottom - 1, l.leftHeader.Width(), 1), QColor(0xC8C8C8));
    painter.fillRect(QRect(l.rightHeader.left, l.rightHeader.bottom - 1, l.rightHeader.Width(), 1), QColor(0xC8C8C8));
  }
  m_backdrop.PaintStatus(painter, w, h);
}

void CClientMainDialog::resizeEvent(QResizeEvent* event) {
  platform::CDialog::resizeEvent(event);
  // A minimised window keeps its last layout, and its size is not stored.
  if (!m_built || isMinimized()) return;
  Layout(true);
  // Each new event starts the time again, so a drag is stored once, 200 ms after its last step.
  // Sizes set before the model is initialised or the window is visible come from the start-up and
  // are not stored.
  if (m_model->IsInitialised() && isVisible()) m_storeTimer->start(kStoreDelayMs);
}

void CClientMainDialog::moveEvent(QMoveEvent* event) {
  platform::CDialog::moveEvent(event);
  if (m_built && m_model->IsInitialised() && isVisible() && !isMinimized()) m_storeTimer->start(kStoreDelayMs);
}

void CClientMainDialog::StoreWindowRect() {
  // Tested again here, because the window may have been minimised while the timer was running.
  if (!m_model->IsInitialised() || isMinimized()) return;
  CRectI rect = CRectI::FromQRect(geometry());
  if (OnWayland()) {
    // The display does not let a program place its window: only the size is
    // the window's, the stored position stays.
    const CRectI stored = LoadWindowPlacement();
    // With 100, 80 stored and a window of 900 x 700, the result is again at 100, 80, now 900 wide
    // and 700 high, whatever position the display reports.
    rect = RectFromSize(stored.left, stored.top, rect.Width(), rect.Height());
  }
  SaveWindowPlacement(rect);
}

// ----------------------------------------------------------- texts, states

void CClientMainDialog::ApplyLanguageTexts() {
  for (const auto& [id, text] : kTooltips) {
    // An id in the table without a control is passed over.
    if (QWidget* control = GetDlgItem(id)) control->setToolTip(platform::ToQString(m_model->Text(text)));
  }
  SetWindowText(m_model->Title());
  const bool german = m_model->GermanUi();
  // Qt's own texts (the file dialogs of the imports and the export, the edit
  // menus) follow the interface language too.
  platform::SetQtTextsLanguage(german ? "DE" : "EN");
  // Tabs and search buttons have their words in the picture, so there is one of each per language
  // and the other one is hidden.
  for (const int id : {IDC_TAB_DEEN_DE, IDC_TAB_ENDE_DE, IDC_SEARCH_DE}) ShowDlgItem(id, german);
  for (const int id : {IDC_TAB_DEEN_EN, IDC_TAB_ENDE_EN, IDC_SEARCH_EN}) ShowDlgItem(id, !german);
  SetItemText(IDC_LEXICON, m_model->Text(client::IDS_MODE_LEXICON));
  SetItemText(IDC_EXTENDED, m_model->Text(client::IDS_MODE_EXTENDED));
  SetItemText(IDC_MULTIWORD, m_model->Text(client::IDS_MODE_MULTIWORD));
  UpdateControlStates();
  // The results are not drawn from here; only the controls are placed again.
  Layout(false);
}

void CClientMainDialog::UpdateControlStates() {
  // Sets the states anew from the model each time, so it can be called after any change and in any
  // order. The hidden button of a language pair is set too and is right at once when the language
  // changes. The keys that ask for a button's state depend on these calls as well.
  const bool ready = m_model->SearchControlsEnabled();
  // The tab of the direction on display is disabled.
  EnableDlgItem(IDC_TAB_DEEN_DE, m_model->DirectionTabEnabled("DE"));
  EnableDlgItem(IDC_TAB_DEEN_EN, m_model->DirectionTabEnabled("DE"));
  EnableDlgItem(IDC_TAB_ENDE_DE, m_model->DirectionTabEnabled("EN"));
  EnableDlgItem(IDC_TAB_ENDE_EN, m_model->DirectionTabEnabled("EN"));
  EnableDlgItem(IDC_SEARCHFIELD, ready);
  EnableDlgItem(IDC_SEARCH_DE, ready);
  EnableDlgItem(IDC_SEARCH_EN, ready);
  EnableDlgItem(IDC_SWITCHVIEW, ready);
  EnableDlgItem(IDC_USERDIC, m_model->UserDictionaryEnabled());
  EnableDlgItem(IDC_HISTORY_BACK, m_model->CanGoBack());
  EnableDlgItem(IDC_HISTORY_FORWARD, m_model->CanGoForward());
  EnableDlgItem(IDC_PREVPAGE, m_model->PrevPageEnabled());
  EnableDlgItem(IDC_NEXTPAGE, m_model->NextPageEnabled());
  EnableDlgItem(IDC_SETTINGS, m_model->SettingsEnabled());
}

// ------------------------------------------------------ IClientMainView

void CClientMainDialog::OnStateChanged(int state) {
  // The order matters: the search field has to be enabled first, as Qt gives no focus to a
  // disabled control. The layout between the two opens or closes the book for the new state and
  // draws the results.
  UpdateControlStates();
  Layout(true);
  if (state == STATE_READY) m_searchField->setFocus(Qt::OtherFocusReason);
}

void CClientMainDialog::SetWaitCursor(bool on) {
  // Qt stacks override cursors, and each one set must be restored once. Remembering the state
  // makes repeated calls with the same value harmless.
  if (on == m_waitCursor) return;
  m_waitCursor = on;
  if (on) QApplication::setOverrideCursor(Qt::WaitCursor);
  else QApplication::restoreOverrideCursor();
}

void CClientMainDialog::WriteMessage(const std::string& title, const std::string& text) const {
  const std::string line = m_options.exeName + ": " + title + ": " + text;
  // The texts are in code page 1252 and the output is UTF-8: "ü" is the one byte FC in the text
  // and is written as the two bytes C3 BC.
  std::fprintf(stderr, "%s\n", platform::Cp1252ToUtf8(line).c_str());
  std::fflush(stderr);
}

void CClientMainDialog::ShowErrorDialog(const CErrorDialogContent& content) {
  if (m_options.messagesToStandardError) {
    // A message without a title gets the general error title here. The dialog below is handed an
    // empty title instead.
    WriteMessage(content.hasTitle ? content.title : m_model->Text(client::IDS_ERROR_TITLE), content.message);
    return;
  }
  ::ShowErrorDialog(this, content.german ? "DE" : "EN", content.hasTitle ? content.title : std::string(),
                    content.message, static_cast<std::uint32_t>(content.code),
                    ErrorContact{content.contactName, content.contactPhone, content.contactEmail});
}

bool CClientMainDialog::AskQuestion(const std::string& title, const std::string& text, bool german,
                                    bool& notAgain) {
  if (m_options.messagesToStandardError) {
    WriteMessage(title, text);
    // Nobody can answer in this mode, so the reply is no, and the question is not switched off for
    // the future.
    notAgain = false;
    return false;
  }
  std::uint32_t notAgainState = 0;
  // The question opens by itself while the user may be typing a search.
  const int answer = ::AskQuestion(this, german ? "DE" : "EN", text, title, notAgainState,
                                   QuestionDialogForm::ClientUnasked());
  // The wish not to be asked again is passed on with either answer.
  notAgain = notAgainState != 0;
  return answer == platform::IDYES;
}

void CClientMainDialog::ShowInfo(const std::string& title, const std::string& text, bool german) {
  if (m_options.messagesToStandardError) {
    WriteMessage(title, text);
    return;
  }
  ShowInfoDialog(this, german ? "DE" : "EN", text, title);
}

void CClientMainDialog::OnPageRendered() {
  // Only the HTML view needs the page handed over; the rich text controls were tied to the model's
  // pages in the constructor. The states follow because drawing can change which page buttons are
  // usable.
  if (m_model->View() == VIEW_HTML) m_htmlView->SetPage(m_model->HtmlPage());
  UpdateControlStates();
}

void CClientMainDialog::OnStatusChanged() {
  ShowStatusLine();
  UpdateControlStates();
}

void CClientMainDialog::ShowStatusLine() {
  // The room beside the maker's logo: a long search text or first headword
  // is shortened, so the number of results stays in sight.
  const int room = m_status->contentsRect().width() - 2 * m_status->indent();
  // Before the first layout the label may have no usable width. The full line is set then, as no
  // shortened one would fit.
  if (room <= 0) {
    m_status->setText(platform::ToQString(m_model->StatusLine()));
    return;
  }
  const QFontMetrics metrics(m_status->font());
  // The model does the shortening and asks this test whether a line fits; the width is measured in
  // the label's own font. A label 300 wide with an indent of 4 leaves 292, so a line of 292 fits
  // and one of 293 does not.
  m_status->setText(platform::ToQString(m_model->FittedStatusLine(
      [&](const std::string& line) { return metrics.horizontalAdvance(platform::ToQString(line)) <= room; })));
}

void CClientMainDialog::OnTitleChanged(const std::string& title) { SetWindowText(title); }

void CClientMainDialog::OnLanguageTextsChanged() { ApplyLanguageTexts(); }

void CClientMainDialog::OnSearchModeChanged(int mode) {
  // A mode without a button leaves the selection as it is.
  if (QAbstractButton* radio = m_modes->button(mode)) radio->setChecked(true);
}

void CClientMainDialog::ClearSearchField() { m_searchField->Clear(); }

void CClientMainDialog::OnSearchWordsChanged() { m_searchField->SetWords(m_model->SearchWords()); }

void CClientMainDialog::OnViewChanged(int view) {
  // The HTML control is shown or hidden here, the parts of the rich text view by ShowRichFrame
  // within the layout.
  m_htmlView->setVisible(view == VIEW_HTML);
  Layout(false);
}

void CClientMainDialog::OnFeaturesChanged() { UpdateControlStates(); }

void CClientMainDialog::SetReplaceUmlauts(bool on) { m_searchField->SetReplaceUmlauts(on); }

void CClientMainDialog::BroadcastLanguageChanged() {
  // The message is posted to windows found by their title. A window of this class takes it in
  // OnMessage and puts it off if it is busy.
  platform::CMessageBus& bus = platform::CMessageBus::Instance();
  // The programs' titles spell the product word in capitals.
  bus.PostToWindows("Kelmorad", platform::TitleMatch::CaseInsensitive, platform::WM_LANGUAGE_CHANGED, 0, 0,
                    bus.HandleOf(this));
}

void CClientMainDialog::StartTimer(int id, int milliseconds) {
  // The id comes back in OnTimer, which hands it to the model unless the window is busy.
  SetTimer(static_cast<std::uintptr_t>(id), static_cast<unsigned>(milliseconds));
}

// The base class is named in the call, as the plain name would lead back to this method. The same
// holds for EndDialog below.
void CClientMainDialog::KillTimer(int id) { platform::CDialog::KillTimer(static_cast<std::uintptr_t>(id)); }

void CClientMainDialog::EndDialog(int result) { platform::CDialog::EndDialog(result); }

void CClientMainDialog::OpenDocument(const std::string& address) { platform::ShellOpen(address); }
